// The UI thread's work for one lap at several table sizes, without automatic saving.
#include <benchmark/benchmark.h>

#include "bench/BenchRun.h"
#include "core/LapStats.h"

namespace corvalen {
namespace {

// The table keeps its size: the lap just finished is removed again, untimed. 32,765 rows is the
// largest table a lap leaves room after (the lap that fills the table also stops the watch).
void BM_LapCapture(benchmark::State& state) {
  Settings settings;
  settings.LapSoundMode = "1";
  test::FakeHost host;
  Stopwatch sw(settings, host);
  bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  uint32_t tick = host.tick;
  for (auto _ : state) {
    tick += 60000;
    sw.LapCapture(tick);
    state.PauseTiming();
    // Keep the size under test: the lap just finished goes again.
    std::vector<uint8_t> keep(static_cast<std::size_t>(sw.Table().Count()), 1);
    keep[keep.size() - 2] = 0;
    sw.KeepRows(std::move(keep));
    host.sounds.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_LapCapture)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(32765)
    ->Iterations(300)
    ->Unit(benchmark::kMicrosecond);

// What the window recomputes after every change of the table: the best laps to mark, and the
// drivers' figures while the summary is shown.
void BM_BestLapsAndSummary(benchmark::State& state) {
  Settings settings;
  test::FakeHost host;
  Stopwatch sw(settings, host);
  bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FindBestLaps(SummarizeDrivers(sw.Table())));
}
BENCHMARK(BM_BestLapsAndSummary)->Arg(1000)->Arg(32766)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace corvalen

BENCHMARK_MAIN();
