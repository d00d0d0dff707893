// What live timing adds to the window's thread for one change of the run: the snapshot a page
// gets (the drivers' figures over the whole table, the latest rows, the JSON), at several table
// sizes. It is built once per change, whatever the number of viewers.
#include <benchmark/benchmark.h>

#include "bench/BenchRun.h"
#include "core/LapStats.h"
#include "core/StintBook.h"
#include "live/LiveSnapshot.h"

namespace corvalen {
namespace {

// A run of `state.range(0)` rows, without sounds.
struct FilledRun {
  explicit FilledRun(const benchmark::State& state) {
    settings.LapSoundMode.assign(1, '0');
    bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  }
  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
};

void BM_LiveSnapshot(benchmark::State& state) {
  FilledRun run(state);
  for (auto _ : state) benchmark::DoNotOptimize(LiveSnapshot(run.sw));
}
// As the program builds it: the drivers' figures are the ones the window already worked out
// for the same change of the table, and the stints come from a book that follows the table.
void BM_LiveSnapshotSharingFigures(benchmark::State& state) {
  FilledRun run(state);
  const std::vector<DriverFigures> figures = SummarizeDrivers(run.sw.Table());
  StintBook stints;
  for (auto _ : state) benchmark::DoNotOptimize(LiveSnapshot(run.sw, figures, stints));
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
