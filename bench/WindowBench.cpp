// The window's costs: start-up to the window shown, a full repaint of the lap list with 32,767
// rows, and an automatic save with the progress bar. Runs on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>

#include "app/Sound.h"
#include "app/Unit1.h"
#include "bench/BenchRun.h"
#include "list/LapListView.h"
#include "settings/ConfigFile.h"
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
    DefaultParameters(defaults);
    defaults.SaveFolder = dir.Path();
    dir.Write("lap.cfg", FormatParameters(defaults));
  }
  test::TempDir dir;
  test::FakeMessages messages;
  Silent sound;
};

void BM_StartUpToShown(benchmark::State& state) {
  Window w;
  for (auto _ : state) {
    TLapMain main(AppServices{&w.messages, &w.sound, w.dir.Path()});
    main.show();
    QApplication::processEvents();
  }
}
BENCHMARK(BM_StartUpToShown)->Unit(benchmark::kMillisecond);

void FillWindowRun(TLapMain& main, int rows) {
  main.Watch().SetCurrentDriver("Driver name");
  for (uint32_t i = 0; main.Watch().Table().Count() < rows; ++i)
    main.Watch().LapCapture(1000 + i * 61234);
}

void BM_RepaintFullList(benchmark::State& state) {
  Window w;
  TLapMain main(AppServices{&w.messages, &w.sound, w.dir.Path()});
  main.resize(800, 900);
  main.show();
  FillWindowRun(main, 32767);
  main.List()->Refresh();
  QApplication::processEvents();
  QImage target(main.List()->viewport()->size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    main.List()->viewport()->render(&target);
  }
  state.counters["rows_shown"] = main.List()->viewport()->height() / main.List()->RowHeight();
}
BENCHMARK(BM_RepaintFullList)->Unit(benchmark::kMillisecond);

void BM_AutoSaveWithProgressBar(benchmark::State& state) {
  Window w;
  TLapMain main(AppServices{&w.messages, &w.sound, w.dir.Path()});
  main.show();
  FillWindowRun(main, static_cast<int>(state.range(0)));
  const std::string path = w.dir.File("laps.txt");
  for (auto _ : state) main.WriteLapFile(path);
}
BENCHMARK(BM_AutoSaveWithProgressBar)->Arg(32766)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace corvalen

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
