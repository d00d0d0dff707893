#include "LineEditing.h"

#include <string>
#include <vector>

#include "TimeText.h"

namespace corvalen {
namespace {

const std::string kCalculatedMark = "(calculated Lap)";
const std::string kAddedMark = "(added record)";

// The lap time of a removed lap added to the next one's. A text that is not a time (an inserted
// row's empty lap time) counts as no time at all, so it cannot shift the sum; with neither
// readable the next lap keeps its text.
void MergeLapTime(const std::string& removed, std::string& next) {
  const int32_t a = MakeTime(removed);
  const int32_t b = MakeTime(next);
  if (a < 0 && b < 0) return;
  next = MakeTimeFormat((a < 0 ? 0 : a) + (b < 0 ? 0 : b));
}

}  // namespace

void RenumberRows(LapTable& table) {
  for (int n = 0; n < table.Count(); ++n) {
    LapRecord& row = table.Row(n);
    row.lap = " " + std::to_string(n);
    row.display = row.BuildDisplayRow();
  }
  table.Touch();
}

// One pass that gives the same rows as removing the first selected lap, rescanning from the
// top, and repeating: a run of selected laps adds up in the first unselected lap after it, which
// carries a single mark (the marks written into rows removed later go with them).
void DeleteLines(Stopwatch& sw) {
  LapTable& table = sw.table;
  const int last = table.Last();
  std::vector<uint8_t> keep(static_cast<std::size_t>(table.Count()), 1);
  bool removedAny = false;
  bool carrying = false;
  for (int i = 1; i <= last; ++i) {
    LapRecord& row = table.Row(i);
    if (carrying) {
      if (i != last) MergeLapTime(table.Row(i - 1).lapTime, row.lapTime);
      row.comment = kCalculatedMark + row.comment;
    }
    carrying = i < last && table.IsSelected(i);
    if (carrying) {
      keep[static_cast<std::size_t>(i)] = 0;
      removedAny = true;
    }
  }
  if (removedAny) {
    table.KeepRows(keep);
    sw.fields = {};
  }
  RenumberRows(table);
}

void InsertLine(Stopwatch& sw) {
  LapTable& table = sw.table;
  int first = 0;
  while (first < table.Count() && !table.IsSelected(first)) ++first;
  if (first == table.Count()) return;
  // One row stays free for the capture that fills the table and stops the watch.
  if (table.Count() >= LapTable::kMaxRows - 1) {
    sw.host.ShowMessage("The lap table is full (32,767 rows): no line can be inserted.");
    return;
  }
  LapRecord added;
  added.comment = kAddedMark;
  table.Insert(first, std::move(added));
  RenumberRows(table);
}

}  // namespace corvalen
