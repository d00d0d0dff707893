// The lap chart and the results sheet: a lap added to the chart of a full table (32,767 rows),
// a full repaint of that chart, and a results sheet of a 1,000-lap run painted and written (off
// the window's thread in the program; here on the benchmark's own). Offscreen unless
// QT_QPA_PLATFORM says otherwise:
//   build/bench/lap_chart_bench
//   xvfb-run -a env QT_QPA_PLATFORM=xcb build/bench/lap_chart_bench
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <memory>

#include "bench/QtBenchMain.h"
#include "core/LapChartBook.h"
#include "core/LapChartPoints.h"
#include "core/LapStats.h"
#include "core/StintBook.h"
#include "core/Stopwatch.h"
#include "tests/support/FakeHost.h"
#include "tests/support/TempDir.h"
#include "ui/LapChartView.h"
#include "ui/ResultsSheet.h"

namespace corvalen {
namespace {

// An endurance run of `rows` rows: three drivers taking turns every 40 laps, laps of 60 to 70 s,
// each driver change a slow pit lap.
struct EnduranceRun {
  explicit EnduranceRun(int rows) {
    settings.LapSoundMode = "0";
    sw.Reset(0);
    const char* drivers[] = {"Ann", "Bob", "Carla"};
    uint32_t tick = 1000;
    sw.LapCapture(tick);
    for (int lap = 1; sw.Table().Count() < rows; ++lap) {
      sw.SetCurrentDriver(drivers[(lap / 40) % 3]);
      const bool pit = lap % 40 == 0;
      tick += pit ? 95000 : 60000 + static_cast<uint32_t>((lap * 7919) % 10000);
      host.tick = tick;
      sw.LapCapture(tick);
    }
  }
  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
};

struct ShownChart {
  ShownChart() {
    view.resize(720, 420);
    view.show();
  }
  LapChartView view;
};

// A new lap in a nearly full table (32,300 rows and on, as the window's own bench has it); the
// timing covers what the lap costs the chart on the window's thread: the points brought up to
// date from the rows that changed and the chart shown again. The stints are worked out beforehand
// (their own cost is in stint_bench).
void BM_ChartAddsALap(benchmark::State& state) {
  EnduranceRun run(32300);
  StintBook book;
  LapChartBook points;
  const LapTable& table = run.sw.Table();
  ShownChart chart;
  chart.view.Show(points.Chart(table, book.Stints(table)));
  uint32_t tick = run.host.tick;
  for (auto _ : state) {
    state.PauseTiming();
    if (table.Count() >= LapTable::kMaxRows - 1) {
      state.SkipWithError("the table is full");
      break;
    }
    QCoreApplication::processEvents();  // the window's loop runs between two laps
    tick += 61000;
    run.host.tick = tick;
    run.sw.LapCapture(tick);
    const std::vector<Stint>& stints = book.Stints(table);
    state.ResumeTiming();
    chart.view.Show(points.Chart(table, stints));
  }
}
BENCHMARK(BM_ChartAddsALap)->Unit(benchmark::kMillisecond)->Iterations(400);

// The chart's own part of a new lap: the points handed over, the scale set, the repaint asked
// for (the points are worked out beforehand).
void BM_ChartShowsALap(benchmark::State& state) {
  EnduranceRun run(LapTable::kMaxRows);
  StintBook book;
  const LapTable& table = run.sw.Table();
  const LapChartPoints full = LapChartPoints::From(table, book.Stints(table));
  LapChartPoints before = full;
  before.points.pop_back();
  before.lastRow = before.points.back().row;
  ShownChart chart;
  for (auto _ : state) {
    state.PauseTiming();
    chart.view.Show(before);
    QCoreApplication::processEvents();
    LapChartPoints after = full;
    state.ResumeTiming();
    chart.view.Show(std::move(after));
  }
}
BENCHMARK(BM_ChartShowsALap)->Unit(benchmark::kMillisecond);

// What the window's thread paints for the chart of a full table, without OpenGL.
void BM_ChartRepaintsAFullTable(benchmark::State& state) {
  EnduranceRun run(LapTable::kMaxRows);
  StintBook book;
  const LapTable& table = run.sw.Table();
  ShownChart chart;
  chart.view.Show(LapChartPoints::From(table, book.Stints(table)));
  QImage image(chart.view.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    chart.view.viewport()->update();
    QPainter painter(&image);
    chart.view.render(&painter);
  }
}
BENCHMARK(BM_ChartRepaintsAFullTable)->Unit(benchmark::kMillisecond);

// The copy of a 1,000-lap run the window's thread takes for the sheet.
void BM_ResultsSheetCopy1000Laps(benchmark::State& state) {
  EnduranceRun run(1002);
  for (auto _ : state) {
    StintBook book;
    benchmark::DoNotOptimize(
        ResultsSheet::Of(run.sw.Table(), SummarizeDrivers(run.sw.Table()), book, true));
  }
}
BENCHMARK(BM_ResultsSheetCopy1000Laps)->Unit(benchmark::kMillisecond);

// The sheet of a 1,000-lap run painted and written to disk (goal: under 2 s).
void BM_ResultsSheetWrites1000Laps(benchmark::State& state) {
  EnduranceRun run(1002);
  StintBook book;
  const ResultsSheet sheet = ResultsSheet::Of(run.sw.Table(), SummarizeDrivers(run.sw.Table()), book, true);
  test::TempDir dir;
  for (auto _ : state) {
    if (!sheet.Write(dir.File("sheet.pdf"))) state.SkipWithError("the sheet was not written");
  }
}
BENCHMARK(BM_ResultsSheetWrites1000Laps)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalen

int main(int argc, char** argv) { return corvalen::bench::RunWithQt(argc, argv); }
