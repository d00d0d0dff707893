#pragma once

#include "ui/LapChartKit.h"
#include "ui/LapChartView.h"

namespace corvalen::test {

// Lap charts made in the test itself, where the program would load them from their module.
class DirectLapCharts : public LapChartKit {
 public:
  LapChart* MakeChart(QWidget* parent, QString&) override { return new LapChartView(parent); }
};

}  // namespace corvalen::test
