/*
 * Draws laps by stamping images prepared beforehand: the constructor renders the triangle, ring
 * and star, and Show adds one dot per driver colour. The chart's plot area, followed through its
 * signal, sets the bounds, the clip and the size of the stamping grid. Each paint works out the
 * linear scale afresh, then lays down dots and triangles, then rings, then the star.
 */
#include "ui/LapDotsItem.h"

#include <QChart>
#include <QPainter>
#include <cmath>
#include <functional>

#include "ui/StintTableTexts.h"

namespace corvalen {
namespace {

constexpr int kDotSize = 7;
constexpr int kMarkSize = 15;

// The half-pixel inset keeps a one-pixel outline inside the image: for size 7 the rectangle runs
// from 0.5 to 6.5.
QImage Marker(int size, const std::function<void(QPainter&, const QRectF&)>& draw) {
  QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  painter.setRenderHint(QPainter::Antialiasing);
  draw(painter, QRectF(0.5, 0.5, size - 1, size - 1));
  return image;
}

QImage Dot(const QColor& colour) {
  return Marker(kDotSize, [&](QPainter& p, const QRectF& r) {
    p.setPen(QPen(colour.darker(130), 1));
    p.setBrush(colour);
    p.drawEllipse(r.adjusted(0.5, 0.5, -0.5, -0.5));
  });
}

}  // namespace

LapDotsItem::LapDotsItem(QChart* chart, QAbstractSeries* scaled)
    : QGraphicsObject(chart), chart_(chart), scaled_(scaled) {
  setZValue(100);  // over the chart's grid and series
  triangle_ = Marker(kMarkSize - 4, [](QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0x80, 0, 0), 1));
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    p.drawPolygon(QPolygonF{QPointF(r.left(), r.top()), QPointF(r.right(), r.top()),
                            QPointF(r.center().x(), r.bottom())});
  });
  ring_ = Marker(kMarkSize - 2, [](QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
  });
  star_ = Marker(kMarkSize, [](QPainter& p, const QRectF& r) {
    QPolygonF star;
    // Ten corners, starting straight up and alternating between the full radius and 0.4 of it: 7
    // and 2.8 pixels at size 15. The sine is negated because y grows downwards.
    for (int i = 0; i < 10; ++i) {
      const double angle = M_PI / 2 + i * M_PI / 5;
      const double radius = (i % 2 ? 0.4 : 1.0) * r.width() / 2;
      star << r.center() + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xFF, 0xC8, 0x00));
    p.drawPolygon(star);
  });
  // boundingRect depends on area_, so the scene must be told before the value changes.
  connect(chart_, &QChart::plotAreaChanged, this, [this](const QRectF& area) {
    prepareGeometryChange();
    area_ = area;
  });
  // The signal reports only later changes, so the present area is read here.
  area_ = chart_->plotArea();
}

// Keeps the pointer, not a copy: the points must stay alive while shown. Dots are only ever added,
// the next colour index being the current count; null draws nothing.
void LapDotsItem::Show(const LapChartPoints* points) {
  points_ = points;
  if (points_)
    while (dots_.size() < points_->drivers.size())
      dots_.push_back(Dot(StintTableTexts::Colour(static_cast<int>(dots_.size()))));
  update();
}

// Needs an earlier Show for a lap above the scale, which is placed at scaleTopMs. A lap of 83500
// ms maps at y = 83.5.
QPointF LapDotsItem::PlaceOf(const LapChartPoints::Point& p) const {
  const int32_t ms = p.aboveScale ? points_->scaleTopMs : p.ms;
  return chart_->mapToPosition(QPointF(p.row, ms / 1000.0), scaled_);
}

// The margin leaves room for marks centred on the plot's edge, which reach past it by half their
// size.
QRectF LapDotsItem::boundingRect() const { return area_.adjusted(-kMarkSize, -kMarkSize, kMarkSize, kMarkSize); }

void LapDotsItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*) {
  if (!points_ || points_->points.empty() || area_.isEmpty()) return;
  painter->save();
  painter->setClipRect(area_.adjusted(-kMarkSize / 2, -kMarkSize / 2, kMarkSize / 2, kMarkSize / 2));
  // The scale is linear: two points give every place, with no call per lap.
  const QPointF origin = chart_->mapToPosition(QPointF(0, 0), scaled_);
  // If second 0 lies at y = 300 and second 1 at 298, the unit is -2, and 83.5 s lands at 300 - 167
  // = 133.
  const QPointF unit = chart_->mapToPosition(QPointF(1, 1), scaled_) - origin;
  const auto place = [&](int row, int32_t ms) {
    return QPointF(origin.x() + row * unit.x(), origin.y() + ms / 1000.0 * unit.y());
  };
  // Many laps fall on one pixel in a long run: a pixel already stamped in the same colour is
  // not stamped again.
  const int width = static_cast<int>(area_.width()) + 2 * kMarkSize;
  const int height = static_cast<int>(area_.height()) + 2 * kMarkSize;
  // One byte per pixel of the area and its margin, holding the last mark stamped there; 0 means
  // none yet.
  std::vector<uint8_t> stamped(static_cast<std::size_t>(std::max(0, width * height)), 0);
  const QPointF dotCorner(kDotSize / 2.0, kDotSize / 2.0);
  const QPointF triangleCorner(triangle_.width() / 2.0, triangle_.height() / 2.0);
  for (const auto& p : points_->points) {
    const QPointF at = place(p.row, p.aboveScale ? points_->scaleTopMs : p.ms);
    // Shifted by the margin, so a point 3 pixels left of the area gets column 12, not a negative
    // index.
    const int x = static_cast<int>(at.x() - area_.left()) + kMarkSize;
    const int y = static_cast<int>(at.y() - area_.top()) + kMarkSize;
    if (x < 0 || y < 0 || x >= width || y >= height) continue;
    uint8_t& cell = stamped[static_cast<std::size_t>(y) * width + x];
    // 255 is kept for triangles; driver 0 gives 1, driver 253 gives 254, and driver 254 starts
    // again at 1.
    const uint8_t mark = p.aboveScale ? 255 : static_cast<uint8_t>(p.driverIndex % 254 + 1);
    // Only the last mark is remembered, so another driver's dot on the pixel is still drawn on
    // top.
    if (cell == mark) continue;
    cell = mark;
    if (p.aboveScale)
      painter->drawImage(at - triangleCorner, triangle_);
    else if (p.driverIndex >= 0 && p.driverIndex < static_cast<int>(dots_.size()))
      painter->drawImage(at - dotCorner, dots_[static_cast<std::size_t>(p.driverIndex)]);
  }
  // The bests over the dots, the run's best last.
  const QPointF ringCorner(ring_.width() / 2.0, ring_.height() / 2.0);
  const QPointF starCorner(star_.width() / 2.0, star_.height() / 2.0);
  // A lap that is also the run's best gets no ring, as the star takes its place.
  for (const auto& p : points_->points)
    if (p.driverBest && !p.runBest)
      painter->drawImage(place(p.row, p.aboveScale ? points_->scaleTopMs : p.ms) - ringCorner, ring_);
  // A pass of its own, so that no later ring can cover the star.
  for (const auto& p : points_->points)
    if (p.runBest)
      painter->drawImage(place(p.row, p.aboveScale ? points_->scaleTopMs : p.ms) - starCorner, star_);
  painter->restore();
}

}  // namespace corvalen
