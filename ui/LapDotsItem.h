#pragma once

#include <QGraphicsObject>
#include <QImage>
#include <vector>

#include "core/LapChartPoints.h"

class QChart;
class QAbstractSeries;

namespace corvalen {

// The laps of the lap chart, drawn over its plot area as one item: a dot per lap in its driver's
// colour, a triangle on the top edge for a lap above the scale, a ring on each driver's best and
// a star on the run's best. One item stamping small images keeps a full table of laps cheap to
// add to and to repaint: a series of the chart makes an item per point, and many laps fall on
// the same pixel, which is stamped once.
class LapDotsItem : public QGraphicsObject {
  Q_OBJECT

 public:
  // Drawn on `chart`'s scale through `scaled`, a series attached to its axes.
  LapDotsItem(QChart* chart, QAbstractSeries* scaled);

  void Show(const LapChartPoints* points);
  // Where a point is drawn, in the chart's coordinates.
  QPointF PlaceOf(const LapChartPoints::Point& point) const;

  QRectF boundingRect() const override;
  void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

 private:
  QChart* chart_;
  QAbstractSeries* scaled_;
  const LapChartPoints* points_ = nullptr;
  QRectF area_;
  std::vector<QImage> dots_;  // by driver colour
  QImage triangle_, ring_, star_;
};

}  // namespace corvalen
