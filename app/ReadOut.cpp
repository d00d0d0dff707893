#include "ReadOut.h"

#include <QPainter>

namespace corvalen {

void ReadOut::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(rect(), palette().color(QPalette::Window));
  painter.setPen(palette().color(QPalette::WindowText));
  painter.setFont(font());
  const int needed = painter.fontMetrics().horizontalAdvance(text());
  const int room = std::max(1, width() - 2);
  if (needed > room) {
    const double squeeze = static_cast<double>(room) / needed;
    painter.translate(width() / 2.0, 0);
    painter.scale(squeeze, 1.0);
    painter.translate(-width() / 2.0, 0);
  }
  painter.drawText(QRectF(0, 0, width(), height()), Qt::AlignCenter, text());
}

}  // namespace corvalen
