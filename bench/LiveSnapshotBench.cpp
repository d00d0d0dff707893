// What live timing adds to the window's thread for one change of the run: the snapshot a page
// gets (the drivers' figures over the whole table, the latest rows, the JSON), at several table
// sizes. It is built once per change, whatever the number of viewers.
#include <benchmark/benchmark.h>

#include "bench/BenchRun.h"
#include "engine/LapStats.h"
#include "live/LiveSnapshot.h"

namespace corvalen {
namespace {

void BM_LiveSnapshot(benchmark::State& state) {
  Settings settings;
  settings.LapSoundMode = "0";
  test::FakeHost host;
  Stopwatch sw(settings, host);
  bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(LiveSnapshot(sw));
}
// As the program builds it: the drivers' figures are the ones the window already worked out
// for the same change of the table.
void BM_LiveSnapshotSharingFigures(benchmark::State& state) {
  Settings settings;
  settings.LapSoundMode = "0";
  test::FakeHost host;
  Stopwatch sw(settings, host);
  bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  const std::vector<DriverFigures> figures = SummarizeDrivers(sw.Table());
  for (auto _ : state) benchmark::DoNotOptimize(LiveSnapshot(sw, figures));
}
BENCHMARK(BM_LiveSnapshot)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32765)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_LiveSnapshotSharingFigures)
    ->Arg(100)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32765)
    ->Iterations(200)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalen

BENCHMARK_MAIN();
