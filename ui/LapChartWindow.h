#pragma once

#include <cstdint>

#include "core/LapChartBook.h"
#include "core/StintBook.h"
#include "ui/ToolWindow.h"

namespace corvalen {

class LapChart;
class LapChartKit;
class Messages;

// View > Lap Chart: the chart of the run's lap times, following the table live. A click on a lap
// selects its row in the lap list; File > "Save as PNG..." writes the chart as it is shown, off
// the window's thread and replaced whole. Without a chart from the kit the window says why.
class LapChartWindow : public ToolWindow {
  Q_OBJECT

 public:
  // Its key in "corvalen.ini".
  static inline const QString kName = QStringLiteral("LapChart");

  LapChartWindow(RunSession& session, QAction* item, Messages& messages, LapChartKit* kit,
                 QWidget* parent);

  // Null when the kit had no chart to give.
  LapChart* Chart() const { return chart_; }
  // Writes the chart as shown into `path`; the outcome arrives as Saved().
  void SavePng(const std::string& path);

 signals:
  // Said when a PNG has been written (ok) or could not be.
  void Saved(bool ok);

 protected:
  void FollowRun(bool opening) override;

 private:
  void ChooseAndSave();

  Messages& messages_;
  StintBook book_;
  LapChartBook points_;  // read lap by lap: a new lap reads its own row, not the table
  LapChart* chart_ = nullptr;
  uint64_t shownRevision_ = ~uint64_t{0};
};

}  // namespace corvalen
