#pragma once

#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/Unit1.h"
#include "settings/ConfigFile.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/FakeSpeaker.h"
#include "tests/support/TempDir.h"

namespace corvalen::test {

// The main window in a program folder of its own, for the widget tests. The folder's "lap.cfg"
// holds the defaults with a list font every machine has and the folder itself as the save
// folder, so nothing a test saves lands anywhere else; `adjust` changes them before the start.
// Every serial port name leads nowhere unless the test says otherwise.
class WindowFixture {
 protected:
  static constexpr const char* kNowherePorts =
      "COM1=/nonexistent/1\nCOM2=/nonexistent/2\nCOM3=/nonexistent/3\nCOM4=/nonexistent/4\n";

  // `files` are written into the program folder too, before the start.
  void StartWindow(const std::function<void(Settings&)>& adjust = nullptr,
                   const std::string& portsCfg = kNowherePorts, PortIo* portIo = nullptr,
                   const std::vector<std::pair<std::string, std::string>>& files = {}) {
    dir = std::make_unique<TempDir>();
    for (const auto& [name, bytes] : files) dir->Write(name, bytes);
    DefaultParameters(initial);
    initial.ListFontName = "DejaVu Sans";
    initial.SaveFolder = dir->Path();
    if (adjust) adjust(initial);
    dir->Write("lap.cfg", FormatParameters(initial));
    dir->Write("ports.cfg", portsCfg);
    messages.shown.clear();
    main =
        std::make_unique<TLapMain>(AppServices{&messages, &sound, dir->Path(), portIo, &speaker});
    main->show();
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    main->activateWindow();
  }

  void StopWindow() {
    main.reset();
    dir.reset();
  }

  std::unique_ptr<TempDir> dir;
  FakeMessages messages;
  FakeSound sound;
  FakeSpeaker speaker;
  Settings initial;
  std::unique_ptr<TLapMain> main;
};

}  // namespace corvalen::test
