#pragma once

#include <QObject>
#include <functional>

#include "core/Stopwatch.h"

class QAction;
class QMainWindow;
class QMenu;
class QToolBar;
class QWidget;

namespace corvalen {

// What each command of the menus, the tool bar and the list's popup menu runs.
struct Commands {
  std::function<void()> newRun, openRun, save, exportCsv, resultsSheet, quit;
  std::function<void()> copy, selectAll, insertLine, deleteLines, properties;
  std::function<void()> start, stop, clear, about;
  std::function<void(bool)> driverSummary, stints, lapChart, speakLapTimes, liveTiming;
};

// The window's command map: the menu bar, the tool bar and the list's popup menu. Tool bar
// buttons have actions of their own, so they stay enabled while the menu items are not.
class CommandMap : public QObject {
  Q_OBJECT

 public:
  CommandMap(QMainWindow* window, QWidget* toolBarParent, const Commands& commands);

  // Captions and enabled states of the run-control items, which follow the run's state alone.
  void ShowCaptions(const RunCaptions& captions);
  QToolBar* ToolBar() const { return toolBar_; }
  QMenu* ListMenu() const { return listMenu_; }
  QAction* DriverSummaryItem() const { return driverSummary_; }
  QAction* StintsItem() const { return stints_; }
  QAction* LapChartItem() const { return lapChart_; }
  QAction* SpeakItem() const { return speakLapTimes_; }
  QAction* LiveTimingItem() const { return liveTiming_; }

 private:
  void BuildMenus(QMainWindow* window, const Commands& commands);
  void BuildListMenu(QWidget* parent, const Commands& commands);
  void BuildToolBar(QWidget* parent, const Commands& commands);

  QToolBar* toolBar_ = nullptr;
  QMenu* listMenu_ = nullptr;     // the lap list's context menu
  QAction* startItem_ = nullptr;
  QAction* stopItem_ = nullptr;
  QAction* clearItem_ = nullptr;
  QAction* startPopupItem_ = nullptr;
  QAction* stopPopupItem_ = nullptr;
  QAction* clearPopupItem_ = nullptr;
  QAction* driverSummary_ = nullptr;
  QAction* stints_ = nullptr;
  QAction* lapChart_ = nullptr;
  QAction* speakLapTimes_ = nullptr;
  QAction* liveTiming_ = nullptr;
};

}  // namespace corvalen
