// One automatic save of the lap data file at several table sizes, to a real file.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include "bench/BenchRun.h"
#include "list/LapFile.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

class NoProgress : public WriteProgress {
 public:
  void Begin(int) override {}
  void Step(int) override {}
  void End() override {}
};

void BM_WriteLapFile(benchmark::State& state) {
  Settings settings;
  test::FakeHost host;
  Stopwatch sw(settings, host);
  bench::FillRun(sw, host, static_cast<int>(state.range(0)));
  test::TempDir dir;
  NoProgress progress;
  LapFileWriter writer(host, progress);
  const std::string path = dir.File("laps.txt");
  for (auto _ : state) writer.WriteLapFile(sw.Table(), path);
  state.counters["bytes"] = static_cast<double>(dir.Read("laps.txt").size());
  if (!host.messages.empty()) state.SkipWithError("write failed");
}
BENCHMARK(BM_WriteLapFile)->Arg(1000)->Arg(10000)->Arg(32766)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalen

BENCHMARK_MAIN();
