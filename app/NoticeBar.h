#pragma once

#include <QLabel>
#include <QStatusBar>
#include <QToolButton>

namespace corvalen {

// The main window's notice line: what went wrong without a command asking, shown below the LAP
// button where it never takes the keyboard or stands in the way of a press. It stays until the
// operator dismisses it or a newer notice replaces it, and is hidden while there is none.
class NoticeBar : public QStatusBar {
  Q_OBJECT

 public:
  explicit NoticeBar(QWidget* parent);
  void Show(const QString& text);

 signals:
  void Dismissed();

 private:
  QLabel* text_;
  QToolButton* dismiss_;
};

}  // namespace corvalen
