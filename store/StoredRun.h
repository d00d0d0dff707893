#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LapRecord.h"
#include "core/Stopwatch.h"

namespace corvalen {

// Where a kept run stands. A run that is not Ended when the program starts was cut short by a
// crash, a power cut or a kill, and is offered to be resumed.
enum class StoredState { Running, Stopped, Ended };

// One run as the database keeps it, besides its rows.
struct RunHeader {
  int64_t id = 0;
  int64_t startedMs = 0;  // wall clock of the start, ms since the epoch
  std::string fileName;   // the lap data file the run writes
  StoredState state = StoredState::Running;
  int64_t endedMs = 0;    // 0 until ended
  int64_t updatedMs = 0;  // wall clock of the last change
  // The wall-clock instant at which a running run's total was zero: the monotonic clock starts
  // again after a reboot, the wall clock does not.
  int64_t zeroMs = 0;
  RunTiming timing;
  std::string currentDriver;
  std::string pendingComment;
  int rowCount = 0;
};

// One change of the table, written as one transaction: the header, the rows from `firstRow` on
// that changed, and every row from `header.rowCount` on removed.
struct RunChange {
  RunHeader header;
  int firstRow = 0;
  std::vector<LapRecord> rows;
};

struct StoredRun {
  RunHeader header;
  std::vector<LapRecord> rows;
};

// A line of the list of kept runs.
struct RunSummary {
  int64_t id = 0;
  int64_t startedMs = 0;
  StoredState state = StoredState::Ended;
  int laps = 0;
  int32_t bestLapMs = -1;            // -1: no lap with a time
  std::vector<std::string> drivers;  // in the order they first drove
};

// Laps of a run, by the one rule of what counts as a lap (CountsAsLap).
int CountLaps(const std::vector<LapRecord>& rows);

}  // namespace corvalen
