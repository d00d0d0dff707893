#pragma once

#include <benchmark/benchmark.h>

#include <QApplication>

namespace corvalen::bench {

// The main of a benchmark that needs Qt's widgets: offscreen unless a platform is named, so
// `xvfb-run -a env QT_QPA_PLATFORM=xcb ...` times a real X server.
inline int RunWithQt(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace corvalen::bench
