#include "core/RunChangeTracker.h"

namespace corvalen {

RunChangeTracker::Changes RunChangeTracker::Take(const LapTable& table, RunState state) {
  Changes changes;
  if (table.RowsRevision() != rowsRevision_ || replaced_) {
    const int first = replaced_ ? 0 : table.FirstRowChangedSince(rowsRevision_);
    // A lap finishes the row that was the current lap and adds the next; nothing before them
    // changed.
    const bool appended = !replaced_ && table.Count() > rows_ && first >= rows_ - 1;
    (appended ? changes.appendedFrom : changes.changedFrom) = first;
    rowsRevision_ = table.RowsRevision();
    rows_ = table.Count();
    replaced_ = false;
  }
  changes.selection = table.SelectionRevision() != selectionRevision_;
  selectionRevision_ = table.SelectionRevision();
  changes.state = state != state_;
  state_ = state;
  return changes;
}

}  // namespace corvalen
