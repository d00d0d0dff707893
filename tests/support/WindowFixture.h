#pragma once

#include <QAction>
#include <QComboBox>
#include <QHeaderView>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ui/DriverSummary.h"
#include "ui/MainWindow.h"
#include "ui/ResetQuestion.h"
#include "ui/LapListView.h"
#include "live/NetworkLiveKit.h"
#include "core/ConfigFile.h"
#include "ui/PropertiesDialog.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/FakeSpeaker.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TempDir.h"

namespace corvalen::test {

// The main window in a program folder of its own, on a clock the test sets, for the widget tests.
// The folder's "lap.cfg" holds the defaults with a list font every machine has and the folder
// itself as the save folder, so nothing a test saves lands anywhere else; `adjust` changes them
// before the start. Every serial port name leads nowhere unless the test says otherwise.
class WindowFixture {
 protected:
  static constexpr const char* kNowherePorts =
      "COM1=/nonexistent/1\nCOM2=/nonexistent/2\nCOM3=/nonexistent/3\nCOM4=/nonexistent/4\n";

  // `files` are written into the program folder too, before the start.
  void StartWindow(const std::function<void(Settings&)>& adjust = nullptr,
                   const std::string& portsCfg = kNowherePorts, SwitchLines* switchLines = nullptr,
                   const std::vector<std::pair<std::string, std::string>>& files = {}) {
    dir = std::make_unique<TempDir>();
    for (const auto& [name, bytes] : files) dir->Write(name, bytes);
    SetDefaultSettings(initial);
    initial.ListFontName = "DejaVu Sans";
    initial.SaveFolder = dir->Path();
    if (adjust) adjust(initial);
    dir->Write("lap.cfg", FormatParameters(initial));
    dir->Write("ports.cfg", portsCfg);
    messages.shown.clear();
    AppServices services{&messages, &sound, dir->Path(), switchLines, &speaker, &clock};
    services.liveKit = &liveKit;
    services.documentsFolder = documentsFolder;
    main.Start(services);
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    main->activateWindow();
  }

  void StopWindow() {
    main.reset();
    dir.reset();
  }

  RunSession& Session() { return main->Session(); }
  const Stopwatch& Watch() { return main->Session().Watch(); }
  int Rows() { return Watch().Table().Count(); }
  // A lap for `driver`: the driver field is set as a racer sets it, then a lap is taken at
  // `tick`.
  void LapFor(const char* driver, uint32_t tick) {
    auto* box = main->findChildren<QComboBox*>().at(0);
    box->setEditText(QString::fromUtf8(driver));
    Session().TakeLap(tick);
    QApplication::processEvents();
  }
  // Changes settings as the properties dialog's OK would.
  void Adjust(const std::function<void(Settings&)>& change) {
    Settings s = Session().CurrentSettings();
    change(s);
    Session().ApplySettings(s, false);
  }
  QPushButton* LapButton() { return main->findChild<QPushButton*>(QStringLiteral("lapButton")); }
  LapListView* List() { return main->findChild<LapListView*>(QStringLiteral("lapList")); }
  QHeaderView* Header() { return main->findChild<QHeaderView*>(QStringLiteral("lapListHeader")); }
  ResetQuestion* Question() { return main->findChild<ResetQuestion*>(); }
  PropertiesDialog* Properties() { return main->findChild<PropertiesDialog*>(); }
  DriverSummary* Summary() { return main->findChild<DriverSummary*>(); }
  QAction* SummaryItem() { return main->findChild<QAction*>(QStringLiteral("driverSummary")); }
  QAction* SpeakItem() { return main->findChild<QAction*>(QStringLiteral("speakLapTimes")); }
  // Runs a menu command by its caption, as a click on the item would.
  void Trigger(const QString& caption) {
    for (QAction* menu : main->menuBar()->actions())
      for (QAction* item : menu->menu()->actions())
        if (item->text() == caption) return item->trigger();
    QFAIL(qPrintable(QStringLiteral("no menu item ") + caption));
  }

  std::unique_ptr<TempDir> dir;
  // As an installed program has: where lap files go without a save folder. Empty: none.
  std::string documentsFolder;
  FakeClock clock;
  FakeMessages messages;
  FakeSound sound;
  FakeSpeaker speaker;
  NetworkLiveKit liveKit;
  Settings initial;
  RunningProgram main;
};

}  // namespace corvalen::test
