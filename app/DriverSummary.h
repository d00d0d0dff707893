#pragma once

#include <QWidget>
#include <vector>

#include "engine/LapStats.h"

class QTableWidget;

namespace corvalen {

// A window with one row per driver of the current run: driver, laps, best, average and last lap,
// and the gap of the driver's best to the run's best, fastest first. It shows what it is given;
// the main window gives it the figures whenever the lap table changes. Ctrl+C copies its rows.
class DriverSummary : public QWidget {
  Q_OBJECT

 public:
  explicit DriverSummary(QWidget* parent = nullptr);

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
  QTableWidget* table_;
};

}  // namespace corvalen
