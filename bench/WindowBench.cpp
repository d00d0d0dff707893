// The window's costs: start-up to the window shown, a repaint of the lap list's visible rows
// over a table of 32,767 rows, and the time an automatic save holds the window (formatting,
// hand-over, the progress bar painted). Offscreen unless QT_QPA_PLATFORM says otherwise: window
// timings that matter are taken under Xvfb with the xcb platform, where painting costs what it
// costs on a desktop:
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/window_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QSignalBlocker>

#include "program/Program.h"
#include "ui/MainWindow.h"
#include "session/Sound.h"
#include "bench/BenchRun.h"
#include "bench/QtBenchMain.h"
#include "ui/LapListView.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

class Silent : public Sound {
 public:
  void Play(const std::string&) override {}
};

struct Window {
  Window() {
    Settings defaults;
    SetDefaultSettings(defaults);
    defaults.SaveFolder = dir.Path();
    dir.Write("lap.cfg", FormatParameters(defaults));
  }
  test::TempDir dir;
  test::FakeMessages messages;
  Silent sound;
};

// From making the window to its first showing handled; its destruction is not timed.
void BM_StartUpToShown(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    auto main = std::make_unique<Program>(AppServices{&w.messages, &w.sound, w.dir.Path()});
    main->Start();
    QApplication::processEvents();
    state.PauseTiming();
    main.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_StartUpToShown)->Unit(benchmark::kMillisecond);

// The window is told once, at the end: showing the run after every one of 32,767 laps would time
// the filling, not what the benchmarks name.
void FillWindowRun(MainWindow& main, int rows) {
  RunSession& session = main.Session();
  {
    const QSignalBlocker quiet(&session);
    session.StoreDriver("Driver name");
    for (uint32_t i = 0; session.Watch().Table().Count() < rows; ++i)
      session.TakeLap(1000 + i * 61234);
  }
  session.DisplayTick();
}

// The list draws only the rows it shows; this is what a repaint costs with the table full.
void BM_RepaintVisibleRowsOfFullTable(benchmark::State& state) {
  Window w;
  Program program(AppServices{&w.messages, &w.sound, w.dir.Path()});
  MainWindow& main = program.Window();
  main.resize(800, 900);
  program.Start();
  FillWindowRun(main, 32767);
  auto* list = main.findChild<LapListView*>(QStringLiteral("lapList"));
  list->Refresh();
  QApplication::processEvents();
  QImage target(list->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    list->viewport()->render(&target);
  }
  state.counters["rows_shown"] = list->viewport()->height() / list->RowHeight();
}
BENCHMARK(BM_RepaintVisibleRowsOfFullTable)->Unit(benchmark::kMillisecond);

// Each iteration: one save handed over, then the window's events (the progress bar's paint) run.
// The disk's own time is the saver's; between iterations the bench waits for it untimed, so
// saves do not pile up.
void BM_AutoSaveBlocksWindow(benchmark::State& state) {
  Window w;
  Program program(AppServices{&w.messages, &w.sound, w.dir.Path()});
  program.Start();
  MainWindow& main = program.Window();
  QApplication::processEvents();
  FillWindowRun(main, static_cast<int>(state.range(0)));
  const std::string path = w.dir.File("laps.txt");
  for (auto _ : state) {
    main.Session().Save(path);
    QApplication::processEvents();
    state.PauseTiming();
    main.Session().WaitForLapFiles(std::chrono::seconds(10));
    QApplication::processEvents();
    state.ResumeTiming();
  }
  if (!w.messages.shown.empty()) state.SkipWithError(w.messages.shown.front().c_str());
}
BENCHMARK(BM_AutoSaveBlocksWindow)->Arg(1000)->Arg(32766)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalen

int main(int argc, char** argv) { return corvalen::bench::RunWithQt(argc, argv); }
