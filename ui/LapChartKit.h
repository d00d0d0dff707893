#pragma once

#include <QString>

class QWidget;

namespace corvalen {

class LapChart;

// Where lap charts come from: the program loads them from their module when the chart window is
// first opened; tests make them directly.
class LapChartKit {
 public:
  virtual ~LapChartKit() = default;

  // A chart made as a child of `parent`; null, with the reason in `why`, when none can be had.
  virtual LapChart* MakeChart(QWidget* parent, QString& why) = 0;
};

}  // namespace corvalen
