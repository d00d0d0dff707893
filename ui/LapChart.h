#pragma once

#include <QPoint>
#include <QString>
#include <functional>

#include "core/LapChartPoints.h"

class QWidget;

namespace corvalen {

// The lap chart as its window uses it: the laps it is given, what lies under the pointer and the
// row of a lap clicked. The chart on Qt Charts comes from a module (LapChartKit) so that a start
// does not load Qt Charts for a window most starts never open.
class LapChart {
 public:
  virtual ~LapChart() = default;

  // The chart's own widget, owned by the parent it was made with.
  virtual QWidget* Widget() = 0;
  virtual void Show(LapChartPoints points) = 0;
  virtual const LapChartPoints& Shown() const = 0;
  // The lap drawn nearest to `at` (in the chart's pixels) within a few pixels; -1 when none.
  virtual int PointNear(const QPoint& at) const = 0;
  // "Lap <n>  <driver>  <time>" of a point shown.
  virtual QString PointText(int pointIndex) const = 0;
  // Where the point is drawn, in the chart's pixels.
  virtual QPoint PlaceOf(int pointIndex) const = 0;
  // `clicked` hears the row of every lap clicked on.
  virtual void OnRowClicked(std::function<void(int row)> clicked) = 0;
};

}  // namespace corvalen
