/*
 * Keeps rows and selection flags in two parallel vectors, with the focus as an index into both,
 * and records every row change for two kinds of reader. One takes the changed span, which empties
 * it; the other asks with an older rows revision and is answered from a short history, which stays
 * as it is. MarkChanged feeds both.
 */
#include "core/LapTable.h"

#include <algorithm>
#include <climits>
#include <string>

namespace corvalen {

void LapTable::Append(LapRecord row) {
  rows_.push_back(std::move(row));
  selected_.push_back(0);
  MarkChanged(Last());
  ++revision_;
}

void LapTable::Insert(int at, LapRecord row) {
  rows_.insert(rows_.begin() + at, std::move(row));
  selected_.insert(selected_.begin() + at, 0);
  if (focus_ >= at) ++focus_;
  MarkChangedFrom(at);
  ++revision_;
}

void LapTable::Remove(int at) {
  rows_.erase(rows_.begin() + at);
  selected_.erase(selected_.begin() + at);
  // The rows have already shrunk here. Removing focused row 2 of 5 leaves the focus at 2, now the
  // following row; removing focused row 4 moves it to 3.
  if (focus_ > at || focus_ >= Count()) --focus_;
  MarkChangedFrom(at);
  ++revision_;
  ++selectionRevision_;
}

// Needs one flag for each row, in row order.
void LapTable::KeepRows(const std::vector<uint8_t>& keep) {
  std::size_t out = 0;
  int focus = focus_;
  const auto firstGone = std::find(keep.begin(), keep.end(), 0);
  if (firstGone != keep.end()) MarkChangedFrom(static_cast<int>(firstGone - keep.begin()));
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (!keep[i]) {
      // Indexes are those before the removal, so they are compared with the old focus: with rows 1
      // and 3 gone, focus 4 becomes 2.
      if (static_cast<int>(i) < focus_) --focus;
      continue;
    }
    // Skips moving a row onto itself, which could lose its texts.
    if (out != i) {
      rows_[out] = std::move(rows_[i]);
      selected_[out] = selected_[i];
    }
    ++out;
  }
  rows_.resize(out);
  selected_.resize(out);
  focus_ = std::min(focus, Count() - 1);
  ++revision_;
  ++selectionRevision_;
}

void LapTable::Replace(int i, LapRecord row) {
  rows_[static_cast<std::size_t>(i)] = std::move(row);
  MarkChanged(i);
  ++revision_;
}

// Needs at least one row, because the last one is selected by its index.
void LapTable::Restore(std::vector<LapRecord> rows) {
  rows_ = std::move(rows);
  selected_.assign(rows_.size(), 0);
  MarkChangedFrom(0);
  FocusOnly(Last());
}

void LapTable::Renumber() {
  for (std::size_t n = 0; n < rows_.size(); ++n) {
    rows_[n].lap = " " + std::to_string(n);
    rows_[n].display = rows_[n].BuildDisplayRow();
  }
  // The numbers change only from the first row inserted or removed on, which marked the rows
  // from there to the end already.
  ++revision_;
}

void LapTable::RemoveAll() {
  rows_.clear();
  selected_.clear();
  focus_ = -1;
  MarkChangedFrom(0);
  ++revision_;
  ++selectionRevision_;
}

LapTable::ChangedRows LapTable::TakeChangedRows() {
  ChangedRows taken = changed_;
  // The end may be INT_MAX or a row since removed, so it is cut to the present table: removing row
  // 7 of 10 gives 7 to 8.
  taken.last = std::min(taken.last, Last());
  changed_ = {};
  return taken;
}

void LapTable::MarkChangedFrom(int from) {
  MarkChanged(from);
  changed_.last = INT_MAX;
}

int LapTable::FirstRowChangedSince(uint64_t rowsRevision) const {
  if (rowsRevision >= rowsRevision_) return Count();
  // The history must reach back to the very next revision. After 100 changes it holds 37 to 100,
  // so a question from 36 is answered and one from 35 gets 0.
  if (recentChanges_.empty() || recentChanges_.front().rowsRevision > rowsRevision + 1) return 0;
  int first = Count();
  for (auto change = recentChanges_.rbegin();
       change != recentChanges_.rend() && change->rowsRevision > rowsRevision; ++change)
    first = std::min(first, change->first);
  return first;
}

void LapTable::MarkChanged(int row) {
  // Each entry takes the next revision, without gaps; FirstRowChangedSince relies on that to tell
  // whether entries were dropped.
  recentChanges_.push_back({++rowsRevision_, row});
  if (recentChanges_.size() > kRecentChanges) recentChanges_.pop_front();
  // An empty span is replaced, not widened, since its default first row 0 would stretch the span
  // to the top.
  if (changed_.Empty()) {
    changed_ = {row, row};
    return;
  }
  changed_.first = std::min(changed_.first, row);
  changed_.last = std::max(changed_.last, row);
}

void LapTable::SetSelected(int i, bool on) {
  selected_[static_cast<std::size_t>(i)] = on ? 1 : 0;
  ++revision_;
  ++selectionRevision_;
}

bool LapTable::AnySelected() const {
  return std::any_of(selected_.begin(), selected_.end(), [](uint8_t s) { return s != 0; });
}

void LapTable::DeselectAll() {
  std::fill(selected_.begin(), selected_.end(), 0);
  ++revision_;
  ++selectionRevision_;
}

void LapTable::FocusOnly(int i) {
  DeselectAll();
  SetSelected(i, true);
  SetFocus(i);
}

}  // namespace corvalen
