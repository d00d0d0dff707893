#pragma once

#include <QGroupBox>

namespace corvalen {

// A group box drawn as the window design draws one: the frame line runs through the middle of
// the title, which sits on it, so controls placed a few pixels below the top clear the line.
// (The toolkit's own group box puts the title above the frame, and the design's captions then
// straddle the line.)
class CaptionedGroupBox : public QGroupBox {
  Q_OBJECT

 public:
  using QGroupBox::QGroupBox;

 protected:
  void paintEvent(QPaintEvent* event) override;
};

}  // namespace corvalen
