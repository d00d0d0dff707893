// The run without a window: driven through the session on a clock the test sets.
#include <QSignalSpy>
#include <QtTest>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "text/LocalTime.h"
#include "session/RunSession.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/SessionServices.h"
#include "tests/support/FakeSpeaker.h"
#include "tests/support/FakeSwitchLines.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

namespace corvalen::test {

// Answers the reset question as the test says, and counts the questions.
class ScriptedUi : public RunSession::Ui {
 public:
  bool AskReset() override {
    ++questions;
    return answer;
  }
  void AnswerReset(bool) override {}
  void FocusLapButton() override {}

  bool answer = true;
  int questions = 0;
};

class RunSessionTest : public QObject {
  Q_OBJECT

 private:
  void Start(const std::string& port = "", const std::string& portsCfg = "") {
    dir = std::make_unique<TempDir>();
    Settings initial;
    SetDefaultSettings(initial);
    initial.SaveFolder = dir->Path();
    initial.PortDesignator = port;
    dir->Write("lap.cfg", FormatParameters(initial));
    dir->Write("ports.cfg", portsCfg);
    services.programFolder = dir->Path();
    session = std::make_unique<RunSession>(services);
    session->SetUi(&ui);
    session->StartUp();
  }
  int Rows() const { return session->Watch().Table().Count(); }
  const LapRecord& Row(int i) const { return session->Watch().Table().Row(i); }

  FakeClock clock;
  FakeMessages messages;
  FakeSound sound;
  FakeSpeaker speaker;
  AppServices services = SessionServices(&messages, &sound, &clock, &speaker);
  ScriptedUi ui;
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<RunSession> session;
  // A switch's lines; cleanup() ends the session first.
  std::unique_ptr<FakeSwitchLines> switchLinesKept;

 private slots:
  void cleanup() {
    session.reset();
    services.switchLines = nullptr;
    switchLinesKept.reset();
    dir.reset();
    messages.shown.clear();
  }

  // What each command tells the views beside Changed: a view that follows the rows (the drivers'
  // figures) hears nothing of a click that only moves the selection, and a view that follows the
  // selection nothing of the display tick. The run has rows 0-2 finished and 3 running, row 1
  // focused and selected alone; -1: the signal must not come.
  void finerSignalsSayWhatChanged() {
    struct Case {
      const char* name;
      std::function<void(RunSession&)> act;
      int appendedFrom;
      int changedFrom;
      bool selection;
      bool state;
    };
    const Case cases[] = {
        {"a lap", [](RunSession& s) { s.TakeLap(4000); }, 3, -1, true, false},
        {"a driver typed", [](RunSession& s) { s.StoreDriver("Ann"); }, -1, 1, false, false},
        {"a comment typed", [](RunSession& s) { s.StoreComment("pit"); }, -1, 1, false, false},
        {"a line inserted", [](RunSession& s) { s.InsertLine(); }, -1, 1, false, false},
        {"a line deleted", [](RunSession& s) { s.DeleteLines(); }, -1, 1, true, false},
        {"a row focused", [](RunSession& s) { s.FocusRow(2); }, -1, -1, true, false},
        {"a row toggled", [](RunSession& s) { s.ToggleRow(2); }, -1, -1, true, false},
        {"a range selected", [](RunSession& s) { s.SelectRange(0, 2); }, -1, -1, true, false},
        {"a row let go", [](RunSession& s) { s.SetSelected(1, false); }, -1, -1, true, false},
        {"all selected", [](RunSession& s) { s.SelectAll(); }, -1, -1, true, false},
        {"the last row", [](RunSession& s) { s.MoveToLast(); }, -1, -1, true, false},
        {"the display tick", [](RunSession& s) { s.DisplayTick(); }, -1, -1, false, false},
        {"stop", [](RunSession& s) { s.Stop(); }, 3, -1, true, true},
        {"clear", [](RunSession& s) { s.Clear(); }, -1, 0, true, true},
    };
    for (const Case& c : cases) {
      Start();
      clock.tick = 1000;
      for (const uint32_t tick : {1000u, 2000u, 3000u}) session->TakeLap(tick);
      session->FocusRow(1);
      ui.answer = true;
      QSignalSpy changed(session.get(), &RunSession::Changed);
      QSignalSpy appended(session.get(), &RunSession::RowsAppended);
      QSignalSpy rows(session.get(), &RunSession::RowsChanged);
      QSignalSpy selection(session.get(), &RunSession::SelectionChanged);
      QSignalSpy state(session.get(), &RunSession::RunStateChanged);
      c.act(*session);
      QVERIFY2(changed.count() >= 1, c.name);
      QVERIFY2(appended.count() == (c.appendedFrom < 0 ? 0 : 1), c.name);
      if (c.appendedFrom >= 0) QVERIFY2(appended.at(0).at(0).toInt() == c.appendedFrom, c.name);
      QVERIFY2(rows.count() == (c.changedFrom < 0 ? 0 : 1), c.name);
      if (c.changedFrom >= 0) QVERIFY2(rows.at(0).at(0).toInt() == c.changedFrom, c.name);
      QVERIFY2(selection.count() == (c.selection ? 1 : 0), c.name);
      QVERIFY2(state.count() == (c.state ? 1 : 0), c.name);
      cleanup();
    }
  }

  // The first press starts the run; a run put back replaces every row.
  void theStartAndAKeptRunSayTheirRows() {
    Start();
    QSignalSpy appended(session.get(), &RunSession::RowsAppended);
    QSignalSpy state(session.get(), &RunSession::RunStateChanged);
    session->TakeLap(1000);
    QCOMPARE(appended.count(), 1);
    QCOMPARE(appended.at(0).at(0).toInt(), 0);
    QCOMPARE(state.count(), 1);
    QCOMPARE(session->Watch().State(), RunState::Running);
  }

  // A click in the list (a command on the session) moves the "Data Edit" fields to the row.
  void focusingARowShowsItsFields() {
    Start();
    for (const uint32_t tick : {1000u, 2000u, 3000u}) session->TakeLap(tick);
    session->FocusRow(1);
    session->StoreDriver("Ann");
    session->FocusRow(2);
    QCOMPARE(session->Watch().Fields().lap, Row(2).lap);
    QCOMPARE(session->Watch().Table().Focus(), 2);
    QVERIFY(session->Watch().Table().IsSelected(2));
    QVERIFY(!session->Watch().Table().IsSelected(1));
    session->FocusRow(1);
    QCOMPARE(session->Watch().Fields().driver, std::string("Ann"));
  }

  // The stint rules are the session's: set once, kept for the next start, and the display tick
  // says in the notice line, never in a box, when the stint nears and reaches the maximum.
  void stintRulesWarnInTheNoticeLineAndAreKept() {
    Start();
    session->SetStintRules({.maxStintMs = 6 * 60000});
    clock.tick = 1000;
    session->TakeLap(1000);
    clock.tick = 1000 + 59000;
    session->DisplayTick();
    QCOMPARE(session->Notice(), std::string());
    QCOMPARE(session->CurrentStintMs(), int64_t{59000});
    clock.tick = 1000 + 60000;
    session->DisplayTick();
    QCOMPARE(session->Notice(), std::string("Stint: 5 minutes to the maximum of 06:00"));
    clock.tick = 1000 + 6 * 60000;
    session->DisplayTick();
    QCOMPARE(session->Notice(), std::string("Stint: the maximum of 06:00 is reached"));
    QVERIFY(messages.shown.empty());

    session.reset();
    session = std::make_unique<RunSession>(services);
    session->StartUp();
    QCOMPARE(session->Stints().Rules().maxStintMs, int64_t{6 * 60000});
  }

  // Each lap is timed by the stamp it was given, not by when the session got to it.
  void lapsTakeTheirOwnStamps() {
    Start();
    QSignalSpy changed(session.get(), &RunSession::Changed);
    clock.tick = 50000;
    session->TakeLap(50000);  // the first press starts the run
    clock.tick = 90000;       // the session is late: the press was at 51234
    session->TakeLap(51234);
    session->TakeLap(53734);
    QCOMPARE(session->Watch().State(), RunState::Running);
    QCOMPARE(Rows(), 4);
    QCOMPARE(Row(1).split, std::string("00:00:01.234"));
    QCOMPARE(Row(2).split, std::string("00:00:03.734"));
    QCOMPARE(Row(2).lapTime, std::string("00:00:02.500"));
    // The time of day of the press, 38.766 s before the session took it.
    QCOMPARE(Row(1).time, std::string("14:04:30"));
    QCOMPARE(Row(3).time, std::string("Running"));
    QVERIFY(changed.count() >= 3);
  }

  void clearAsksAndKeepsTheRunOnNo() {
    for (const bool yes : {false, true}) {
      Start();
      session->TakeLap(1000);
      session->TakeLap(2000);
      session->Stop();
      const int rows = Rows();
      ui.answer = yes;
      ui.questions = 0;
      session->Clear();
      QCOMPARE(ui.questions, 1);
      QCOMPARE(Rows(), yes ? 1 : rows);
      QCOMPARE(session->Watch().State(), yes ? RunState::Ready : RunState::Stopped);
      cleanup();
    }
  }

  // What the dialog hands back is applied as a whole and written to "lap.cfg".
  void appliedSettingsAreKeptAndSaved() {
    Start();
    Settings chosen = session->CurrentSettings();
    chosen.AlarmInterval = 45;
    chosen.SaveFileName = "elsewhere.txt";
    session->ApplySettings(chosen, false);
    QCOMPARE(session->CurrentSettings().AlarmInterval, 45);
    QCOMPARE(session->CurrentSettings().SaveFileName, std::string("laptime.txt"));
    QVERIFY(dir->Read("lap.cfg").find("45") != std::string::npos);
    session->ApplySettings(chosen, true);
    QCOMPARE(session->CurrentSettings().SaveFileName, std::string("elsewhere.txt"));
  }

  // An installed program's first start: no box, the defaults written; with automatic saving on,
  // the first lap file makes the documents folder and lands there.
  void anInstalledProgramStartsQuietlyAndSavesIntoItsDocumentsFolder() {
    dir = std::make_unique<TempDir>();
    AppServices installed = services;
    installed.programFolder = dir->Path();
    installed.installed = true;
    installed.documentsFolder = dir->Path() + "home/Documents/Corvalen/";
    session = std::make_unique<RunSession>(installed);
    session->SetUi(&ui);
    session->StartUp();
    QVERIFY(messages.shown.empty());
    QVERIFY(dir->Exists("lap.cfg"));

    Settings chosen = session->CurrentSettings();
    chosen.AutoSave = 1;
    session->ApplySettings(chosen, false);
    clock.tick = 1000;
    session->TakeLap(1000);
    session->TakeLap(2000);
    QVERIFY(session->WaitForLapFiles(std::chrono::seconds(5)));
    const std::string& file = session->CurrentSettings().SaveFileName;
    QVERIFY(file.starts_with(installed.documentsFolder));
    QVERIFY(std::filesystem::is_regular_file(file));
    QVERIFY(messages.shown.empty());
  }

  // A lap the old port stamped 20 ms before the ports were switched, closed or pulled is a lap,
  // however late the display tick takes it; the new port's byte is one of its own.
  void aSwitchOrAPullKeepsTheOldPortsUntakenLap() {
    const struct {
      const char* name;
      std::string then;  // the new designator, or "pull"
    } cases[] = {{"switched", "COM2"}, {"closed", ""}, {"pulled", "pull"}};
    for (const auto& c : cases) {
      PtyPair oldPort, newPort;
      QVERIFY(!oldPort.path.empty() && !newPort.path.empty());
      Start("COM1", "COM1=" + oldPort.path + "\nCOM2=" + newPort.path + "\n");
      QVERIFY(session->StartTicking());
      QVERIFY(messages.shown.empty());
      session->TakeLap(clock.tick);
      const int rows = Rows();

      QVERIFY(oldPort.Send("@"));
      // Waits without running this thread's events, so the wake the byte sent stays unanswered
      // and the lap is still in the queue when the port goes.
      const auto waitUntil = [](const auto& done) {
        for (int i = 0; i < 1000 && !done(); ++i)
          std::this_thread::sleep_for(std::chrono::milliseconds(2));
      };
      waitUntil([&] { return session->Devices().EventsWaiting() == 1; });
      QCOMPARE(session->Devices().EventsWaiting(), std::size_t{1});
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
      if (c.then == "pull") {
        ::close(oldPort.master);
        oldPort.master = -1;
        waitUntil([&] { return session->Devices().Status().state == DeviceState::Lost; });
        QCOMPARE(session->Devices().Status().state, DeviceState::Lost);
      } else {
        Settings chosen = session->CurrentSettings();
        chosen.PortDesignator = c.then;
        session->ApplySettings(chosen, false);
      }
      session->DisplayTick();
      QVERIFY2(Rows() == rows + 1, c.name);

      if (c.then == "COM2") {
        QVERIFY(newPort.Send("@"));
        QTRY_COMPARE((session->DisplayTick(), Rows()), rows + 2);
      }
      cleanup();
    }
  }

  // Noise on the line is said in the notice line, and is no lap.
  void ignoredBytesAreSaid() {
    PtyPair device;
    Start("COM1", "COM1=" + device.path + "\n");
    QVERIFY(device.Send("x\r\n"));
    QTRY_COMPARE(session->Devices().IgnoredBytes(), uint64_t{3});
    session->DisplayTick();
    QCOMPARE(session->Notice(),
             std::string("3 device bytes ignored: neither a lap nor a clear."));
    QCOMPARE(Rows(), 1);
  }

  // A device lap is made as its byte comes, not at the next display tick (which never runs
  // here), with the time of day the device thread read as it stamped the byte.
  void aDeviceLapIsTakenAtOnceWithItsOwnTimeOfDay() {
    PtyPair device;
    Start("COM1", "COM1=" + device.path + "\n");
    QVERIFY(messages.shown.empty());
    QSignalSpy changed(session.get(), &RunSession::Changed);
    for (int lap = 0; lap < 3; ++lap) {
      const QDateTime before = QDateTime::currentDateTime();
      QVERIFY(device.Send("@"));
      QTRY_COMPARE_WITH_TIMEOUT(Rows(), lap + 2, 2000);
      const QDateTime after = QDateTime::currentDateTime();
      const std::string time = Row(lap).time;
      QVERIFY2(time == LongTimeText(before.time()) || time == LongTimeText(after.time()),
               time.c_str());
    }
    QVERIFY(!session->Ticking());
    QVERIFY(changed.count() >= 3);
  }

  // Laps come in the order they happened: a press is recorded after every device lap stamped
  // before it that still waits in the queue, whichever the session gets to first.
  void aPressComesAfterTheDeviceLapsStampedBeforeIt() {
    PtyPair device;
    Start("COM1", "COM1=" + device.path + "\n");
    clock.tick = 10000;
    session->TakeLap(10000);
    clock.tick = 70000;
    QVERIFY(device.Send("@"));
    for (int i = 0; i < 500 && session->Devices().EventsWaiting() == 0; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    QCOMPARE(session->Devices().EventsWaiting(), std::size_t{1});
    session->TakeLap(70040);  // the press, 40 ms after the byte, taken before the wake
    QCOMPARE(Rows(), 4);
    QCOMPARE(Row(1).split, std::string("00:01:00.000"));
    QCOMPARE(Row(2).lapTime, std::string("00:00:00.040"));
  }

  // The minimum lap time: set in the dialog, kept in "corvalen.ini" (never in "lap.cfg", whose
  // lines are fixed), read at the next start; a device lap that comes too soon is not taken, and
  // the notice line says so.
  void theMinimumLapTimeIsKeptAndTurnsAwayADoubleDetection() {
    PtyPair device;
    Start("COM1", "COM1=" + device.path + "\n");
    const std::string lapCfg = dir->Read("lap.cfg");
    Settings chosen = session->CurrentSettings();
    chosen.MinimumLapMs = 2500;
    session->ApplySettings(chosen, false);
    QCOMPARE(dir->Read("lap.cfg"), lapCfg);
    QVERIFY(dir->Read("corvalen.ini").find("MinimumLapSeconds=2.5") != std::string::npos);

    session.reset();
    session = std::make_unique<RunSession>(services);
    session->SetUi(&ui);
    session->StartUp();
    QCOMPARE(session->CurrentSettings().MinimumLapMs, 2500);

    clock.tick = 10000;
    QVERIFY(device.Send("@"));  // the start
    QTRY_COMPARE_WITH_TIMEOUT(Rows(), 2, 2000);
    clock.tick = 10012;
    QVERIFY(device.Send("@"));  // the same passing seen twice
    QTRY_VERIFY_WITH_TIMEOUT(!session->Notice().empty(), 2000);
    QCOMPARE(Rows(), 2);
    QCOMPARE(session->Notice(),
             std::string("A device lap 0.012 s after the lap before it was not taken: it is under "
                         "the minimum lap time of 2.500 s (1 lap not taken in all)."));
    clock.tick = 70000;
    QVERIFY(device.Send("@"));
    QTRY_COMPARE_WITH_TIMEOUT(Rows(), 3, 2000);
  }

  // The window's thread is held for two seconds while a device delivers six events 300 ms apart:
  // each is its own lap at the stamp of its own moment, however late the display tick takes them.
  void eventsWaitForABusyWindowWithTheirOwnStamps() {
    for (const bool serial : {true, false}) {
      PtyPair device;
      // Kept by the fixture, so that a failed check, which leaves before the session is
      // ended, does not leave the session's device thread with lines that are gone.
      switchLinesKept = std::make_unique<FakeSwitchLines>();
      FakeSwitchLines& lines = *switchLinesKept;
      services.switchLines = &lines;
      Start(serial ? "COM1" : "SW1", "COM1=" + device.path + "\n");
      QVERIFY(session->StartTicking());
      QVERIFY(messages.shown.empty());

      const uint32_t first = clock.tick;
      std::thread deviceThread([&] {
        for (int k = 0; k < 6; ++k) {
          clock.tick = first + 300u * static_cast<uint32_t>(k);
          if (serial) {
            device.Send("@");
          } else {
            // A look reads the tick before the lines: the contact closes only once a whole look
            // has begun after the clock moved, so the rise cannot carry the tick before it.
            const int before = lines.reads.load();
            for (int i = 0; i < 2000 && lines.reads.load() < before + 2; ++i)
              std::this_thread::sleep_for(std::chrono::milliseconds(1));
            lines.Lines(true, false);
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            lines.Lines(false, false);
          }
          std::this_thread::sleep_for(std::chrono::milliseconds(serial ? 300 : 150));
        }
      });
      deviceThread.join();  // the window's thread takes nothing meanwhile
      session->DisplayTick();

      const char* what = serial ? "serial" : "switch";
      QVERIFY2(Rows() == 7, what);  // the start, five laps, the current lap
      QCOMPARE(session->Watch().StartTick(), first);
      for (int k = 1; k < 6; ++k) QCOMPARE(Row(k).lapTime, std::string("00:00:00.300"));
      QCOMPARE(session->Devices().DroppedEvents(), uint64_t{0});
      cleanup();
      services.switchLines = nullptr;
    }
  }
};

}  // namespace corvalen::test

QTEST_GUILESS_MAIN(corvalen::test::RunSessionTest)
#include "RunSessionTest.moc"
