#pragma once

#include <functional>
#include <string>

#include "session/RunClock.h"
#include "session/Sound.h"
#include "session/Speaker.h"
#include "devices/SwitchLines.h"
#include "core/LapFileSaver.h"
#include "live/LiveTimingKit.h"
#include "core/Messages.h"

namespace corvalen {

// What the window needs from outside; the program passes the real ones, tests their fakes.
struct AppServices {
  Messages* messages = nullptr;
  Sound* sound = nullptr;
  std::string programFolder;      // with a trailing separator
  SwitchLines* switchLines = nullptr;  // the switch's contacts; none: its tty's modem lines
  Speaker* speaker = nullptr;     // lap times aloud; none: the menu item is disabled
  RunClock* clock = nullptr;      // none: the system's clocks
  bool installed = false;         // run from the install prefix
  std::string documentsFolder{};  // an installed program's lap files when no save folder is set
  bool keepRuns = false;          // the runs in "corvalen.db", resumed after a crash
  LapFileSaver::Writer lapFileWriter = nullptr;  // none: the real disk
  LiveTimingKit* liveKit = nullptr;  // the live timing server; none: live timing says it is missing
  // Gives up the one-instance lock; called when a quit stops waiting for the disk.
  std::function<void()> letNextStartIn{};
};

}  // namespace corvalen
