#pragma once

#include <QFont>
#include <QRectF>

#include "core/LapChartPoints.h"

class QPainter;

namespace corvalen {

// The lap chart drawn with a painter alone, for a page: the same points, colours and marks as the
// window's chart (which is a widget, bound to the window's thread), so that it can be drawn on
// any thread.
void DrawLapChart(QPainter& painter, const QRectF& area, const LapChartPoints& points,
                  const QFont& font);

}  // namespace corvalen
