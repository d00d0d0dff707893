// The run kept in the run database: resumed after a crash on the wall clock, opened again,
// deleted, a damaged database, and quitting on a disk that takes seconds per operation.
#include <QSignalSpy>
#include <QtTest>
#include <condition_variable>
#include <filesystem>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "session/RunSession.h"
#include "core/PathText.h"
#include "core/TimeText.h"
#include "core/ConfigFile.h"
#include "store/PassingsJournal.h"
#include "store/RunDatabase.h"
#include "text/LocalTime.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/SessionServices.h"
#include "tests/support/TempDir.h"

namespace corvalen::test {

class ResumingUi : public RunSession::Ui {
 public:
  bool AskReset() override { return true; }
  void AnswerReset(bool) override {}
  void FocusLapButton() override {}
  bool AskResume(const std::string& question) override {
    questions.push_back(question);
    if (whileAsked) whileAsked();
    return resume;
  }
  bool resume = true;
  std::function<void()> whileAsked;  // what happens while the question is open
  std::vector<std::string> questions;
};

// A disk whose every save takes `delayMs`: it holds the last contents written per path. Shared,
// so that a save left running when the test ends has something to finish into.
struct SlowDisk {
  int delayMs = 0;
  std::mutex mutex;
  std::condition_variable changed;
  std::map<std::string, std::string> files;
  int calls = 0;
  int finished = 0;
  bool released = false;  // the test is done with it: a save in progress ends now
};

LapFileSaver::Writer SlowWriter(std::shared_ptr<SlowDisk> disk) {
  return [disk](const std::string& path, const std::string& contents,
                std::atomic<std::size_t>& written) {
    std::unique_lock lock(disk->mutex);
    ++disk->calls;
    disk->changed.wait_for(lock, std::chrono::milliseconds(disk->delayMs),
                           [&] { return disk->released; });
    disk->files[path] = contents;
    written.store(contents.size());
    ++disk->finished;
    disk->changed.notify_all();
    return true;
  };
}

// The store's and the saver's threads share the processors with other tests: these waits are
// for correctness, never a measure of speed.
constexpr int kDiskWaitMs = 30000;

class RunKeepingTest : public QObject {
  Q_OBJECT

 private:
  const QDateTime kStart{QDate(2026, 12, 16), QTime(14, 5, 9)};

  // A start of the program in the test's folder, which the starts before it left as they were.
  void Launch(int autoSave = 0) {
    if (!dir) dir = std::make_unique<TempDir>();
    Settings initial;
    SetDefaultSettings(initial);
    initial.SaveFolder = dir->Path();
    initial.AutoSave = autoSave;
    dir->Write("lap.cfg", FormatParameters(initial));
    services.programFolder = dir->Path();
    services.keepRuns = true;
    session = std::make_unique<RunSession>(services);
    session->SetUi(&ui);
    session->StartUp();
  }
  void Start(int autoSave = 0) {
    Launch(autoSave);
    // The laps wait for the database's answer (and the racer's) at the start.
    QTRY_VERIFY_WITH_TIMEOUT(!session->HoldingLaps(), kDiskWaitMs);
  }
  // The session goes without the end of the program (as by kill -9, or after a quit already
  // prepared), and the program starts again.
  void StartAgain(int autoSave = 0) {
    session.reset();
    Start(autoSave);
  }
  // A start that was killed before the database had its last passings left them in the journal.
  void LeaveInJournal(uint64_t instance, const std::vector<std::pair<uint32_t, int64_t>>& laps) {
    std::string bytes;
    Passing opening;
    opening.instance = instance;
    bytes += PassingsJournal::Encode(opening);
    uint64_t seq = 0;
    for (const auto& [tick, wallMs] : laps) {
      Passing p;
      p.instance = instance;
      p.seq = ++seq;
      p.kind = Passing::Kind::Press;
      p.tick = tick;
      p.wallMs = kStart.toMSecsSinceEpoch() + wallMs;
      bytes += PassingsJournal::Encode(p);
    }
    dir->Write("corvalen.passings", dir->Read("corvalen.passings") + bytes);
  }
  // Both clocks move together, as they do on a running machine.
  void At(uint32_t tick, int64_t wallMs) {
    clock.tick = tick;
    clock.now = kStart.addMSecs(wallMs);
  }
  void LapAt(uint32_t tick, int64_t wallMs) {
    At(tick, wallMs);
    session->TakeLap(tick);
  }
  void ListInto(std::vector<std::vector<RunSummary>>& lists) {
    connect(session.get(), &RunSession::RunsListed, this,
            [&lists](std::vector<RunSummary> runs) { lists.push_back(std::move(runs)); });
  }
  void Settle() { QVERIFY(session->WaitForDatabase(std::chrono::milliseconds(kDiskWaitMs))); }
  std::vector<LapRecord> Rows() const {
    const LapTable& t = session->Watch().Table();
    std::vector<LapRecord> rows;
    for (int i = 0; i < t.Count(); ++i) rows.push_back(t.Row(i));
    return rows;
  }
  static void CompareRows(const std::vector<LapRecord>& got, const std::vector<LapRecord>& want) {
    QCOMPARE(got.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
      QCOMPARE(got[i].display, want[i].display);
      QCOMPARE(got[i].lap, want[i].lap);
      QCOMPARE(got[i].time, want[i].time);
      QCOMPARE(got[i].split, want[i].split);
      QCOMPARE(got[i].lapTime, want[i].lapTime);
      QCOMPARE(got[i].driver, want[i].driver);
      QCOMPARE(got[i].comment, want[i].comment);
      QVERIFY(got[i].made == want[i].made);
    }
  }
  // The run's first start at 14:05:09, two laps, a driver with code page 932 bytes; stopped at
  // 200 s when asked.
  void RecordRun(bool stop) {
    Start(1);
    LapAt(100000, 0);
    session->FocusRow(session->Watch().Table().Last());
    session->StoreDriver("\x83\x5c\x83t\x83g \"R\", 1");
    LapAt(161250, 61250);
    LapAt(190000, 90000);
    if (stop) {
      At(200000, 100000);
      session->Stop();
    }
    Settle();
  }

  FakeClock clock;
  FakeMessages messages;
  FakeSound sound;
  AppServices services = SessionServices(&messages, &sound, &clock);
  ResumingUi ui;
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<RunSession> session;

 private slots:
  void cleanup() {
    session.reset();
    dir.reset();
    messages.shown.clear();
    ui = ResumingUi();
    services.lapFileWriter = nullptr;
  }

  // Killed mid-run, started again: the table exactly as recorded, the clock going on from the
  // recorded start by the wall clock whatever the monotonic clock did (a reboot restarts it).
  void resumesOnTheWallClock_data() {
    QTest::addColumn<bool>("stopped");
    QTest::addColumn<uint32_t>("tickAfter");
    QTest::newRow("running, program restarted") << false << uint32_t{360000};
    QTest::newRow("running, machine rebooted") << false << uint32_t{5};
    QTest::newRow("running, tick wrapped") << false << uint32_t{0xFFFFFF00u};
    QTest::newRow("stopped, machine rebooted") << true << uint32_t{5};
  }
  void resumesOnTheWallClock() {
    QFETCH(bool, stopped);
    QFETCH(uint32_t, tickAfter);
    RecordRun(stopped);
    const std::vector<LapRecord> recorded = Rows();
    const std::string file = session->CurrentSettings().SaveFileName;
    session.reset();  // no end of the program: the run is left unfinished, as by kill -9

    At(tickAfter, 260000);
    Start(1);
    QTRY_COMPARE_WITH_TIMEOUT(ui.questions.size(), std::size_t{1}, kDiskWaitMs);
    // Stopped or not, two laps: the stop lap is cut short by the command, no lap of the driver's.
    QCOMPARE(ui.questions[0], std::string("Resume the run started at 14:05:09 (2 laps)?"));
    CompareRows(Rows(), recorded);
    QCOMPARE(session->CurrentSettings().SaveFileName, file);
    session->DisplayTick();
    const ReadOuts& shown = session->Watch().ReadOutTexts();
    if (stopped) {
      QCOMPARE(session->Watch().State(), RunState::Stopped);
      QCOMPARE(shown.total, FormatDuration(100000));
      LapAt(tickAfter + 1000, 261000);  // a restart, as after any Stop
      QCOMPARE(session->Watch().Table().Row(4).comment, std::string("(Restart) "));
      return;
    }
    QCOMPARE(session->Watch().State(), RunState::Running);
    QCOMPARE(shown.total, FormatDuration(260000));
    QCOMPARE(shown.currentLap, FormatDuration(260000 - 90000));
    LapAt(tickAfter + 1000, 261000);
    QCOMPARE(session->Watch().Table().Row(3).split, FormatDuration(261000));
    QCOMPARE(session->Watch().Table().Row(3).lapTime, FormatDuration(171000));

    // And killed again: the lap taken after resuming is kept too.
    Settle();
    StartAgain(1);
    QTRY_COMPARE_WITH_TIMEOUT(ui.questions.size(), std::size_t{2}, kDiskWaitMs);
    QCOMPARE(session->Watch().Table().Count(), 5);
  }

  // Passings the database never got come back from the journal at the next start, in the run
  // they belong to, at their own stamps (another start's ticks carried over by the wall clock),
  // and only once.
  void lapsTheDatabaseLackedComeBack_data() {
    QTest::addColumn<bool>("runKept");
    QTest::newRow("the run kept, its last laps not") << true;
    QTest::newRow("not even the run kept") << false;
  }
  void lapsTheDatabaseLackedComeBack() {
    QFETCH(bool, runKept);
    if (runKept) {
      RecordRun(false);  // laps at 0, 61.25 s and 90 s
      session.reset();
    } else {
      dir = std::make_unique<TempDir>();
    }
    // The killed start's own tick count, unrelated to the one before.
    std::vector<std::pair<uint32_t, int64_t>> left = {{7000, 120000}, {37000, 150000}};
    if (!runKept) {
      // Across a wrap of that start's tick count.
      const uint32_t base = 0xffffff00u;
      left = {{base, 0}, {base + 61250, 61250}, {base + 120000, 120000}, {base + 150000, 150000}};
    }
    LeaveInJournal(0xabcdef, left);

    At(5, 260000);
    Start(1);
    QCOMPARE(ui.questions.size(), std::size_t{1});
    QCOMPARE(ui.questions[0],
             std::string(runKept ? "Resume the run started at 14:05:09 (4 laps)?"
                                 : "Resume the run started at 14:05:09 (3 laps)?"));
    const LapTable& t = session->Watch().Table();
    const int last = runKept ? 4 : 3;
    QCOMPARE(t.Count(), last + 2);  // and the current lap
    QCOMPARE(t.Row(last - 1).split, FormatDuration(120000));
    QCOMPARE(t.Row(last).split, FormatDuration(150000));
    QCOMPARE(t.Row(last).lapTime, FormatDuration(30000));
    QCOMPARE(t.Row(last).time, LongTimeText(kStart.addMSecs(150000).time()));
    QCOMPARE(session->Watch().State(), RunState::Running);
    QVERIFY(session->Notice().find("came back from the passings journal") != std::string::npos);
    Settle();
    StartAgain(1);
    QCOMPARE(ui.questions.size(), std::size_t{2});
    QCOMPARE(ui.questions[1], ui.questions[0]);  // replayed once, not again
  }

  // A lap taken before the database answered, then Quit: the lap goes to the run in the window,
  // which ends with the program, so the next start offers nothing (and replays nothing).
  void aQuitWhileLapsAreHeldEndsTheirRun() {
    Launch();
    QVERIFY(session->HoldingLaps());
    LapAt(100000, 0);
    LapAt(101000, 1000);
    session->PrepareToQuit();
    QCOMPARE(session->Watch().Table().Count(), 3);
    Settle();
    StartAgain();
    QCOMPARE(ui.questions.size(), std::size_t{0});
    QCOMPARE(session->Watch().State(), RunState::Ready);
  }

  // The run's end is written when the quit really happens: a lap while the quit waits for the
  // disk ends with the run; Back leaves the run unfinished, so a crash after it still offers it
  // (with the end already written, or still waiting to be).
  void theRunEndsAsTheQuitLeavesIt_data() {
    QTest::addColumn<bool>("lapWhileWaiting");
    QTest::addColumn<bool>("back");
    QTest::addColumn<bool>("endWrittenBeforeBack");
    QTest::addColumn<int>("laps");
    QTest::newRow("quit") << false << false << false << 2;
    QTest::newRow("a lap while the quit waits") << true << false << false << 3;
    QTest::newRow("back at once") << false << true << false << 2;
    QTest::newRow("back after the end was written") << false << true << true << 2;
    QTest::newRow("a lap while waiting, then back") << true << true << false << 3;
  }
  void theRunEndsAsTheQuitLeavesIt() {
    QFETCH(bool, lapWhileWaiting);
    QFETCH(bool, back);
    QFETCH(bool, endWrittenBeforeBack);
    QFETCH(int, laps);
    RecordRun(false);
    session->PrepareToQuit();
    if (endWrittenBeforeBack) Settle();
    if (lapWhileWaiting) LapAt(200000, 100000);
    if (back) session->CallOffQuit();
    Settle();
    session.reset();  // the program ended (or, after Back, crashed)

    Start(1);
    const std::string question =
        "Resume the run started at 14:05:09 (" + std::to_string(laps) + " laps)?";
    if (back) {
      QCOMPARE(ui.questions, std::vector<std::string>{question});
      QCOMPARE(session->Watch().Table().Count(), laps + 2);
      return;
    }
    QCOMPARE(ui.questions.size(), std::size_t{0});
    std::vector<std::vector<RunSummary>> listed;
    ListInto(listed);
    session->ListRuns();
    QTRY_COMPARE_WITH_TIMEOUT(listed.size(), std::size_t{1}, kDiskWaitMs);
    QCOMPARE(listed[0].size(), std::size_t{1});
    QVERIFY(listed[0][0].state == StoredState::Ended);
    QCOMPARE(listed[0][0].laps, laps);
  }

  // Laps that come while the question is open wait for the answer and go to the run chosen: the
  // resumed one, or a new one.
  void lapsDuringTheQuestionGoToTheRunChosen_data() {
    QTest::addColumn<bool>("yes");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
  }
  void lapsDuringTheQuestionGoToTheRunChosen() {
    QFETCH(bool, yes);
    RecordRun(false);
    const std::string file = session->CurrentSettings().SaveFileName;
    session.reset();
    ui.resume = yes;
    ui.whileAsked = [this] {
      QVERIFY(session->HoldingLaps());
      LapAt(360000, 260000);
      LapAt(361000, 261000);
      QCOMPARE(session->Watch().State(), RunState::Ready);
    };
    At(359000, 259000);
    Start(1);
    QCOMPARE(ui.questions.size(), std::size_t{1});
    const LapTable& t = session->Watch().Table();
    QCOMPARE(session->Watch().State(), RunState::Running);
    QVERIFY(session->Notice().find("not resumed") == std::string::npos);
    if (yes) {
      QCOMPARE(t.Count(), 6);
      QCOMPARE(t.Row(3).split, FormatDuration(260000));
      QCOMPARE(t.Row(4).lapTime, FormatDuration(1000));
      QCOMPARE(session->CurrentSettings().SaveFileName, file);
    } else {
      QCOMPARE(t.Count(), 3);
      QVERIFY(t.Row(0).made == RowKind::Start);
      QCOMPARE(t.Row(1).lapTime, FormatDuration(1000));
      QVERIFY(session->CurrentSettings().SaveFileName != file);
    }
  }

  // No keeps the run, ended: it is not offered again, and File > Open Run... shows it stopped,
  // with a lap continuing it as after a Stop, in the same run and the same lap data file.
  void declinedRunsAreOpenedAgain() {
    RecordRun(false);
    const std::vector<LapRecord> recorded = Rows();
    session.reset();
    ui.resume = false;
    Start(1);
    QTRY_COMPARE_WITH_TIMEOUT(ui.questions.size(), std::size_t{1}, kDiskWaitMs);
    QCOMPARE(session->Watch().State(), RunState::Ready);
    Settle();
    StartAgain(1);
    // The laps are held until the database has answered and any question with it.
    QTRY_VERIFY_WITH_TIMEOUT(!session->HoldingLaps(), kDiskWaitMs);
    QCOMPARE(ui.questions.size(), std::size_t{1});

    std::vector<std::vector<RunSummary>> listed;
    ListInto(listed);
    session->ListRuns();
    QTRY_COMPARE_WITH_TIMEOUT(listed.size(), std::size_t{1}, kDiskWaitMs);
    const std::vector<RunSummary> runs = listed[0];
    QCOMPARE(runs.size(), std::size_t{1});
    QCOMPARE(runs[0].laps, 2);
    QCOMPARE(runs[0].bestLapMs, 28750);
    // A run opened replaces every row of the fresh one: the views redo them all, none appended.
    QSignalSpy appended(session.get(), &RunSession::RowsAppended);
    QSignalSpy changedRows(session.get(), &RunSession::RowsChanged);
    QVERIFY(session->OpenRun(runs[0].id));
    QTRY_COMPARE_WITH_TIMEOUT(session->Watch().State(), RunState::Stopped, kDiskWaitMs);
    QCOMPARE(session->RunInWindow(), runs[0].id);
    QCOMPARE(appended.count(), 0);
    QVERIFY(!changedRows.isEmpty());
    QCOMPARE(changedRows.at(0).at(0).toInt(), 0);
    std::vector<LapRecord> shown = Rows();
    QCOMPARE(shown.back().time, std::string("End"));
    shown.back() = recorded.back();
    CompareRows(shown, recorded);
    QVERIFY(session->ExportCsv(dir->File("run.csv")));

    QVERIFY(!session->DeleteRun(runs[0].id));
    QCOMPARE(messages.shown.size(), std::size_t{1});

    LapAt(5000, 400000);
    QCOMPARE(session->Watch().State(), RunState::Running);
    QCOMPARE(session->Watch().Table().Row(3).comment, std::string("(Restart) "));
    QCOMPARE(session->Watch().Table().Row(3).split, FormatDuration(90000));
    Settle();
    session->PrepareToQuit();
    Settle();
    StartAgain(1);
    QTRY_VERIFY_WITH_TIMEOUT(!session->HoldingLaps(), kDiskWaitMs);
    QCOMPARE(ui.questions.size(), std::size_t{1});  // a run the program ended is not offered
    std::vector<std::vector<RunSummary>> again;
    ListInto(again);
    session->ListRuns();
    QTRY_COMPARE_WITH_TIMEOUT(again.size(), std::size_t{1}, kDiskWaitMs);
    QVERIFY(session->DeleteRun(runs[0].id));
    QTRY_COMPARE_WITH_TIMEOUT(again.size(), std::size_t{2}, kDiskWaitMs);
    QCOMPARE(again[1].size(), std::size_t{0});
  }

  // The table is full at 32,767 rows; all of them come back.
  void aFullRunResumes() {
    dir = std::make_unique<TempDir>();
    StoredRun run;
    for (int i = 0; i < LapTable::kMaxRows - 1; ++i) {
      LapRecord r{{},
                  " " + std::to_string(i),
                  "14:05:09",
                  FormatDuration(i * 1000),
                  FormatDuration(1000),
                  "D" + std::to_string(i % 7),
                  "",
                  i ? RowKind::Lap : RowKind::Start};
      r.display = r.BuildDisplayRow();
      run.rows.push_back(r);
    }
    LapRecord mark{{}, " 32766", "End", "", "", "", "", RowKind::StopMark};
    mark.display = mark.BuildDisplayRow();
    run.rows.push_back(mark);
    run.header = {42,
                  kStart.toMSecsSinceEpoch(),
                  dir->File("261216_140509.txt"),
                  StoredState::Stopped,
                  0,
                  kStart.toMSecsSinceEpoch(),
                  0,
                  RunTiming{32765000, 32765000, 32764000, 1000},
                  "",
                  "",
                  LapTable::kMaxRows};
    {
      RunDatabase db(dir->File("corvalen.db"));
      QVERIFY(db.Open("x").open);
      QVERIFY(db.Write({run.header, 0, run.rows}));
    }
    Start();
    QTRY_COMPARE_WITH_TIMEOUT(ui.questions.size(), std::size_t{1}, kDiskWaitMs);
    QCOMPARE(ui.questions[0], std::string("Resume the run started at 14:05:09 (32765 laps)?"));
    CompareRows(Rows(), run.rows);
    QCOMPARE(session->Watch().State(), RunState::Stopped);
  }

  // A damaged database: one notice, the file moved aside, a new one made, the laps go on.
  void aDamagedDatabaseIsMovedAside() {
    dir = std::make_unique<TempDir>();
    dir->Write("corvalen.db", std::string(5000, '\x5a'));
    At(100000, 0);
    Start();
    QTRY_VERIFY_WITH_TIMEOUT(session->Notice().find("moved aside") != std::string::npos,
                             kDiskWaitMs);
    QVERIFY(dir->Exists("corvalen.damaged-261216_140509.db"));
    LapAt(100000, 0);
    LapAt(101000, 1000);
    Settle();
    StartAgain();
    QTRY_COMPARE_WITH_TIMEOUT(ui.questions.size(), std::size_t{1}, kDiskWaitMs);
    QCOMPARE(session->Watch().Table().Count(), 3);
  }

  // The lap data file is handed its save only once the database has taken the change it shows,
  // so a kill in between never leaves the file a lap ahead of the run that is resumed; a
  // database that cannot take changes now does not hold the file back.
  void theLapDataFileFollowsTheDatabase_data() {
    QTest::addColumn<bool>("databaseInUse");
    QTest::newRow("the database takes the change") << false;
    QTest::newRow("the database is in use by another program") << true;
  }
  void theLapDataFileFollowsTheDatabase() {
    QFETCH(bool, databaseInUse);
    dir = std::make_unique<TempDir>();
    std::unique_ptr<RunDatabase> other;
    if (databaseInUse) {
      other = std::make_unique<RunDatabase>(dir->File("corvalen.db"));
      QVERIFY(other->Open("x").open);
    }
    auto disk = std::make_shared<SlowDisk>();
    services.lapFileWriter = SlowWriter(disk);
    Start(1);
    LapAt(100000, 0);
    LapAt(101000, 1000);
    const std::string file = session->CurrentSettings().SaveFileName;
    if (!databaseInUse) {
      // The database's thread has not been heard from: nothing is handed to the saver yet.
      QVERIFY(!session->SaveProgress().busy);
      QVERIFY(!session->StillWriting().empty());
    }
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
          session->DisplayTick();
          std::lock_guard lock(disk->mutex);
          return std::count(disk->files[file].begin(), disk->files[file].end(), '\n') == 2;
        }(),
        kDiskWaitMs);
    if (databaseInUse) {
      QVERIFY(session->DatabaseBacklog().changes > 0);
      other.reset();  // the database catches up by itself
    }
    Settle();
  }

  // Edits after Stop (drivers, comments) reach the lap data file with automatic saving on: a
  // burst of them, one per key typed, makes one save once it ends.
  void editsReachTheLapDataFile_data() {
    QTest::addColumn<bool>("comment");
    QTest::newRow("a driver typed") << false;
    QTest::newRow("a comment typed") << true;
  }
  void editsReachTheLapDataFile() {
    QFETCH(bool, comment);
    auto disk = std::make_shared<SlowDisk>();
    services.lapFileWriter = SlowWriter(disk);
    RecordRun(true);
    const std::string file = session->CurrentSettings().SaveFileName;
    const auto saved = [&] {
      session->DisplayTick();
      std::lock_guard lock(disk->mutex);
      return std::make_pair(disk->finished, disk->files[file]);
    };
    QTRY_VERIFY_WITH_TIMEOUT(saved().second.find("(Stop)") != std::string::npos, kDiskWaitMs);
    QTest::qWait(RunSession::kEditSaveDelayMs * 2);
    const int savesBefore = saved().first;

    session->FocusRow(1);
    for (const std::string typed : {"A", "Al", "Ali"}) {
      if (comment)
        session->StoreComment(typed);
      else
        session->StoreDriver(typed);
    }
    const std::string want = comment ? ",\"Ali\"\r\n" : ",\"Ali\",\"";
    QTRY_VERIFY_WITH_TIMEOUT(saved().second.find(want) != std::string::npos, kDiskWaitMs);
    QTest::qWait(RunSession::kEditSaveDelayMs * 2);
    QCOMPARE(saved().first, savesBefore + 1);
  }

  // A lap data file holding rows the database lacks (the program ended between the two) is
  // kept beside it, a copy never shortened, when the run is resumed and will write it again.
  void aLapDataFileAheadOfTheDatabaseIsKept_data() {
    QTest::addColumn<std::string>("lineAdded");
    QTest::addColumn<std::string>("driverChanged");
    QTest::addColumn<bool>("kept");
    QTest::newRow("as the database holds it") << std::string() << std::string() << false;
    QTest::newRow("a lap ahead")
        << std::string(" 3,14:06:49,00:01:40.000,00:00:10.000,\"\",\"\"\r\n") << std::string()
        << true;
    QTest::newRow("a driver the database lacks") << std::string() << std::string("Mika") << true;
  }
  void aLapDataFileAheadOfTheDatabaseIsKept() {
    QFETCH(std::string, lineAdded);
    QFETCH(std::string, driverChanged);
    QFETCH(bool, kept);
    RecordRun(false);
    const std::string file = session->CurrentSettings().SaveFileName;
    session.reset();  // no end of the program, as by kill -9
    const std::string name = NamePart(file);
    std::string before = dir->Read(name);
    QCOMPARE(std::count(before.begin(), before.end(), '\n'), 3);
    before += lineAdded;
    if (!driverChanged.empty()) {
      const auto at = before.find("\"\",\"\"\r\n");
      QVERIFY(at != std::string::npos);
      before.insert(at + 1, driverChanged);
    }
    dir->Write(name, before);

    At(300000, 300000);
    Start(1);
    QTRY_COMPARE_WITH_TIMEOUT(ui.questions.size(), std::size_t{1}, kDiskWaitMs);
    QVERIFY(session->WaitForLapFiles(std::chrono::milliseconds(kDiskWaitMs)));
    session->DisplayTick();
    std::vector<std::string> setAside;
    for (const auto& entry : std::filesystem::directory_iterator(dir->Path()))
      if (entry.path().filename().string().find(".set-aside-") != std::string::npos)
        setAside.push_back(entry.path().filename().string());
    if (!kept) {
      QVERIFY(setAside.empty());
      return;
    }
    QCOMPARE(setAside.size(), std::size_t{1});
    QCOMPARE(dir->Read(setAside[0]), before);
    QVERIFY2(session->Notice().find("set aside as " + setAside[0]) != std::string::npos,
             session->Notice().c_str());
    // The run goes on in its own file, which now holds what the database holds.
    LapAt(301000, 301000);
    QTRY_VERIFY_WITH_TIMEOUT((session->DisplayTick(), dir->Read(name) != before), kDiskWaitMs);
    QVERIFY(dir->Read(name).find(lineAdded.empty() ? driverChanged : " 3,14:06:49") ==
                std::string::npos);
    QCOMPARE(dir->Read(setAside[0]), before);
  }

  // The lap that fills the table is its stop lap; a lap after it is said in the notice line and
  // never opens a box in the middle of a race.
  void aFullTableSaysSoInTheNoticeLine() {
    dir = std::make_unique<TempDir>();
    StoredRun run;
    for (int i = 0; i < LapTable::kMaxRows - 2; ++i) {
      LapRecord r{{},
                  " " + std::to_string(i),
                  "14:05:09",
                  FormatDuration(i * 1000),
                  FormatDuration(1000),
                  "",
                  "",
                  i ? RowKind::Lap : RowKind::Start};
      r.display = r.BuildDisplayRow();
      run.rows.push_back(r);
    }
    LapRecord current{{}, " 32765", "Running", "", "", "", "", RowKind::Current};
    current.display = current.BuildDisplayRow();
    run.rows.push_back(current);
    const int64_t last = (LapTable::kMaxRows - 3) * 1000;
    run.header = {42,
                  kStart.toMSecsSinceEpoch(),
                  dir->File("261216_140509.txt"),
                  StoredState::Running,
                  0,
                  kStart.toMSecsSinceEpoch() + last,
                  kStart.toMSecsSinceEpoch(),
                  RunTiming{0, static_cast<int32_t>(last), static_cast<int32_t>(last - 1000), 1000},
                  "",
                  "",
                  LapTable::kMaxRows - 1};
    {
      RunDatabase db(dir->File("corvalen.db"));
      QVERIFY(db.Open("x").open);
      QVERIFY(db.Write({run.header, 0, run.rows}));
    }
    At(100000, last + 5000);
    Start();
    QTRY_COMPARE_WITH_TIMEOUT(ui.questions.size(), std::size_t{1}, kDiskWaitMs);
    QCOMPARE(session->Watch().State(), RunState::Running);

    LapAt(100000, last + 5000);
    const LapTable& t = session->Watch().Table();
    QCOMPARE(t.Count(), LapTable::kMaxRows);
    QCOMPARE(session->Watch().State(), RunState::Stopped);
    QVERIFY(t.Row(LapTable::kMaxRows - 2).made == RowKind::Stop);
    QCOMPARE(t.Row(LapTable::kMaxRows - 2).comment, std::string("(Stop) "));
    QVERIFY(t.Row(LapTable::kMaxRows - 1).made == RowKind::StopMark);
    QVERIFY(session->Notice().find("the watch has been stopped") != std::string::npos);

    LapAt(101000, last + 6000);
    QCOMPARE(t.Count(), LapTable::kMaxRows);
    QVERIFY2(session->Notice().find(" not taken (1 in all): the lap table is full") != std::string::npos,
             session->Notice().c_str());
    QVERIFY(messages.shown.empty());
    Settle();
  }

  // Quitting on a disk that takes seconds per save: the program says what is still being written
  // and waits for all of it; quitting anyway says what would be missing and does not wait.
  void quittingWaitsForTheDisk_data() {
    QTest::addColumn<int>("delayMs");
    QTest::addColumn<bool>("wait");
    QTest::newRow("3 s per save, waited for") << 3000 << true;
    QTest::newRow("8 s per save, quit anyway") << 8000 << false;
  }
  void quittingWaitsForTheDisk() {
    QFETCH(int, delayMs);
    QFETCH(bool, wait);
    auto disk = std::make_shared<SlowDisk>();
    disk->delayMs = delayMs;
    services.lapFileWriter = SlowWriter(disk);
    Start(1);
    for (int lap = 0; lap <= 5; ++lap) LapAt(100000 + lap * 1000, lap * 1000);
    const std::string file = session->CurrentSettings().SaveFileName;
    session->PrepareToQuit();
    QVERIFY(!session->StillWriting().empty());
    QVERIFY(session->StillWriting()[0].find(file) != std::string::npos);
    if (wait) {
      QTRY_VERIFY_WITH_TIMEOUT((session->DisplayTick(), session->StillWriting().empty()),
                               kDiskWaitMs);
      std::lock_guard lock(disk->mutex);
      QCOMPARE(std::count(disk->files[file].begin(), disk->files[file].end(), '\n'), 6);
      return;
    }
    QTest::qWait(500);
    session->DisplayTick();
    const std::string missing = session->MissingIfQuitNow();
    QVERIFY2(missing.find("Laps 0-5: not in the lap data file, in the database") !=
                 std::string::npos,
             missing.c_str());
    session->AbandonWrites();
    // The save in progress ends before the session goes, so that its thread is joined rather
    // than left to outlive the test.
    {
      std::lock_guard lock(disk->mutex);
      disk->released = true;
    }
    disk->changed.notify_all();
    QTRY_VERIFY_WITH_TIMEOUT(session->StillWriting().empty(), kDiskWaitMs);
    session.reset();
    std::lock_guard lock(disk->mutex);
    QCOMPARE(disk->calls, 1);  // the waiting save was dropped, not started
  }
};

}  // namespace corvalen::test

QTEST_GUILESS_MAIN(corvalen::test::RunKeepingTest)
#include "RunKeepingTest.moc"
