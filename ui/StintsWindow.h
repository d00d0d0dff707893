#pragma once

#include <QString>
#include <QStringList>
#include <cstdint>
#include <vector>

#include "core/StintBook.h"
#include "ui/ToolWindow.h"

class QTableWidget;

namespace corvalen {

// View > Stints: the run's stints (driver, first and last lap, laps, drive time, best, average,
// the pit lap and its time) and each driver's totals, with the driver's colour beside the name.
// A stint over the maximum is marked, and a driver under the minimum once the run has ended. It follows the table live;
// Ctrl+C copies both tables.
class StintsWindow : public ToolWindow {
  Q_OBJECT

 public:
  // Its key in "corvalen.ini".
  static inline const QString kName = QStringLiteral("StintTable");

  StintsWindow(RunSession& session, QAction* item, QWidget* parent);

  // The race's rules the marks are given by.
  void SetRules(const StintRules& rules);

  // Both tables as text: the cells TAB-separated, CR LF after each row, each table's header first,
  // an empty line between them.
  QString RowsText() const;
  QTableWidget* StintTable() const { return stints_; }
  QTableWidget* TotalsTable() const { return totals_; }

 protected:
  void FollowRun(bool opening) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Show();

  StintBook book_;
  QTableWidget* stints_;
  QTableWidget* totals_;
  uint64_t shownRevision_ = ~uint64_t{0};
  bool shownRunning_ = false;
};

}  // namespace corvalen
