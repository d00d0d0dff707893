#pragma once

#include <cstdint>

#include "core/LapTable.h"
#include "core/Stopwatch.h"

namespace corvalen {

// What changed in the run since the last look, for views that follow only part of it: the rows
// (appended by a lap, or changed from some row on), the selection, the run's state. A click that
// only moves the selection changes no rows, so a view of the rows has nothing to redo.
class RunChangeTracker {
 public:
  struct Changes {
    int appendedFrom = -1;  // a lap: the rows from here on are new or newly finished
    int changedFrom = -1;   // the rows from here on changed (edited, inserted, removed, replaced)
    bool selection = false;
    bool state = false;
  };

  // Every row counts as changed at the next look, however many there are (a run put back).
  void AllRowsReplaced() { replaced_ = true; }
  Changes Take(const LapTable& table, RunState state);

 private:
  uint64_t rowsRevision_ = 0;
  int rows_ = 0;
  uint64_t selectionRevision_ = 0;
  RunState state_ = RunState::Ready;
  bool replaced_ = false;
};

}  // namespace corvalen
