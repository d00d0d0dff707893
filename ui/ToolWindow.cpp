/*
 * Opens, hides and places a tool window, keeping its shown state and geometry in the settings
 * under its name. RestoreIfKept() and ShowByRacer() both go through Open(), which fills the window
 * with FollowRun(true) before showing it. Later session changes refresh it only while it is
 * visible.
 */
#include "ui/ToolWindow.h"

#include <QAction>
#include <QKeyEvent>
#include <QSignalBlocker>

#include "session/RunSession.h"
#include "ui/WindowLook.h"

namespace corvalen {

ToolWindow::ToolWindow(RunSession& session, QAction* item, QString name, QWidget* parent)
    : QMainWindow(parent, Qt::Window), session_(session), item_(item), name_(std::move(name)) {
  setFont(WindowFont(12));
  connect(&session_, &RunSession::Changed, this, [this] {
    if (isVisible()) FollowRun(false);
  });
  connect(this, &ToolWindow::Closed, item_, [this] { item_->setChecked(false); });
}

void ToolWindow::RestoreIfKept() {
  if (!ToolWindowPlace::Load(session_.CurrentSettings().ProgramFolder, name_).shown) return;
  {
    // Blocked so that checking the item runs no handler connected to it; Open() below shows the
    // window.
    const QSignalBlocker quiet(item_);
    item_->setChecked(true);
  }
  Open();
}

void ToolWindow::ShowByRacer(bool shown) {
  if (shown) {
    Open();
    raise();
    activateWindow();
  } else if (isVisible()) {
    // Must come before hide(): Keep() reads the geometry only while the window is visible.
    Keep(false);
    hide();
    return;
  }
  Keep(shown);
}

void ToolWindow::Open() {
  FollowRun(true);
  // Where the racer last put it while that is on a screen still attached; else over the main
  // window.
  const QRect kept = ToolWindowPlace::Load(session_.CurrentSettings().ProgramFolder, name_).place;
  if (kept.isValid() && IsOnAScreen(kept))
    setGeometry(kept);
  else if (!isVisible())
    PlaceOver(this, parentWidget() ? parentWidget()->window() : nullptr);
  show();
}

// The choice is written once the start-up has read the file, as the driver summary's is.
void ToolWindow::Keep(bool shown) {
  if (!session_.StartedUp()) return;
  ToolWindowPlace next{shown, isVisible() ? geometry() : QRect()};
  const ToolWindowPlace before = ToolWindowPlace::Load(session_.CurrentSettings().ProgramFolder, name_);
  // A hidden window gives a null rectangle, so the place stored earlier is carried over.
  if (!next.place.isValid()) next.place = before.place;
  if (next == before) return;
  next.Save(session_.CurrentSettings().ProgramFolder, name_);
}

void ToolWindow::keyPressEvent(QKeyEvent* event) {
  if (IsCloseKey(event)) {
    close();
    return;
  }
  QMainWindow::keyPressEvent(event);
}

void ToolWindow::closeEvent(QCloseEvent* event) {
  // Qt hides the window only after this handler returns, so slots on Closed still find it visible.
  QMainWindow::closeEvent(event);
  emit Closed();
}

}  // namespace corvalen
