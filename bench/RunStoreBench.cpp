// The run database's costs: one lap's transaction at 3 and 30,000 rows (synchronous FULL, so the
// disk's flush is in it), reading a full run back, the window showing a resumed full run, and the
// window's share of a lap with and without the database. The database goes into a temporary
// folder: run with TMPDIR on the disk that matters (a tmpfs flushes for free), e.g.
//   TMPDIR=$PWD/build xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/run_store_bench
#include <benchmark/benchmark.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QTimer>

#include "program/Program.h"
#include "ui/MainWindow.h"
#include "session/Sound.h"
#include "bench/QtBenchMain.h"
#include "core/TimeText.h"
#include "core/ConfigFile.h"
#include "store/RunDatabase.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

LapRecord LapRow(int i, RowKind made) {
  LapRecord r{{},
              " " + std::to_string(i),
              "14:05:09",
              FormatDuration(i * 61234),
              "00:01:01.234",
              "Driver name",
              "",
              made};
  r.display = r.BuildDisplayRow();
  return r;
}

StoredRun RunOf(int rows, StoredState state) {
  StoredRun run;
  for (int i = 0; i < rows - 1; ++i)
    run.rows.push_back(LapRow(i, i ? RowKind::Lap : RowKind::Start));
  LapRecord last =
      LapRow(rows - 1, state == StoredState::Running ? RowKind::Current : RowKind::StopMark);
  last.time = state == StoredState::Running ? "Running" : "End";
  last.split = last.lapTime = "";
  last.display = last.BuildDisplayRow();
  run.rows.push_back(last);
  run.header.id = 1;
  run.header.startedMs = QDateTime::currentMSecsSinceEpoch();
  run.header.fileName = "run.txt";
  run.header.state = state;
  run.header.updatedMs = run.header.startedMs;
  run.header.zeroMs = run.header.startedMs;
  run.header.rowCount = rows;
  return run;
}

// One lap: the finished row and the new current row, with the run's header, as one transaction.
void BM_LapTransaction(benchmark::State& state) {
  test::TempDir dir;
  RunDatabase db(dir.File("corvalen.db"));
  if (!db.Open("x").open) return state.SkipWithError("cannot open");
  StoredRun run = RunOf(static_cast<int>(state.range(0)), StoredState::Running);
  db.Write({run.header, 0, run.rows});
  int rows = run.header.rowCount;
  for (auto _ : state) {
    RunChange lap{
        run.header, rows - 1, {LapRow(rows - 1, RowKind::Lap), LapRow(rows, RowKind::Current)}};
    lap.header.rowCount = rows + 1;
    if (!db.Write(lap)) state.SkipWithError(db.LastError().c_str());
    ++rows;
  }
}
BENCHMARK(BM_LapTransaction)->Arg(3)->Arg(30000)->Iterations(300)->Unit(benchmark::kMillisecond);

void BM_LoadFullRun(benchmark::State& state) {
  test::TempDir dir;
  RunDatabase db(dir.File("corvalen.db"));
  if (!db.Open("x").open) return state.SkipWithError("cannot open");
  StoredRun run = RunOf(LapTable::kMaxRows, StoredState::Stopped);
  db.Write({run.header, 0, run.rows});
  for (auto _ : state) benchmark::DoNotOptimize(db.Load(1));
}
BENCHMARK(BM_LoadFullRun)->Unit(benchmark::kMillisecond);

class Silent : public Sound {
 public:
  void Play(const std::string&) override {}
};

struct Folder {
  explicit Folder(bool withRun) {
    Settings defaults;
    SetDefaultSettings(defaults);
    defaults.SaveFolder = dir.Path();
    dir.Write("lap.cfg", FormatParameters(defaults));
    if (!withRun) return;
    RunDatabase db(dir.File("corvalen.db"));
    db.Open("x");
    StoredRun run = RunOf(LapTable::kMaxRows, StoredState::Running);
    db.Write({run.header, 0, run.rows});
  }
  AppServices Services(bool keepRuns) {
    AppServices s{&messages, &sound, dir.Path()};
    s.keepRuns = keepRuns;
    return s;
  }
  test::TempDir dir;
  test::FakeMessages messages;
  Silent sound;
};

// From the window's first showing to the resumed 32,767-row run shown in it, the question
// answered at once; the database read and the hand-over are in it.
void BM_ResumeFullRunShown(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    Folder folder(true);
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [] {
      if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
        box->button(QMessageBox::Yes)->click();
    });
    answer.start(1);
    state.ResumeTiming();
    test::RunningProgram main;
    main.Start(folder.Services(true));
    QElapsedTimer waited;
    waited.start();
    while (main->Session().Watch().Table().Count() < LapTable::kMaxRows && waited.elapsed() < 10000)
      QApplication::processEvents(QEventLoop::AllEvents, 1);
    QApplication::processEvents();  // the list painted
    state.PauseTiming();
    if (main->Session().Watch().Table().Count() != LapTable::kMaxRows)
      state.SkipWithError("the run was not resumed");
    main->Session().AbandonWrites();  // the run's end is not timed
    main.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_ResumeFullRunShown)->Iterations(3)->Unit(benchmark::kMillisecond);

// The window's thread per lap near the full table (32,000 rows on), the window shown: the lap,
// the database hand-over when kept, the window's update. The database's own time is its thread's.
void BM_WindowLapNearFullTable(benchmark::State& state) {
  const bool keepRuns = state.range(0) != 0;
  Folder folder(false);
  Program program(folder.Services(keepRuns));
  program.Start();
  MainWindow& main = program.Window();
  QApplication::processEvents();
  RunSession& session = main.Session();
  {
    const QSignalBlocker quiet(&session);
    session.StoreDriver("Driver name");
    for (uint32_t i = 0; session.Watch().Table().Count() < 32000; ++i)
      session.TakeLap(1000 + i * 61234);
  }
  session.DisplayTick();
  session.WaitForDatabase(std::chrono::seconds(60));
  uint32_t tick = 1000u + 40000u * 61234u;
  for (auto _ : state) {
    session.TakeLap(tick += 61234);
    state.PauseTiming();
    session.WaitForDatabase(std::chrono::seconds(10));
    state.ResumeTiming();
  }
  state.counters["rows"] = session.Watch().Table().Count();
}
BENCHMARK(BM_WindowLapNearFullTable)
    ->ArgName("keepRuns")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalen

int main(int argc, char** argv) { return corvalen::bench::RunWithQt(argc, argv); }
