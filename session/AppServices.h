#pragma once

#include <functional>
#include <string>

#include "core/RunClock.h"
#include "session/Sound.h"
#include "session/Speaker.h"
#include "devices/SwitchLines.h"
#include "core/LapFileSaver.h"
#include "live/LiveTimingKit.h"
#include "core/Messages.h"

namespace corvalen {

// The world around the run; the program passes the real ones, tests their fakes.
struct AppServices {
  Messages* messages = nullptr;
  Sound* sound = nullptr;
  std::string programFolder;      // with a trailing separator
  SwitchLines* switchLines = nullptr;  // the switch's contacts; none: its tty's modem lines
  Speaker* speaker = nullptr;     // lap times aloud; none: never spoken, the menu item disabled
  RunClock* clock = nullptr;      // none: the system's clocks
  bool installed = false;         // run from the install prefix
  std::string documentsFolder{};  // an installed program's lap files when no save folder is set
  // The runs kept in "corvalen.db" in the program folder, resumed after a crash; off: nothing
  // kept, nothing resumed.
  bool keepRuns = false;
  LapFileSaver::Writer lapFileWriter = nullptr;  // none: atomic replacement on the real disk
  LiveTimingKit* liveKit = nullptr;  // the live timing server; none: live timing says it is missing
  // Gives up the one-instance lock; called when a quit stops waiting for the disk.
  std::function<void()> letNextStartIn{};
};

}  // namespace corvalen
