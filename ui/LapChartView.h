#pragma once

#include <QChartView>
#include <QList>
#include <QPointF>
#include <vector>

#include "core/LapChartPoints.h"
#include "ui/LapChart.h"

class QLineSeries;
class QValueAxis;

namespace corvalen {

class LapDotsItem;

// The lap chart: lap time (y, in seconds) against lap number (x), one colour per driver, the
// run's best lap as a star, each driver's best ringed, the median as a dashed line, each stint as
// a band of its driver's colour behind its laps, and the laps far over the median on the top edge
// as triangles. Hovering a lap names it; a click on one says which row it is.
//
// Qt Charts gives the scales, the grid and the median; the laps are one item of their own
// (LapDotsItem): a new lap replaces the points it is given and repaints, with no item per lap,
// so a full table of laps is added to and repainted within a frame without OpenGL.
class LapChartView : public QChartView, public LapChart {
  Q_OBJECT

 public:
  explicit LapChartView(QWidget* parent = nullptr);

  QWidget* Widget() override { return this; }
  void Show(LapChartPoints points) override;
  const LapChartPoints& Shown() const override { return points_; }
  int PointNear(const QPoint& at) const override;
  QString PointText(int pointIndex) const override;
  QPoint PlaceOf(int pointIndex) const override;
  void OnRowClicked(std::function<void(int row)> clicked) override;

 signals:
  void RowClicked(int row);

 protected:
  void drawBackground(QPainter* painter, const QRectF& rect) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  LapChartPoints points_;
  std::vector<int> pointOfRow_;  // row -> index into points_.points, -1 for rows not drawn
  QValueAxis* xAxis_;
  QValueAxis* yAxis_;
  QLineSeries* median_;
  QList<QPointF> medianPoints_;
  LapDotsItem* laps_;
};

}  // namespace corvalen
