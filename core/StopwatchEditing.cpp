// The row changes that record editing and Insert and Delete Line make. They never move the
// current lap from the last row, so the next capture still finishes the right one.
#include <utility>

#include "core/Stopwatch.h"

namespace corvalen {
namespace {

LapRecord With(LapRecord row, std::string LapRecord::*column, std::string text) {
  row.*column = std::move(text);
  return row;
}

}  // namespace

void Stopwatch::SetDriverOf(int row, std::string driver) {
  table_.Replace(row, With(table_.Row(row), &LapRecord::driver, std::move(driver)));
}

void Stopwatch::SetCommentOf(int row, std::string comment) {
  table_.Replace(row, With(table_.Row(row), &LapRecord::comment, std::move(comment)));
}

void Stopwatch::SetLapTimeOf(int row, std::string lapTime) {
  if (row >= table_.Last()) return;
  table_.Replace(row, With(table_.Row(row), &LapRecord::lapTime, std::move(lapTime)));
}

bool Stopwatch::InsertRow(int at, std::string comment) {
  if (at < 0 || at > table_.Last()) return false;
  // One row stays free for the capture that fills the table and stops the watch.
  if (table_.Count() >= LapTable::kMaxRows - 1) {
    host_.ShowMessage("The lap table is full (32,767 rows): no line can be inserted.");
    return false;
  }
  LapRecord added;
  added.comment = std::move(comment);
  added.made = RowKind::Inserted;
  table_.Insert(at, std::move(added));
  table_.Renumber();
  return true;
}

void Stopwatch::KeepRows(std::vector<uint8_t> keep) {
  keep.resize(static_cast<std::size_t>(table_.Count()), 1);
  keep.front() = 1;
  keep.back() = 1;
  table_.KeepRows(keep);
  table_.Renumber();
}

}  // namespace corvalen
