/*
 * Builds the menu bar, the list's popup menu and the tool bar from one set of callbacks, so the
 * same command runs the same function wherever it is picked. The constructor builds all three at
 * once and keeps pointers to the actions that change later or are handed out. After that
 * ShowCaptions is the one method here that alters them, and it touches the run-control items of
 * both menus but not the tool bar.
 */
#include "ui/CommandMap.h"

#include <QAction>
#include <QMainWindow>
#include <QMenuBar>
#include <QToolBar>

#include "ui/WindowLook.h"

namespace corvalen {
namespace {

// The lambda holds its own copy of the function, so the Commands object may go away after
// construction. An empty function would throw std::bad_function_call when the item is picked, so
// each one must be set beforehand.
QAction* Add(QMenu* menu, const QString& caption, const std::function<void()>& run) {
  QAction* action = menu->addAction(caption);
  QObject::connect(action, &QAction::triggered, menu, [run] { run(); });
  return action;
}

// Listens to toggled, not triggered: the function also runs when code changes the item with
// setChecked, and does not run when the state stays the same.
QAction* AddToggle(QMenu* menu, const QString& caption, const std::function<void(bool)>& run) {
  QAction* action = menu->addAction(caption);
  action->setCheckable(true);
  QObject::connect(action, &QAction::toggled, menu, [run](bool on) { run(on); });
  return action;
}

}  // namespace

// Being a child of the window, the map is deleted along with it.
CommandMap::CommandMap(QMainWindow* window, QWidget* toolBarParent, const Commands& commands)
    : QObject(window) {
  BuildMenus(window, commands);
  BuildListMenu(window, commands);
  BuildToolBar(toolBarParent, commands);
}

void CommandMap::BuildMenus(QMainWindow* window, const Commands& c) {
  QMenu* file = window->menuBar()->addMenu(QStringLiteral("File(&F)"));
  Add(file, QStringLiteral("New(&N)"), c.newRun);
  // The object name lets findChild reach this action, whose pointer is not kept here.
  Add(file, QStringLiteral("Open Run(&O)..."), c.openRun)->setObjectName(QStringLiteral("openRun"));
  Add(file, QStringLiteral("Save(&S)"), c.save);
  Add(file, QStringLiteral("Export CSV(&E)..."), c.exportCsv);
  Add(file, QStringLiteral("Results Sheet (PDF)(&R)..."), c.resultsSheet)
      ->setObjectName(QStringLiteral("resultsSheet"));
  file->addSeparator();
  Add(file, QStringLiteral("Quit(&X)"), c.quit);

  QMenu* edit = window->menuBar()->addMenu(QStringLiteral("Edit(&E)"));
  Add(edit, QStringLiteral("Copy(&C)"), c.copy);
  Add(edit, QStringLiteral("Select All(&A)"), c.selectAll);
  edit->addSeparator();
  Add(edit, QStringLiteral("Insert Line(&I)"), c.insertLine);
  Add(edit, QStringLiteral("Delete Line(&D)"), c.deleteLines);
  edit->addSeparator();
  Add(edit, QStringLiteral("Propaties(&P)"), c.properties);

  QMenu* view = window->menuBar()->addMenu(QStringLiteral("View(&V)"));
  // A QMenu shows no tool tips on its items unless told to.
  view->setToolTipsVisible(true);
  driverSummary_ = AddToggle(view, QStringLiteral("Driver Summary(&D)"), c.driverSummary);
  driverSummary_->setObjectName(QStringLiteral("driverSummary"));
  stints_ = AddToggle(view, QStringLiteral("Stints(&T)"), c.stints);
  stints_->setObjectName(QStringLiteral("stints"));
  lapChart_ = AddToggle(view, QStringLiteral("Lap Chart(&C)"), c.lapChart);
  lapChart_->setObjectName(QStringLiteral("lapChart"));
  speakLapTimes_ = AddToggle(view, QStringLiteral("Speak Lap Times(&S)"), c.speakLapTimes);
  speakLapTimes_->setObjectName(QStringLiteral("speakLapTimes"));
  liveTiming_ = AddToggle(view, QStringLiteral("Live Timing(&L)"), c.liveTiming);
  liveTiming_->setObjectName(QStringLiteral("liveTiming"));

  QMenu* execute = window->menuBar()->addMenu(QStringLiteral("Execute(&X)"));
  // These three are kept because ShowCaptions changes them later; the popup menu has its own
  // three, which must change in step.
  startItem_ = Add(execute, QStringLiteral("Start(&L)"), c.start);
  stopItem_ = Add(execute, QStringLiteral("Stop(&E)"), c.stop);
  clearItem_ = Add(execute, QStringLiteral("Clear(&C)"), c.clear);

  QMenu* help = window->menuBar()->addMenu(QStringLiteral("Help(&H)"));
  Add(help, QStringLiteral("About(&A)"), c.about);
}

// The popup items are separate actions from those in the menu bar, with captions that carry no
// access key.
void CommandMap::BuildListMenu(QWidget* parent, const Commands& c) {
  listMenu_ = new QMenu(parent);
  startPopupItem_ = Add(listMenu_, QStringLiteral("Start"), c.start);
  stopPopupItem_ = Add(listMenu_, QStringLiteral("Stop"), c.stop);
  clearPopupItem_ = Add(listMenu_, QStringLiteral("Clear"), c.clear);
  listMenu_->addSeparator();
  Add(listMenu_, QStringLiteral("Copy"), c.copy);
  Add(listMenu_, QStringLiteral("Select All"), c.selectAll);
  listMenu_->addSeparator();
  Add(listMenu_, QStringLiteral("Insert Line"), c.insertLine);
  Add(listMenu_, QStringLiteral("Delete Line"), c.deleteLines);
}

void CommandMap::BuildToolBar(QWidget* parent, const Commands& c) {
  toolBar_ = new QToolBar(parent);
  // The bar is a plain child widget placed by hand, not docked through the window's addToolBar.
  toolBar_->setGeometry(0, 0, 514, 26);
  toolBar_->setIconSize(QSize(16, 16));
  // The icon name becomes a resource path, so "new" loads ":/icons/new.png". The hint serves as
  // both the action's text and its tool tip.
  auto add = [this](const char* icon, const QString& hint, const std::function<void()>& run) {
    QAction* action = toolBar_->addAction(
        PngIcon(QStringLiteral(":/icons/") + QLatin1String(icon) + QStringLiteral(".png")), hint);
    action->setToolTip(hint);
    connect(action, &QAction::triggered, this, [run] { run(); });
  };
  add("new", QStringLiteral("New"), c.newRun);
  add("save", QStringLiteral("Save"), c.save);  // it saves: its hint says so
  toolBar_->addSeparator();
  add("copy", QStringLiteral("Copy Data"), c.copy);
  toolBar_->addSeparator();
  add("insert", QStringLiteral("Insert Line"), c.insertLine);
  add("delete", QStringLiteral("Delete Line"), c.deleteLines);
  toolBar_->addSeparator();
  add("start", QStringLiteral("Start"), c.start);
  add("stop", QStringLiteral("Stop"), c.stop);
  add("clear", QStringLiteral("Clear"), c.clear);
  toolBar_->addSeparator();
  add("about", QStringLiteral("About"), c.about);
}

// Needs the actions made by the constructor. Start has no enabled flag and changes only its text,
// which differs between menu and popup; Stop and Clear change only their enabled state. Captions
// are read as Latin-1, so other characters would show wrongly.
void CommandMap::ShowCaptions(const RunCaptions& captions) {
  startItem_->setText(QLatin1String(captions.startItem));
  startPopupItem_->setText(QLatin1String(captions.startPopup));
  stopItem_->setEnabled(captions.stopEnabled);
  stopPopupItem_->setEnabled(captions.stopEnabled);
  clearItem_->setEnabled(captions.clearEnabled);
  clearPopupItem_->setEnabled(captions.clearEnabled);
}

}  // namespace corvalen
