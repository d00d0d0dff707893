// An automatic save at several table sizes: what the window's thread pays (formatting the file
// and handing it over) and what the saver's thread pays to put it on a real disk.
#include <benchmark/benchmark.h>

#include <atomic>

#include "bench/BenchRun.h"
#include "core/LapFile.h"
#include "core/LapFileSaver.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

void BM_FormatLapFile(benchmark::State& state) {
  Settings settings;
  test::FakeHost host;
  Stopwatch sw(settings, host);
  bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(FormatLapFile(sw.Table()));
}
BENCHMARK(BM_FormatLapFile)->Arg(1000)->Arg(10000)->Arg(32766)->Unit(benchmark::kMicrosecond);

void BM_WriteToDisk(benchmark::State& state) {
  Settings settings;
  test::FakeHost host;
  Stopwatch sw(settings, host);
  bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  // BENCH_DIR puts the file on another disk, a slow one for instance.
  const char* where = std::getenv("BENCH_DIR");
  test::TempDir dir;
  const std::string path = (where ? std::string(where) + "/" : dir.Path()) + "laps.txt";
  const std::string contents = FormatLapFile(sw.Table());
  for (auto _ : state) {
    std::atomic<std::size_t> written{0};
    if (!LapFileSaver::WriteReplacing(path, contents, written)) state.SkipWithError("failed");
  }
  state.counters["bytes"] = static_cast<double>(contents.size());
}
BENCHMARK(BM_WriteToDisk)->Arg(1000)->Arg(32766)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalen

BENCHMARK_MAIN();
