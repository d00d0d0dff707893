#include "ui/LapChartView.h"

#include <QChart>
#include <QLineSeries>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>
#include <QValueAxis>
#include <algorithm>
#include <cmath>

#include "core/TimeText.h"
#include "text/LocalText.h"
#include "ui/LapDotsItem.h"
#include "ui/StintTableTexts.h"

namespace corvalen {
namespace {

// How far from a lap's dot the pointer may be to name it.
constexpr int kReachPixels = 6;

// A step of 1, 2 or 5 times a power of 10, at least `least`, that gives about `wanted` marks
// over `span`.
double NiceStep(double span, int wanted, double least) {
  const double raw = std::max(least, span / wanted);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

// An axis lays out its marks at each change: a wider range under the old, finer step (or a finer
// step over the old, wider range) would make thousands of them on the way. The step goes first
// when it grows, the range first when the step shrinks.
void SetScale(QValueAxis* axis, double min, double max, double step) {
  if (step >= axis->tickInterval()) {
    axis->setTickInterval(step);
    axis->setRange(min, max);
  } else {
    axis->setRange(min, max);
    axis->setTickInterval(step);
  }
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
  xAxis_->setLabelFormat(QStringLiteral("%.0f"));
  xAxis_->setTickType(QValueAxis::TicksDynamic);
  xAxis_->setTickAnchor(0);
  xAxis_->setTitleText(QStringLiteral("Lap"));
  yAxis_ = new QValueAxis;
  yAxis_->setLabelFormat(QStringLiteral("%.1f"));
  yAxis_->setTickType(QValueAxis::TicksDynamic);
  yAxis_->setTickAnchor(0);
  yAxis_->setTitleText(QStringLiteral("Lap time (s)"));
  c->addAxis(xAxis_, Qt::AlignBottom);
  c->addAxis(yAxis_, Qt::AlignLeft);

  median_ = new QLineSeries;
  median_->setPen(QPen(QColor(0x60, 0x60, 0x60), 1.5, Qt::DashLine));
  c->addSeries(median_);
  median_->attachAxis(xAxis_);
  median_->attachAxis(yAxis_);
  laps_ = new LapDotsItem(c, median_);
  Show(LapChartPoints{});
}

void LapChartView::Show(LapChartPoints points) {
  points_ = std::move(points);
  pointOfRow_.assign(static_cast<std::size_t>(std::max(points_.lastRow + 1, 0)), -1);
  int32_t fastest = 0;
  for (int i = 0; i < static_cast<int>(points_.points.size()); ++i) {
    const LapChartPoints::Point& p = points_.points[static_cast<std::size_t>(i)];
    if (p.row >= 0 && p.row < static_cast<int>(pointOfRow_.size()))
      pointOfRow_[static_cast<std::size_t>(p.row)] = i;
    if (fastest == 0 || p.ms < fastest) fastest = p.ms;
  }

  const bool any = !points_.points.empty();
  // The range reaches half a lap beyond the first and last laps; the marks stay on whole laps.
  const double first = any ? points_.firstRow - 0.5 : 0, last = any ? points_.lastRow + 0.5 : 10;
  SetScale(xAxis_, first, last, NiceStep(last - first, 8, 1.0));
  const double top = points_.scaleTopMs > 0 ? points_.scaleTopMs / 1000.0 : 120.0;
  const double bottom = any ? std::floor(fastest / 1000.0 * 0.9) : 0.0;
  // A little room above the scale's top for the marks of the laps that sit on it.
  const double ceiling = top + std::max((top - bottom) * 0.04, 0.01);
  SetScale(yAxis_, bottom, ceiling, NiceStep(ceiling - bottom, 6, 0.1));

  QList<QPointF> median;
  if (any && points_.medianMs > 0)
    median << QPointF(points_.firstRow - 0.5, points_.medianMs / 1000.0)
           << QPointF(points_.lastRow + 0.5, points_.medianMs / 1000.0);
  if (median != medianPoints_) {
    medianPoints_ = median;
    median_->replace(medianPoints_);
  }
  laps_->Show(&points_);
  // The bands behind the chart move with the new scale.
  resetCachedContent();
  viewport()->update();
}

// The stints as one strip a pixel high, stretched over the plot area: one drawing call however
// many stints a long run has (a call per stint costs a full table a frame), each pixel column in
// the colour of the stint it shows, its first column a shade darker while stints are wide enough
// to tell apart.
void LapChartView::drawBackground(QPainter* painter, const QRectF& rect) {
  QChartView::drawBackground(painter, rect);
  if (points_.bands.empty()) return;
  const QRectF area = chart()->mapRectToScene(chart()->plotArea());
  const int width = static_cast<int>(std::ceil(area.width()));
  if (width <= 0) return;
  // The scene's coordinates: the chart's plus where the chart sits.
  const double origin =
      chart()->mapToScene(chart()->mapToPosition(QPointF(0, 0), median_)).x() - area.left();
  const double perRow =
      chart()->mapToScene(chart()->mapToPosition(QPointF(1, 0), median_)).x() - area.left() -
      origin;
  QImage strip(width, 1, QImage::Format_ARGB32_Premultiplied);
  strip.fill(Qt::transparent);
  auto* pixels = reinterpret_cast<QRgb*>(strip.bits());
  for (const LapChartPoints::Band& band : points_.bands) {
    const int left = std::max(0, static_cast<int>(std::floor(origin + (band.firstRow - 0.5) * perRow)));
    const int right =
        std::min(width - 1, static_cast<int>(std::floor(origin + (band.lastRow + 0.5) * perRow)));
    if (right < left) continue;
    QColor colour = StintTableTexts::Colour(band.driverIndex);
    colour.setAlpha(38);
    const QRgb fill = qPremultiply(colour.rgba());
    for (int x = left; x <= right; ++x) pixels[x] = fill;
    if (right - left >= 4) {
      colour.setAlpha(110);
      pixels[left] = qPremultiply(colour.rgba());
    }
  }
  painter->save();
  painter->setClipRect(area.intersected(rect));
  painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
  painter->drawImage(QRectF(area.left(), area.top(), width, area.height()), strip);
  painter->restore();
}

QPoint LapChartView::PlaceOf(int pointIndex) const {
  const QPointF inChart = laps_->PlaceOf(points_.points[static_cast<std::size_t>(pointIndex)]);
  return mapFromScene(chart()->mapToScene(inChart));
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

void LapChartView::OnRowClicked(std::function<void(int row)> clicked) {
  connect(this, &LapChartView::RowClicked, this, std::move(clicked));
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
