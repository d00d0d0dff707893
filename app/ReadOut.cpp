/*
 * Paints a label's text centred when it fits, and otherwise squeezes it sideways to the label's
 * width at full height.
 */
#include "app/ReadOut.h"

#include <QPainter>
#include <QPainterPath>

namespace corvalen {

void ReadOut::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const QFontMetricsF metrics(font());
  const qreal needed = metrics.horizontalAdvance(text());
  // The floor of 1 keeps the scale positive on a very narrow label.
  const qreal room = std::max<qreal>(1, width() - 2);
  if (needed <= room) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
    return;
  }
  // Drawn as outlines, which follow the squeeze exactly.
  QPainterPath path;
  path.addText(0, metrics.ascent(), font(), text());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((width() - room) / 2.0, (height() - metrics.height()) / 2.0);
  // A 241 wide label squeezes 300 wide text by 239 / 300.
  painter.scale(room / needed, 1.0);
  painter.fillPath(path, palette().color(QPalette::WindowText));
}

}  // namespace corvalen
