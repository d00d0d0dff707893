// What a new lap costs the stints and the drivers' figures in a nearly full table, and what the
// lap chart's points of a full table cost (worked out once per repaint of a whole chart).
//   build/bench/stint_bench
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "bench/BenchRun.h"
#include "core/DriverFiguresBook.h"
#include "core/LapChartPoints.h"
#include "core/StintBook.h"

namespace corvalen {
namespace {

// A running stopwatch with `rows` rows whose drivers take turns every `lapsPerStint` laps.
void FillWithStints(Stopwatch& sw, test::FakeHost& host, int rows, int lapsPerStint) {
  sw.Reset(0);
  for (int i = 0; sw.Table().Count() < rows; ++i) {
    sw.SetCurrentDriver("Driver " + std::to_string(i / lapsPerStint % 3));
    host.tick = 1000 + static_cast<uint32_t>(i) * 61234;
    sw.LapCapture(host.tick);
  }
}

// One lap into a table of 32,765 rows (the largest a lap leaves room after), then the stints, the
// drivers' totals, the current stint and the drivers' figures as the window asks for them. The
// lap is taken away again untimed, and the books follow that untimed too, so that every lap
// meets the table at the same size and the books as a lap finds them.
void BM_StintsPerNewLap(benchmark::State& state) {
  Settings settings;
  settings.LapSoundMode = "0";
  test::FakeHost host;
  Stopwatch sw(settings, host);
  const int lapsPerStint = static_cast<int>(state.range(0));
  FillWithStints(sw, host, 32765, lapsPerStint);
  StintBook stints;
  stints.SetRules({.maxStintMs = 45 * 60000, .minDriveMs = 120 * 60000});
  DriverFiguresBook figures;
  auto look = [&] {
    benchmark::DoNotOptimize(stints.Stints(sw.Table()).size());
    benchmark::DoNotOptimize(stints.Drivers(sw.Table()).size());
    benchmark::DoNotOptimize(
        stints.Current(sw.Table(), sw.State() == RunState::Running, sw.CurrentDriver()).laps);
    benchmark::DoNotOptimize(figures.Figures(sw.Table()).size());
  };
  look();
  uint32_t tick = host.tick;
  for (auto _ : state) {
    tick += 60000;
    sw.LapCapture(tick);
    const auto start = std::chrono::steady_clock::now();
    look();
    state.SetIterationTime(
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    std::vector<uint8_t> keep(static_cast<std::size_t>(sw.Table().Count()), 1);
    keep[keep.size() - 2] = 0;
    sw.KeepRows(std::move(keep));
    look();
  }
  state.counters["stints"] = static_cast<double>(stints.Stints(sw.Table()).size());
}
// One driver all along (one stint of every lap), turns of 40 laps, and a new driver every lap.
BENCHMARK(BM_StintsPerNewLap)
    ->Arg(1000000)
    ->Arg(40)
    ->Arg(1)
    ->Iterations(200)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond);

void BM_ChartPointsOfFullTable(benchmark::State& state) {
  Settings settings;
  settings.LapSoundMode = "0";
  test::FakeHost host;
  Stopwatch sw(settings, host);
  FillWithStints(sw, host, 32766, 40);
  StintBook stints;
  const std::vector<Stint>& all = stints.Stints(sw.Table());
  for (auto _ : state) benchmark::DoNotOptimize(LapChartPoints::From(sw.Table(), all).points.size());
}
BENCHMARK(BM_ChartPointsOfFullTable)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalen

BENCHMARK_MAIN();
