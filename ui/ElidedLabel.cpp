/*
 * Keeps the whole text in full_ and gives QLabel a copy cut to the present width, cut anew when
 * the text, size or font changes.
 */
#include "ui/ElidedLabel.h"

#include <QEvent>
#include <algorithm>

namespace corvalen {

ElidedLabel::ElidedLabel(QWidget* parent, Qt::TextElideMode mode) : QLabel(parent), mode_(mode) {
  setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  setTextFormat(Qt::PlainText);
  setWordWrap(false);
}

void ElidedLabel::SetFullText(const QString& text) {
  if (text == full_) return;
  full_ = text;
  setToolTip(text);
  Refit();
  updateGeometry();
}

// Any width will do: the text is cut to what it gets, so the window never widens for it.
QSize ElidedLabel::minimumSizeHint() const { return {0, QLabel::minimumSizeHint().height()}; }

QSize ElidedLabel::sizeHint() const {
  // Measured from the whole text: QLabel's own width would follow the cut text, and a label once
  // narrowed would never ask for its room back.
  return {fontMetrics().horizontalAdvance(full_) + 2 * margin() + 2 * frameWidth(),
          QLabel::sizeHint().height()};
}

void ElidedLabel::resizeEvent(QResizeEvent* event) {
  QLabel::resizeEvent(event);
  Refit();
}

void ElidedLabel::changeEvent(QEvent* event) {
  QLabel::changeEvent(event);
  if (event->type() == QEvent::FontChange) Refit();
}

void ElidedLabel::Refit() {
  // contentsRect() already leaves out the frame; a margin wider than the label would make this
  // negative, hence the floor of 0 below.
  const int room = contentsRect().width() - 2 * margin();
  setText(fontMetrics().elidedText(full_, mode_, std::max(room, 0)));
}

}  // namespace corvalen
