/*
 * Paints a one-line label that squeezes its text sideways when it is wider than the label, and
 * leaves the height as it is.
 */
#include "ui/ReadOut.h"

#include <QPainter>
#include <QPainterPath>

#include "ui/WindowLook.h"

namespace corvalen {

ReadOut* ReadOut::Make(QWidget* parent, const QString& text, int pixels, const QRect& place,
                       const QString& hint) {
  auto* label = new ReadOut(text, parent);
  label->setFont(WindowFont(pixels));
  label->setGeometry(place);
  label->setAlignment(Qt::AlignCenter);
  label->setAutoFillBackground(true);
  QPalette pal = label->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  label->setPalette(pal);
  label->setToolTip(hint);
  return label;
}

void ReadOut::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  const QFontMetricsF metrics(font());
  const qreal needed = metrics.horizontalAdvance(text());
  // One pixel stays free on each side; the floor of 1 keeps the scale below positive for a very
  // narrow label.
  const qreal room = std::max<qreal>(1, width() - 2);
  if (needed <= room) {
    painter.setPen(palette().color(QPalette::WindowText));
    painter.drawText(rect(), Qt::AlignCenter, text());
    return;
  }
  // Drawn as outlines, which follow the squeeze exactly.
  QPainterPath path;
  // The baseline lies one ascent down, so the path's top is at 0 and the line can be centred by
  // its full height.
  path.addText(0, metrics.ascent(), font(), text());
  painter.setRenderHint(QPainter::Antialiasing);
  painter.translate((width() - room) / 2.0, (height() - metrics.height()) / 2.0);
  // Scaled after the move, so the offset stays in plain pixels: width 102 and text 125 give room
  // 100, a start at x = 1 and a factor of 0.8.
  painter.scale(room / needed, 1.0);
  painter.fillPath(path, palette().color(QPalette::WindowText));
}

}  // namespace corvalen
