#include "core/LapChartBook.h"

#include <algorithm>

#include "core/LapStats.h"
#include "core/TimeText.h"

namespace corvalen {

const LapChartPoints& LapChartBook::Chart(const LapTable& table, const std::vector<Stint>& stints) {
  const int from = known_ ? table.FirstRowChangedSince(rowsRevision_) : 0;
  if (known_ && from >= table.Count() && rowsRevision_ == table.RowsRevision()) return chart_;
  ReadFrom(table, std::min(from, table.Count()));
  known_ = true;
  rowsRevision_ = table.RowsRevision();
  Publish(stints);
  return chart_;
}

// The laps before `from` are as they were read; those from it on are read again.
void LapChartBook::ReadFrom(const LapTable& table, int from) {
  if (from == 0) names_.clear();
  laps_.erase(std::lower_bound(laps_.begin(), laps_.end(), from,
                               [](const Read& lap, int row) { return lap.row < row; }),
              laps_.end());
  for (int row = from; row < table.Last(); ++row) {
    const LapRecord& r = table.Row(row);
    if (!CountsAsLap(r)) continue;
    auto name = std::find(names_.begin(), names_.end(), r.driver);
    if (name == names_.end()) name = names_.insert(names_.end(), r.driver);
    laps_.push_back({row, ParseDuration(r.lapTime), static_cast<int>(name - names_.begin())});
  }
}

// The drivers in the stints' order, as the whole chart has them; a name read from a row but in
// no stint comes after them, in the order first read.
void LapChartBook::Publish(const std::vector<Stint>& stints) {
  LapChartPoints chart;
  auto indexOf = [&chart](const std::string& driver) {
    const auto found = std::find(chart.drivers.begin(), chart.drivers.end(), driver);
    if (found != chart.drivers.end()) return static_cast<int>(found - chart.drivers.begin());
    chart.drivers.push_back(driver);
    return static_cast<int>(chart.drivers.size()) - 1;
  };
  for (const Stint& stint : stints)
    chart.bands.push_back({stint.firstRow, stint.lastRow, indexOf(stint.driver)});
  std::vector<int> driverOfName(names_.size(), -1);
  chart.points.reserve(laps_.size());
  for (const Read& lap : laps_) {
    int& driver = driverOfName[static_cast<std::size_t>(lap.name)];
    if (driver < 0) driver = indexOf(names_[static_cast<std::size_t>(lap.name)]);
    LapChartPoints::Point point;
    point.row = lap.row;
    point.ms = lap.ms;
    point.driverIndex = driver;
    chart.points.push_back(point);
  }
  chart.MarkAndMeasure();
  chart_ = std::move(chart);
}

}  // namespace corvalen
