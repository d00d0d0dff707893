/*
 * Paints the whole group box without calling the base class: the frame first, then the title over
 * it.
 */
#include "ui/CaptionedGroupBox.h"

#include <QPainter>

namespace corvalen {

void CaptionedGroupBox::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QFontMetrics metrics(font());
  const int line = metrics.height() / 2;
  // An etched frame: a shadow line and a light line beside it.
  const QRect frame = rect().adjusted(0, line, -1, -1);
  painter.setPen(palette().color(QPalette::Mid));
  // drawRect reaches one pixel past the rectangle's size, so these insets keep both lines inside
  // the widget.
  painter.drawRect(frame.adjusted(0, 0, -1, -1));
  painter.setPen(palette().color(QPalette::Light));
  painter.drawRect(frame.adjusted(1, 1, 0, 0));

  const QRect caption(8, 0, metrics.horizontalAdvance(title()) + 4, metrics.height());
  // Erases the frame line behind the title.
  painter.fillRect(caption, palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.drawText(caption, Qt::AlignCenter, title());
}

}  // namespace corvalen
