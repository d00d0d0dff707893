#include "core/StintBook.h"

#include <algorithm>

#include "core/LapStats.h"
#include "core/TimeText.h"

namespace corvalen {

namespace {

int32_t RoundedAverage(int64_t sum, int laps) {
  return laps > 0 ? static_cast<int32_t>((sum + laps / 2) / laps) : 0;
}

// Rows that end the stint before them: the start, the Stop lap and a restart's zero lap.
bool EndsStint(const LapRecord& row) {
  return row.made == RowKind::Start || row.made == RowKind::Stop || row.made == RowKind::Restart;
}

}  // namespace

void StintBook::SetRules(const StintRules& rules) {
  if (rules == rules_) return;
  rules_ = rules;
  for (Stint& stint : stints_) MarkOverMaximum(stint);
  driversKnown_ = false;
}

const std::vector<Stint>& StintBook::Stints(const LapTable& table) {
  Follow(table);
  return stints_;
}

const std::vector<DriverTotals>& StintBook::Drivers(const LapTable& table) {
  Follow(table);
  if (!driversKnown_) PublishDrivers();
  return drivers_;
}

CurrentStint StintBook::Current(const LapTable& table, bool running,
                                const std::string& currentDriver) {
  Follow(table);
  CurrentStint current;
  if (!running || table.Count() < 2) return current;
  current.running = true;
  current.driver = currentDriver;
  if (lastOpen_ && !stints_.empty() && stints_.back().driver == currentDriver) {
    current.laps = stints_.back().laps;
    current.startSplitMs = sums_.back().startSplitMs;
    return current;
  }
  // A new stint begins with the lap now running, at the latest finished row's split (an inserted
  // line just above the current lap has none).
  for (int row = table.Last() - 1; row >= 0; --row) {
    const int32_t split = ParseDuration(table.Row(row).split);
    if (split >= 0) {
      current.startSplitMs = split;
      break;
    }
  }
  return current;
}

void StintBook::Follow(const LapTable& table) {
  if (known_ && table.RowsRevision() == rowsRevision_) return;
  // The current lap (the last row) is never part of a stint.
  const int counted = std::max(table.Last(), 0);
  const int from = known_ ? std::min(table.FirstRowChangedSince(rowsRevision_), counted) : 0;
  for (int row = DropFrom(from); row < counted; ++row) Take(table, row);
  known_ = true;
  rowsRevision_ = table.RowsRevision();
  driversKnown_ = false;
}

// Stints that reach row `from` go, since their rows may have changed; the stint before them
// (when there is one) is taken up again from its last row on, as if no row after it had been
// seen yet.
int StintBook::DropFrom(int from) {
  std::size_t keep = stints_.size();
  while (keep > 0 && stints_[keep - 1].lastRow >= from) --keep;
  if (keep != stints_.size()) {
    stints_.resize(keep);
    sums_.resize(keep);
    RecountClosedDrivers();
  }
  lastOpen_ = keep > 0;
  return keep > 0 ? stints_.back().lastRow + 1 : 0;
}

void StintBook::Take(const LapTable& table, int row) {
  const LapRecord& r = table.Row(row);
  if (EndsStint(r)) {
    lastOpen_ = false;
    return;
  }
  // Inserted lines and laps of no time are passed over: they end nothing.
  if (!CountsAsLap(r)) return;
  const int32_t ms = ParseDuration(r.lapTime);

  if (lastOpen_ && stints_.back().driver == r.driver) {
    Stint& stint = stints_.back();
    Sums& sums = sums_.back();
    stint.lastRow = row;
    ++stint.laps;
    stint.driveMs += ms;
    sums.figureSum += ms;
    ++sums.figureLaps;
    // The first lap after a pit lap replaces it as the best.
    if (sums.figureLaps == 1 || ms < stint.best) {
      stint.best = ms;
      stint.bestRow = row;
    }
    stint.average = RoundedAverage(sums.figureSum, sums.figureLaps);
    MarkOverMaximum(stint);
    return;
  }

  // A new stint; one that follows another with no stop between begins with the pit lap.
  const bool pit = lastOpen_;
  if (!stints_.empty()) AddTo(closedDrivers_, stints_.size() - 1);
  Stint stint;
  stint.driver = r.driver;
  stint.firstRow = row;
  stint.lastRow = row;
  stint.laps = 1;
  stint.driveMs = ms;
  stint.best = ms;
  stint.bestRow = row;
  stint.average = ms;
  Sums sums;
  if (pit) {
    stint.pitRow = row;
    stint.pitMs = ms;
  } else {
    sums.figureSum = ms;
    sums.figureLaps = 1;
  }
  sums.startSplitMs = std::max<int64_t>(ParseDuration(r.split) - int64_t{ms}, 0);
  MarkOverMaximum(stint);
  stints_.push_back(std::move(stint));
  sums_.push_back(sums);
  lastOpen_ = true;
}

void StintBook::MarkOverMaximum(Stint& stint) const {
  stint.overMaximum = rules_.maxStintMs > 0 && stint.driveMs > rules_.maxStintMs;
}

// A driver's best and average come from the laps its stints' own come from: a stint's pit lap
// counts only when it is the stint's one lap.
void StintBook::AddTo(std::vector<DriverSums>& drivers, std::size_t index) const {
  const Stint& stint = stints_[index];
  const Sums& sums = sums_[index];
  auto found = std::find_if(drivers.begin(), drivers.end(), [&](const DriverSums& d) {
    return d.totals.driver == stint.driver;
  });
  if (found == drivers.end()) {
    drivers.push_back({});
    found = drivers.end() - 1;
    found->totals.driver = stint.driver;
    found->totals.best = stint.best;
  }
  DriverTotals& t = found->totals;
  ++t.stints;
  t.laps += stint.laps;
  t.driveMs += stint.driveMs;
  t.best = std::min(t.best, stint.best);
  if (sums.figureLaps > 0) {
    found->figureSum += sums.figureSum;
    found->figureLaps += sums.figureLaps;
  } else {
    found->figureSum += stint.pitMs;
    found->figureLaps += 1;
  }
}

void StintBook::RecountClosedDrivers() {
  closedDrivers_.clear();
  for (std::size_t i = 0; i + 1 < stints_.size(); ++i) AddTo(closedDrivers_, i);
}

void StintBook::PublishDrivers() {
  std::vector<DriverSums> all = closedDrivers_;
  if (!stints_.empty()) AddTo(all, stints_.size() - 1);
  drivers_.clear();
  drivers_.reserve(all.size());
  for (DriverSums& d : all) {
    d.totals.average = RoundedAverage(d.figureSum, d.figureLaps);
    d.totals.underMinimum = rules_.minDriveMs > 0 && d.totals.driveMs < rules_.minDriveMs;
    drivers_.push_back(std::move(d.totals));
  }
  driversKnown_ = true;
}

}  // namespace corvalen
