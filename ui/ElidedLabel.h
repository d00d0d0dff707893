#pragma once

#include <QLabel>

namespace corvalen {

// A one-line label that never asks for more width than it is given: a text too long for it is
// cut with "…" (in the middle by default, so that a path keeps its start and its end), and the
// tooltip holds the whole text.
class ElidedLabel : public QLabel {
  Q_OBJECT

 public:
  explicit ElidedLabel(QWidget* parent = nullptr, Qt::TextElideMode mode = Qt::ElideMiddle);

  void SetFullText(const QString& text);
  const QString& FullText() const { return full_; }

  QSize minimumSizeHint() const override;
  QSize sizeHint() const override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  void Refit();

  QString full_;
  Qt::TextElideMode mode_;
};

}  // namespace corvalen
