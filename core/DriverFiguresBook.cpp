/*
 * Keeps per-driver lap figures in step with the lap table without recounting it whole. Rows
 * changed since the last call are dropped from the end of rows_, totals that lost their best or
 * latest lap are rebuilt from what stays, and the table's rows are then added again. The sorted
 * result is kept and returned as it is while the table's revision stands still.
 */
#include "core/DriverFiguresBook.h"

#include <algorithm>
#include <set>

#include "core/TimeText.h"

namespace corvalen {

const std::vector<DriverFigures>& DriverFiguresBook::Figures(const LapTable& table) {
  if (known_ && table.RowsRevision() == rowsRevision_) return figures_;
  // Rows from `from` on are counted afresh; the current lap (the last row) never counts.
  const int counted = std::max(table.Last(), 0);
  int from = known_ ? table.FirstRowChangedSince(rowsRevision_) : 0;
  // Bounded by both sizes: with 10 rows held and 7 now counted, from is at most 7, so at least
  // three rows are dropped.
  from = std::min({from, counted, static_cast<int>(rows_.size())});

  // A driver whose best or latest lap goes is counted again from the rows that stay.
  std::set<std::string> recount;
  while (static_cast<int>(rows_.size()) > from) {
    const CountedRow& gone = rows_.back();
    const int row = static_cast<int>(rows_.size()) - 1;
    if (gone.ms >= 0) {
      Totals& t = drivers_[gone.driver];
      // Looked up before DropLastRow, which may erase these totals.
      if (t.bestRow == row || t.lastRow == row) recount.insert(gone.driver);
    }
    DropLastRow();
  }
  for (const std::string& driver : recount) Recount(driver);
  for (int row = from; row < counted; ++row) Add(table.Row(row));

  known_ = true;
  rowsRevision_ = table.RowsRevision();
  Publish();
  return figures_;
}

void DriverFiguresBook::Add(const LapRecord& row) {
  const int at = static_cast<int>(rows_.size());
  // A row that doesn't count is still stored, with -1, so that an index in rows_ stays the table's
  // row number.
  const int32_t ms = CountsAsLap(row) ? ParseDuration(row.lapTime) : -1;
  rows_.push_back({row.driver, ms});
  if (ms < 0) return;
  Totals& t = drivers_[row.driver];
  // Strictly less, so of two equal laps the earlier row stays the best.
  if (t.laps == 0 || ms < t.best) {
    t.best = ms;
    t.bestRow = at;
  }
  ++t.laps;
  t.sum += ms;
  t.last = ms;
  t.lastRow = at;
}

void DriverFiguresBook::DropLastRow() {
  const CountedRow gone = std::move(rows_.back());
  rows_.pop_back();
  if (gone.ms < 0) return;
  const auto t = drivers_.find(gone.driver);
  t->second.sum -= gone.ms;
  if (--t->second.laps == 0) drivers_.erase(t);
}

void DriverFiguresBook::Recount(const std::string& driver) {
  const auto found = drivers_.find(driver);
  if (found == drivers_.end()) return;  // none of its laps stays
  Totals t;
  for (int row = 0; row < static_cast<int>(rows_.size()); ++row) {
    const CountedRow& r = rows_[static_cast<std::size_t>(row)];
    if (r.ms < 0 || r.driver != driver) continue;
    if (t.laps == 0 || r.ms < t.best) {
      t.best = r.ms;
      t.bestRow = row;
    }
    ++t.laps;
    t.sum += r.ms;
    t.last = r.ms;
    t.lastRow = row;
  }
  found->second = t;
}

// Fastest best lap first, ties by name, as SummarizeDrivers orders them.
void DriverFiguresBook::Publish() {
  figures_.clear();
  int32_t runBest = -1;
  for (const auto& [driver, t] : drivers_)
    if (runBest < 0 || t.best < runBest) runBest = t.best;
  for (const auto& [driver, t] : drivers_) {
    DriverFigures f;
    f.driver = driver;
    f.laps = t.laps;
    f.best = t.best;
    f.bestRow = t.bestRow;
    f.last = t.last;
    // Adding half the divisor rounds to the nearest millisecond: a sum of 200 over 3 laps gives
    // 201 / 3 = 67.
    f.average = static_cast<int32_t>((t.sum + t.laps / 2) / t.laps);
    f.gap = t.best - runBest;
    figures_.push_back(std::move(f));
  }
  std::stable_sort(figures_.begin(), figures_.end(),
                   [](const DriverFigures& a, const DriverFigures& b) { return a.best < b.best; });
}

}  // namespace corvalen
