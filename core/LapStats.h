#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LapTable.h"

namespace corvalen {

// What counts as a lap, wherever laps are counted, timed or ranked (the driver summary, the best
// lap marks, the live page, the kept runs and the resume question): a row a lap made (by the LAP
// button, a key, the Start command while running or a device), with a lap time greater than
// zero. The row's kind decides, never its texts, which the user can edit: the stop lap (cut short
// by the command, not by the driver), the start, restarts, inserted rows and the current lap never
// count, whatever their comment says; nor does a lap whose time is unreadable or not positive.
bool CountsAsLap(const LapRecord& row);
bool CountsAsLap(const LapTable& table, int row);
// The rows among `rows` that count as laps.
int CountLapsIn(const std::vector<LapRecord>& rows);

// The lap time of a row in milliseconds; -1 when it is no time.
int32_t LapMs(const LapTable& table, int row);

// One driver's figures in the current run. An empty driver is a driver of its own.
struct DriverFigures {
  std::string driver;
  int laps = 0;
  int32_t best = 0;     // ms
  int32_t average = 0;  // ms, rounded
  int32_t last = 0;     // ms, the driver's latest counted lap
  int32_t gap = 0;      // ms, best minus the run's best
  int bestRow = -1;
  bool operator==(const DriverFigures&) const = default;
};

// Every driver with at least one counted lap, fastest best lap first (ties by name).
std::vector<DriverFigures> SummarizeDrivers(const LapTable& table);

// Rows to mark in the list: the run's best lap, and each driver's best (the first of equals).
struct BestLaps {
  int overall = -1;
  std::vector<int> perDriver;  // ascending
  bool IsDriverBest(int row) const;
};
BestLaps FindBestLaps(const LapTable& table);
// The same from figures already summarized, so one pass over the table serves both.
BestLaps FindBestLaps(const std::vector<DriverFigures>& figures);

}  // namespace corvalen
