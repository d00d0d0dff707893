#pragma once

#include <QStatusBar>
#include <QToolButton>

#include "session/RunSession.h"
#include "ui/ElidedLabel.h"

namespace corvalen {

// The main window's status line, below the LAP button where it never takes the keyboard or
// stands in the way of a press: the selected timing device's state, and a notice of what went
// wrong without a command asking, which stays until the operator dismisses it or a newer notice
// replaces it. Hidden while it has neither. Both are cut in the middle to the window's width
// (their tooltips hold the whole texts): the window keeps its size whatever a path's length.
class NoticeBar : public QStatusBar {
  Q_OBJECT

 public:
  // Follows the session's notices and its device's state.
  NoticeBar(QWidget* parent, RunSession& session);
  void Show(const QString& text);
  void ShowDevice(const QString& text);

 signals:
  void Dismissed();

 private:
  ElidedLabel* text_;
  QToolButton* dismiss_;
  ElidedLabel* device_;

  void ShowIfAnything();
};

}  // namespace corvalen
