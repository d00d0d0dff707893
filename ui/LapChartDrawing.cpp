/*
 * Draws the chart in layers, each covering the one before: frame, stint bands, scales, median
 * line, laps, then the marks of the best laps. Two scale functions, X for rows and Y for seconds,
 * turn values into places inside the plot, and every layer after the frame uses them. Margins,
 * dots and marks are sized in text line heights, so they grow with the font. The painter's state
 * is saved first and restored on both ways out.
 */
#include "ui/LapChartDrawing.h"

#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>

#include "ui/StintTableTexts.h"

namespace corvalen {
namespace {

// A step of the scale that gives about `wanted` marks over `span`: 1, 2 or 5 times a power of 10.
double NiceStep(double span, int wanted) {
  // For a span of 20.8 and 6 marks, raw is 3.47 and power 1, so 1 and 2 are too small and the step
  // is 5. The span must be above 0 for the logarithm.
  const double raw = span / std::max(1, wanted);
  const double power = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0, 10.0})
    if (raw <= m * power) return m * power;
  return 10 * power;
}

}  // namespace

void DrawLapChart(QPainter& painter, const QRectF& area, const LapChartPoints& points,
                  const QFont& font) {
  painter.save();
  painter.setFont(font);
  painter.setRenderHint(QPainter::Antialiasing);
  // Measured for the painter's own device, so that the line height fits its resolution.
  const QFontMetricsF metrics(font, painter.device());
  const double line = metrics.height();
  // The 2.2 lines below the plot hold the lap numbers (0.1 to 1.1) and the caption (1.1 to 2.1).
  const QRectF plot = area.adjusted(metrics.horizontalAdvance(QStringLiteral("0000.0")) + line,
                                    line * 0.5, -line * 0.5, -line * 2.2);
  painter.setPen(QPen(Qt::black, 0));
  painter.drawRect(plot);
  if (points.points.empty()) {
    painter.drawText(plot, Qt::AlignCenter, QStringLiteral("No laps"));
    painter.restore();
    return;
  }

  int32_t fastest = points.points.front().ms;
  for (const auto& p : points.points) fastest = std::min(fastest, p.ms);
  // Half a lap on either side gives the end laps' bands their full width and keeps the range from
  // being 0 when there is a single lap.
  const double xMin = points.firstRow - 0.5, xMax = points.lastRow + 0.5;
  // A fastest lap of 61.5 s gives 55.35, so the scale starts at 55. With its top at 75, yMax below
  // becomes 75.8; the minimum of 0.01 keeps some room when top and bottom meet.
  const double yMin = std::floor(fastest / 1000.0 * 0.9);
  const double top = points.scaleTopMs / 1000.0;
  const double yMax = top + std::max((top - yMin) * 0.04, 0.01);
  const auto X = [&](double row) {
    return plot.left() + (row - xMin) / (xMax - xMin) * plot.width();
  };
  // Painter coordinates grow downwards, so larger times are subtracted from the bottom.
  const auto Y = [&](double seconds) {
    return plot.bottom() - (seconds - yMin) / (yMax - yMin) * plot.height();
  };

  // The stints behind everything else.
  for (const auto& band : points.bands) {
    QColor colour = StintTableTexts::Colour(band.driverIndex);
    colour.setAlpha(38);
    painter.fillRect(QRectF(QPointF(X(band.firstRow - 0.5), plot.top()),
                            QPointF(X(band.lastRow + 0.5), plot.bottom())),
                     colour);
  }

  // The scales.
  const QPen grid(QColor(0xD0, 0xD0, 0xD0), 0);
  const double yStep = NiceStep(yMax - yMin, 6);
  // As many decimals as the step needs for its marks to differ.
  const int decimals = std::max(0, static_cast<int>(-std::floor(std::log10(yStep) + 1e-9)));
  for (double y = std::ceil(yMin / yStep) * yStep; y <= yMax; y += yStep) {
    painter.setPen(grid);
    painter.drawLine(QPointF(plot.left(), Y(y)), QPointF(plot.right(), Y(y)));
    painter.setPen(Qt::black);
    painter.drawText(QRectF(area.left(), Y(y) - line / 2, plot.left() - area.left() - line / 3, line),
                     Qt::AlignRight | Qt::AlignVCenter, QString::number(y, 'f', decimals));
  }
  // Five laps would give a step of 0.5, and the cast to int below would then write the same lap
  // number twice.
  const double xStep = std::max(1.0, NiceStep(xMax - xMin, 10));
  for (double x = std::ceil(std::max(xMin, 0.0) / xStep) * xStep; x <= xMax; x += xStep) {
    painter.drawText(QRectF(X(x) - line * 2, plot.bottom() + line * 0.1, line * 4, line),
                     Qt::AlignHCenter | Qt::AlignTop, QString::number(static_cast<int>(x)));
  }
  painter.drawText(QRectF(plot.left(), plot.bottom() + line * 1.1, plot.width(), line),
                   Qt::AlignHCenter | Qt::AlignTop, QStringLiteral("Lap (lap time in seconds)"));

  // The median.
  painter.setPen(QPen(QColor(0x60, 0x60, 0x60), line / 12, Qt::DashLine));
  painter.drawLine(QPointF(plot.left(), Y(points.medianMs / 1000.0)),
                   QPointF(plot.right(), Y(points.medianMs / 1000.0)));

  // The laps, then their marks over them.
  const double dot = std::clamp(plot.width() / std::max<std::size_t>(points.points.size(), 1) * 0.8,
                                line * 0.12, line * 0.35);
  for (const auto& p : points.points) {
    const QColor colour = StintTableTexts::Colour(p.driverIndex);
    const QPointF at(X(p.row), Y((p.aboveScale ? points.scaleTopMs : p.ms) / 1000.0));
    // A lap beyond the scale sits at its top as a red triangle pointing down, in place of a dot in
    // the driver's colour.
    if (p.aboveScale) {
      painter.setPen(QPen(QColor(0x80, 0, 0), 0));
      painter.setBrush(QColor(0xD0, 0x20, 0x20));
      const double s = line * 0.3;
      painter.drawPolygon(QPolygonF{at + QPointF(-s, -s), at + QPointF(s, -s), at + QPointF(0, s)});
    } else {
      painter.setPen(Qt::NoPen);
      painter.setBrush(colour);
      painter.drawEllipse(at, dot, dot);
    }
  }
  painter.setBrush(Qt::NoBrush);
  // A second pass, so that no later lap's dot covers a mark.
  for (const auto& p : points.points) {
    if (!p.driverBest && !p.runBest) continue;
    const QPointF at(X(p.row), Y((p.aboveScale ? points.scaleTopMs : p.ms) / 1000.0));
    painter.setPen(QPen(Qt::black, line / 14));
    // The run's best gets the star alone, even when it is also flagged as its driver's best.
    if (p.runBest) {
      painter.setBrush(QColor(0xFF, 0xC8, 0x00));
      QPolygonF star;
      // Ten corners 36 degrees apart, alternating between radius 0.5 and 0.2 of a line, starting
      // straight up; the minus on the sine allows for y growing downwards.
      for (int i = 0; i < 10; ++i) {
        const double angle = M_PI / 2 + i * M_PI / 5;
        const double radius = (i % 2 ? 0.2 : 0.5) * line;
        star << at + QPointF(radius * std::cos(angle), -radius * std::sin(angle));
      }
      painter.drawPolygon(star);
      // Without this the rings drawn after the star would be filled.
      painter.setBrush(Qt::NoBrush);
    } else {
      painter.drawEllipse(at, line * 0.3, line * 0.3);
    }
  }
  painter.restore();
}

}  // namespace corvalen
