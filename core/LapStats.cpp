/*
 * Works out each driver's figures and the best laps from the rows of a lap table. A row is first
 * tested by its kind and lap time; the rows that pass are gathered by driver in one pass, and the
 * best-lap marks are then picked from those figures alone. Nothing is kept between calls, so a
 * result describes the table as it stood.
 */
#include "core/LapStats.h"

#include <algorithm>
#include <map>

#include "core/TimeText.h"

namespace corvalen {

int32_t LapMs(const LapTable& table, int row) {
  const int32_t ms = ParseDuration(table.Row(row).lapTime);
  return ms < 0 ? -1 : ms;
}

bool CountsAsLap(const LapRecord& row) {
  return row.made == RowKind::Lap && ParseDuration(row.lapTime) > 0;
}

bool CountsAsLap(const LapTable& table, int row) {
  return row >= 0 && row < table.Count() && CountsAsLap(table.Row(row));
}

int CountLapsIn(const std::vector<LapRecord>& rows) {
  return static_cast<int>(
      std::count_if(rows.begin(), rows.end(), [](const LapRecord& r) { return CountsAsLap(r); }));
}

std::vector<DriverFigures> SummarizeDrivers(const LapTable& table) {
  std::map<std::string, DriverFigures> byDriver;
  std::map<std::string, int64_t> totals;
  int32_t runBest = -1;
  // The last row is left out, as it is the one the next capture finishes.
  for (int r = 0; r < table.Last(); ++r) {
    if (!CountsAsLap(table, r)) continue;
    const int32_t ms = LapMs(table, r);
    const std::string& driver = table.Row(r).driver;
    DriverFigures& f = byDriver[driver];
    f.driver = driver;
    if (f.laps == 0 || ms < f.best) {
      f.best = ms;
      f.bestRow = r;
    }
    ++f.laps;
    f.last = ms;
    totals[driver] += ms;
    if (runBest < 0 || ms < runBest) runBest = ms;
  }
  std::vector<DriverFigures> out;
  for (auto& [driver, f] : byDriver) {
    // Half the count is added to round to nearest: 1000 and 1001 ms give (2001 + 1) / 2 = 1001. A
    // driver is entered only with a counted lap, so the divisor is at least 1.
    f.average = static_cast<int32_t>((totals[driver] + f.laps / 2) / f.laps);
    f.gap = f.best - runBest;
    out.push_back(f);
  }
  // The map yields drivers in name order, and a stable sort keeps that order between equal bests.
  std::stable_sort(out.begin(), out.end(),
                   [](const DriverFigures& a, const DriverFigures& b) { return a.best < b.best; });
  return out;
}

bool BestLaps::IsDriverBest(int row) const {
  return std::binary_search(perDriver.begin(), perDriver.end(), row);
}

BestLaps FindBestLaps(const LapTable& table) { return FindBestLaps(SummarizeDrivers(table)); }

BestLaps FindBestLaps(const std::vector<DriverFigures>& figures) {
  BestLaps bests;
  int32_t overallMs = -1;
  for (const DriverFigures& f : figures) {
    bests.perDriver.push_back(f.bestRow);
    const int32_t ms = f.best;
    // Figures may come sorted by time and name, so between equal times the earlier row must be
    // chosen here.
    if (overallMs < 0 || ms < overallMs || (ms == overallMs && f.bestRow < bests.overall)) {
      overallMs = ms;
      bests.overall = f.bestRow;
    }
  }
  // IsDriverBest does a binary search, which needs ascending rows.
  std::sort(bests.perDriver.begin(), bests.perDriver.end());
  return bests;
}

}  // namespace corvalen
