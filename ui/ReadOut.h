#pragma once

#include <QLabel>

namespace corvalen {

// A large time read-out: black on white, centred. The design sizes were made for a narrower face
// than the ones installed here, so a text that would not fit is drawn condensed rather than cut.
class ReadOut : public QLabel {
  Q_OBJECT

 public:
  using QLabel::QLabel;
  // One at its design place, with its character height in pixels and its tooltip.
  static ReadOut* Make(QWidget* parent, const QString& text, int pixels, const QRect& place,
                       const QString& hint);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvalen
