#pragma once

#include <QWidget>
#include <cstdint>
#include <vector>

#include "core/LapStats.h"

class QAction;
class QTableWidget;

namespace corvalen {

class RunSession;

// A window with one row per driver of the current run: driver, laps, best, average and last lap,
// and the gap of the driver's best to the run's best, fastest first. It is filled when it is
// shown and follows the session's table from then on. Ctrl+C copies its rows.
class DriverSummary : public QWidget {
  Q_OBJECT

 public:
  // Closing the summary unchecks its View menu item.
  DriverSummary(RunSession& session, QAction* item, QWidget* parent);

  // For a summary the racer left open at the last exit: it opens again once the session has
  // started, behind the window, which keeps the keys for LAP.
  void Restore();
  // View > Driver Summary. Opened by the racer, it comes to the front with the keys, so that
  // Ctrl+C copies it straight away.
  void ShowByRacer(bool shown);

  void Show(const std::vector<DriverFigures>& figures);
  // The rows as text: the cells TAB-separated, CR LF after each row, the header first.
  QString RowsText() const;
  QTableWidget* Table() const { return table_; }

 signals:
  void Closed();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Open();
  void Follow();

  RunSession& session_;
  QAction* item_;
  QTableWidget* table_;
  uint64_t shownRevision_ = ~uint64_t{0};
};

}  // namespace corvalen
