#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/LapStats.h"
#include "core/LapTable.h"

namespace corvalen {

// The drivers' figures of a run (as SummarizeDrivers gives them), kept up to date from the rows
// that changed since they were last asked for: a lap at the end of a full table touches its own
// driver's figures only, where going over every row takes milliseconds. An edit further up goes
// over the rows from there on.
class DriverFiguresBook {
 public:
  const std::vector<DriverFigures>& Figures(const LapTable& table);

 private:
  // One row as it was counted: its driver and lap time; a negative time when it did not count.
  struct CountedRow {
    std::string driver;
    int32_t ms;
  };
  struct Totals {
    int laps = 0;
    int64_t sum = 0;
    int32_t best = 0;
    int bestRow = -1;
    int32_t last = 0;
    int lastRow = -1;
  };

  void Add(const LapRecord& row);
  void DropLastRow();
  void Recount(const std::string& driver);
  void Publish();

  bool known_ = false;
  uint64_t rowsRevision_ = 0;
  std::vector<CountedRow> rows_;  // the rows before the current lap, as counted
  std::map<std::string, Totals> drivers_;
  std::vector<DriverFigures> figures_;
};

}  // namespace corvalen
