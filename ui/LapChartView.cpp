#include "ui/LapChartView.h"

#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QScatterSeries>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>
#include <functional>

#include "core/TimeText.h"
#include "text/LocalText.h"
#include "ui/StintTableTexts.h"

namespace corvalen {
namespace {

constexpr qreal kDotSize = 7;
constexpr qreal kMarkSize = 15;
// How far from a lap's dot the pointer may be to name it.
constexpr int kReachPixels = 6;

// A marker drawn once as an image: every point of the series stamps it, with no item per point.
QImage Marker(qreal size, const std::function<void(QPainter&, const QRectF&)>& draw) {
  QImage image(static_cast<int>(size), static_cast<int>(size), QImage::Format_ARGB32_Premultiplied);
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

QImage Star() {
  return Marker(kMarkSize, [](QPainter& p, const QRectF& r) {
    QPolygonF star;
    for (int i = 0; i < 10; ++i) {
      const double angle = M_PI / 2 + i * M_PI / 5;
      const double radius = (i % 2 ? 0.4 : 1.0) * r.width() / 2;
      star << r.center() - QPointF(-radius * std::cos(angle), radius * std::sin(angle));
    }
    p.setPen(QPen(Qt::black, 1));
    p.setBrush(QColor(0xFF, 0xC8, 0x00));
    p.drawPolygon(star);
  });
}

QImage Ring() {
  return Marker(kMarkSize - 2, [](QPainter& p, const QRectF& r) {
    p.setPen(QPen(Qt::black, 1.6));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(r.adjusted(1, 1, -1, -1));
  });
}

QImage Triangle() {
  return Marker(kMarkSize - 4, [](QPainter& p, const QRectF& r) {
    p.setPen(QPen(QColor(0x80, 0, 0), 1));
    p.setBrush(QColor(0xD0, 0x20, 0x20));
    p.drawPolygon(QPolygonF{QPointF(r.left(), r.top()), QPointF(r.right(), r.top()),
                            QPointF(r.center().x(), r.bottom())});
  });
}

QScatterSeries* MarkSeries(const QImage& image, qreal size) {
  auto* series = new QScatterSeries;
  series->setMarkerSize(size);
  series->setLightMarker(image);
  return series;
}

}  // namespace

LapChartView::LapChartView(QWidget* parent) : QChartView(new QChart, parent) {
  QChart* c = chart();
  c->legend()->hide();
  // The bands are painted behind the chart, so the chart's own backgrounds stay clear.
  c->setBackgroundVisible(false);
  c->setPlotAreaBackgroundVisible(false);
  c->setMargins(QMargins(4, 4, 8, 4));
  setBackgroundBrush(Qt::white);
  setRenderHint(QPainter::Antialiasing, false);
  setMouseTracking(true);

  xAxis_ = new QValueAxis;
  xAxis_->setLabelFormat(QStringLiteral("%d"));
  xAxis_->setTitleText(QStringLiteral("Lap"));
  yAxis_ = new QValueAxis;
  yAxis_->setLabelFormat(QStringLiteral("%.1f"));
  yAxis_->setTitleText(QStringLiteral("Lap time (s)"));
  c->addAxis(xAxis_, Qt::AlignBottom);
  c->addAxis(yAxis_, Qt::AlignLeft);

  median_ = new QLineSeries;
  median_->setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5, Qt::DashLine));
  driverBests_ = MarkSeries(Ring(), kMarkSize - 2);
  runBest_ = MarkSeries(Star(), kMarkSize);
  aboveScale_ = MarkSeries(Triangle(), kMarkSize - 4);
  for (QXYSeries* series : std::initializer_list<QXYSeries*>{median_, aboveScale_}) {
    c->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
  }
  for (QXYSeries* series : std::initializer_list<QXYSeries*>{driverBests_, runBest_}) {
    c->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
  }
  Show(LapChartPoints{});
}

QScatterSeries* LapChartView::DriverSeries(int index) {
  while (static_cast<int>(driverSeries_.size()) <= index) {
    const int i = static_cast<int>(driverSeries_.size());
    auto* series = MarkSeries(Dot(StintTableTexts::Colour(i)), kDotSize);
    series->setColor(StintTableTexts::Colour(i));
    chart()->addSeries(series);
    series->attachAxis(xAxis_);
    series->attachAxis(yAxis_);
    driverSeries_.push_back(series);
    driverPoints_.emplace_back();
    // The chart draws its series in the order they were added: the marks go on top again.
    for (QXYSeries* mark : std::initializer_list<QXYSeries*>{driverBests_, runBest_}) {
      chart()->removeSeries(mark);
      chart()->addSeries(mark);
      mark->attachAxis(xAxis_);
      mark->attachAxis(yAxis_);
    }
  }
  return driverSeries_[static_cast<std::size_t>(index)];
}

double LapChartView::ShownY(const LapChartPoints::Point& p) const {
  const int32_t ms = p.aboveScale ? points_.scaleTopMs : p.ms;
  return ms / 1000.0;
}

void LapChartView::Replace(QXYSeries* series, QList<QPointF>& kept, QList<QPointF> next) {
  if (next == kept) return;
  kept = std::move(next);
  series->replace(kept);
}

void LapChartView::Show(const LapChartPoints& points) {
  points_ = points;
  pointOfRow_.assign(static_cast<std::size_t>(std::max(points_.lastRow + 1, 0)), -1);

  std::vector<QList<QPointF>> byDriver(points_.drivers.size());
  QList<QPointF> runBest, driverBests, above;
  int32_t fastest = 0;
  for (int i = 0; i < static_cast<int>(points_.points.size()); ++i) {
    const LapChartPoints::Point& p = points_.points[static_cast<std::size_t>(i)];
    if (p.row >= 0 && p.row < static_cast<int>(pointOfRow_.size()))
      pointOfRow_[static_cast<std::size_t>(p.row)] = i;
    const QPointF at(p.row, ShownY(p));
    if (p.aboveScale)
      above << at;
    else if (p.driverIndex >= 0 && p.driverIndex < static_cast<int>(byDriver.size()))
      byDriver[static_cast<std::size_t>(p.driverIndex)] << at;
    if (p.runBest) runBest << at;
    if (p.driverBest) driverBests << at;
    if (fastest == 0 || p.ms < fastest) fastest = p.ms;
  }

  // The axes first: a series replaced afterwards is laid out once, on the new scale.
  const bool any = !points_.points.empty();
  xAxis_->setRange(any ? points_.firstRow - 0.5 : 0, any ? points_.lastRow + 0.5 : 10);
  const double top = points_.scaleTopMs > 0 ? points_.scaleTopMs / 1000.0 : 120.0;
  const double bottom = any ? std::floor(fastest / 1000.0 * 0.9) : 0.0;
  yAxis_->setRange(bottom, std::max(top * 1.03, bottom + 1));

  for (std::size_t d = 0; d < byDriver.size(); ++d) DriverSeries(static_cast<int>(d));
  for (std::size_t d = 0; d < driverSeries_.size(); ++d)
    Replace(driverSeries_[d], driverPoints_[d], d < byDriver.size() ? byDriver[d] : QList<QPointF>());
  Replace(aboveScale_, aboveScalePoints_, above);
  Replace(driverBests_, driverBestPoints_, driverBests);
  Replace(runBest_, runBestPoints_, runBest);
  QList<QPointF> median;
  if (any && points_.medianMs > 0)
    median << QPointF(points_.firstRow - 0.5, points_.medianMs / 1000.0)
           << QPointF(points_.lastRow + 0.5, points_.medianMs / 1000.0);
  Replace(median_, medianPoints_, median);
  // The bands behind the chart move with the new scale.
  resetCachedContent();
  viewport()->update();
}

void LapChartView::drawBackground(QPainter* painter, const QRectF& rect) {
  QChartView::drawBackground(painter, rect);
  if (points_.bands.empty() || driverSeries_.empty()) return;
  const QRectF area = chart()->plotArea();
  QXYSeries* any = median_;
  painter->save();
  painter->setClipRect(area.intersected(rect));
  for (const LapChartPoints::Band& band : points_.bands) {
    const double left = chart()->mapToPosition(QPointF(band.firstRow - 0.5, 0), any).x();
    const double right = chart()->mapToPosition(QPointF(band.lastRow + 0.5, 0), any).x();
    if (right < rect.left() || left > rect.right()) continue;
    QColor colour = StintTableTexts::Colour(band.driverIndex);
    colour.setAlpha(38);
    painter->fillRect(QRectF(left, area.top(), right - left, area.height()), colour);
    colour.setAlpha(110);
    painter->setPen(QPen(colour, 1));
    painter->drawLine(QPointF(left, area.top()), QPointF(left, area.bottom()));
  }
  painter->restore();
}

QPoint LapChartView::PlaceOf(int pointIndex) const {
  const LapChartPoints::Point& p = points_.points[static_cast<std::size_t>(pointIndex)];
  const QPointF scene = chart()->mapToPosition(QPointF(p.row, ShownY(p)), median_);
  return mapFromScene(chart()->mapToScene(scene));
}

int LapChartView::PointNear(const QPoint& at) const {
  if (points_.points.empty()) return -1;
  const QPointF scene = mapToScene(at);
  const QPointF value = chart()->mapToValue(chart()->mapFromScene(scene), median_);
  // The rows within reach: as many as the scale puts in a few pixels on either side.
  const double rowsPerPixel =
      (xAxis_->max() - xAxis_->min()) / std::max(1.0, chart()->plotArea().width());
  const int spread = static_cast<int>(std::ceil(kReachPixels * rowsPerPixel)) + 1;
  const int centre = static_cast<int>(std::lround(value.x()));
  int nearest = -1;
  int nearestDistance = kReachPixels * kReachPixels + 1;
  for (int row = std::max(0, centre - spread);
       row <= std::min(centre + spread, static_cast<int>(pointOfRow_.size()) - 1); ++row) {
    const int index = pointOfRow_[static_cast<std::size_t>(row)];
    if (index < 0) continue;
    const QPoint d = PlaceOf(index) - at;
    const int distance = d.x() * d.x() + d.y() * d.y();
    if (distance < nearestDistance) {
      nearest = index;
      nearestDistance = distance;
    }
  }
  return nearest;
}

QString LapChartView::PointText(int pointIndex) const {
  const LapChartPoints::Point& p = points_.points[static_cast<std::size_t>(pointIndex)];
  const std::string& driver =
      p.driverIndex >= 0 && p.driverIndex < static_cast<int>(points_.drivers.size())
          ? points_.drivers[static_cast<std::size_t>(p.driverIndex)]
          : std::string();
  QString text = QStringLiteral("Lap %1  %2  %3")
                     .arg(p.row)
                     .arg(StintTableTexts::DriverName(driver), Local(FormatDuration(p.ms)));
  if (p.runBest)
    text += QStringLiteral("  (best of the run)");
  else if (p.driverBest)
    text += QStringLiteral("  (driver's best)");
  return text;
}

void LapChartView::mouseMoveEvent(QMouseEvent* event) {
  const int index = PointNear(event->position().toPoint());
  if (index >= 0)
    QToolTip::showText(event->globalPosition().toPoint(), PointText(index), this);
  else
    QToolTip::hideText();
  QChartView::mouseMoveEvent(event);
}

void LapChartView::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    const int index = PointNear(event->position().toPoint());
    if (index >= 0) emit RowClicked(points_.points[static_cast<std::size_t>(index)].row);
  }
  QChartView::mousePressEvent(event);
}

}  // namespace corvalen
