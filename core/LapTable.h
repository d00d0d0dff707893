#pragma once

#include <cstdint>
#include <deque>
#include <vector>

#include "core/LapRecord.h"

namespace corvalen {

// The rows of the run, with the list's selection and focused row kept alongside so that they move
// with the rows when lines are inserted or removed. Never empty once start-up has run; the last
// row is always the one the next lap capture finishes.
class LapTable {
 public:
  // Row numbers are 16-bit signed.
  static constexpr int kMaxRows = 32767;

  int Count() const { return static_cast<int>(rows_.size()); }
  int Last() const { return Count() - 1; }
  const LapRecord& Row(int i) const { return rows_[static_cast<std::size_t>(i)]; }

  // The selection and the focused row change by the selection commands (RowSelection), which
  // whoever owns the run carries out for the list; the rows are the stopwatch's.
  bool IsSelected(int i) const { return selected_[static_cast<std::size_t>(i)] != 0; }
  void SetSelected(int i, bool on);
  bool AnySelected() const;
  void DeselectAll();
  // -1 when there is no focused row.
  int Focus() const { return focus_; }
  void SetFocus(int i) {
    focus_ = i;
    ++revision_;
    ++selectionRevision_;
  }
  // Focus a row and select it alone.
  void FocusOnly(int i);

  // Bumped by every change, so a view knows when to repaint.
  uint64_t Revision() const { return revision_; }
  // Bumped by a change of rows only, never by the selection or the focus: what figures worked
  // out from the rows follow, so that a click in the list recomputes nothing.
  uint64_t RowsRevision() const { return rowsRevision_; }
  // Bumped by a change of the selection or the focused row, and by a removal of rows (a removed
  // row leaves the selection); never by a lap's or an edit's contents.
  uint64_t SelectionRevision() const { return selectionRevision_; }
  // The first row whose contents changed after the rows revision given: Count() when none did,
  // 0 when that revision is too far back to tell.
  int FirstRowChangedSince(uint64_t rowsRevision) const;

  // The rows whose contents changed since the last call, as one span [first, last]: a lap
  // changes two rows, so whoever keeps a copy of the run elsewhere copies two rows, not the run.
  // A line inserted or removed reaches to the end. Empty (first > last) when no row changed;
  // selection and focus are not row contents.
  struct ChangedRows {
    int first = 0;
    int last = -1;
    bool Empty() const { return first > last; }
  };
  ChangedRows TakeChangedRows();
  // Whether a row's contents changed since the last TakeChangedRows.
  bool RowsChanged() const { return !changed_.Empty(); }

 private:
  // Only the stopwatch changes rows, so that the last row stays the lap the next capture
  // finishes; every change bumps the revision.
  friend class Stopwatch;
  void Append(LapRecord row);
  void Insert(int at, LapRecord row);  // the new row is not selected
  void Remove(int at);
  // Removes every row whose flag is 0 in one pass; the focus moves as it would with one removal
  // at a time (to the row that took a removed focused row's place).
  void KeepRows(const std::vector<uint8_t>& keep);
  void RemoveAll();
  void Replace(int i, LapRecord row);
  // Puts back a run kept elsewhere: its rows, the last one focused and selected.
  void Restore(std::vector<LapRecord> rows);
  // Every row's number and display row written afresh.
  void Renumber();

  // Every row from `from` to the end changes (inserted, removed or renumbered).
  void MarkChangedFrom(int from);
  void MarkChanged(int row);

  std::vector<LapRecord> rows_;
  std::vector<uint8_t> selected_;
  int focus_ = -1;
  uint64_t revision_ = 0;
  ChangedRows changed_;
  // The latest row changes, each with the rows revision it made and its first row.
  struct RowChange {
    uint64_t rowsRevision;
    int first;
  };
  static constexpr std::size_t kRecentChanges = 64;
  std::deque<RowChange> recentChanges_;
  uint64_t rowsRevision_ = 0;
  uint64_t selectionRevision_ = 0;
};

}  // namespace corvalen
