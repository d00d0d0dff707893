#pragma once

#include <QMainWindow>

#include "session/ToolWindowPlace.h"

class QAction;

namespace corvalen {

class RunSession;

// A window of the run beside the main window (the stint table, the lap chart), opened and closed
// by its View menu item, kept open and placed across starts under `name` in "corvalen.ini". It
// shows the run only while it is on the screen: FollowRun() is called when it opens and at every
// change of the session while it is shown.
class ToolWindow : public QMainWindow {
  Q_OBJECT

 public:
  // Closing the window unchecks `item`.
  ToolWindow(RunSession& session, QAction* item, QString name, QWidget* parent);

  // For a window the racer left open at the last exit: it opens again once the session has
  // started, behind the main window, which keeps the keys for LAP.
  void RestoreIfKept();
  // The View menu item. Opened by the racer, the window comes to the front with the keys.
  void ShowByRacer(bool shown);

 signals:
  void Closed();

 protected:
  RunSession& session_;

  // Shows the run as it is now; `opening` when the window is just being opened.
  virtual void FollowRun(bool opening) = 0;
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open();
  void Keep(bool shown);

  QAction* item_;
  QString name_;
};

}  // namespace corvalen
