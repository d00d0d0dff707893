#include "core/LineEditing.h"

#include <string>
#include <vector>

#include "core/TimeText.h"

namespace corvalen {
namespace {

const std::string kCalculatedMark = "(calculated Lap)";
const std::string kAddedMark = "(added record)";

// The lap time of a removed lap added to the next one's. A text that is not a time (an inserted
// row's empty lap time) counts as no time at all, so it cannot shift the sum; with neither
// readable the next lap keeps its text.
void MergeLapTime(const std::string& removed, std::string& next) {
  const int32_t a = ParseDuration(removed);
  const int32_t b = ParseDuration(next);
  if (a < 0 && b < 0) return;
  next = FormatDuration((a < 0 ? 0 : a) + (b < 0 ? 0 : b));
}

}  // namespace

// One pass that gives the same rows as removing the first selected lap, rescanning from the
// top, and repeating: a run of selected laps adds up in the first unselected lap after it, which
// carries a single mark (the marks written into rows removed later go with them).
void DeleteLines(Stopwatch& sw) {
  const LapTable& table = sw.Table();
  const int last = table.Last();
  std::vector<uint8_t> keep(static_cast<std::size_t>(table.Count()), 1);
  bool removedAny = false;
  bool carrying = false;
  for (int i = 1; i <= last; ++i) {
    if (carrying) {
      if (i != last) {
        std::string lapTime = table.Row(i).lapTime;
        MergeLapTime(table.Row(i - 1).lapTime, lapTime);
        sw.SetLapTimeOf(i, std::move(lapTime));
      }
      sw.SetCommentOf(i, kCalculatedMark + table.Row(i).comment);
    }
    carrying = i < last && table.IsSelected(i);
    if (carrying) {
      keep[static_cast<std::size_t>(i)] = 0;
      removedAny = true;
    }
  }
  sw.KeepRows(std::move(keep));
  if (removedAny) sw.ShowFields({});
}

// The row the "Data Edit" fields show, known by its lap number text (" 6" is row 6; the fresh base
// row, the one row without a number, is shown with an empty one); -1 when no row matches.
int ShownRow(const Stopwatch& sw) {
  const LapTable& table = sw.Table();
  const std::string& lap = sw.Fields().lap;
  for (int i = 0; i < table.Count(); ++i)
    if (table.Row(i).lap == lap && (!lap.empty() || table.Row(i).time == "Ready")) return i;
  return -1;
}

void InsertLine(Stopwatch& sw) {
  const LapTable& table = sw.Table();
  int first = 0;
  while (first < table.Count() && !table.IsSelected(first)) ++first;
  if (first == table.Count()) return;
  const int shown = ShownRow(sw);
  if (!sw.InsertRow(first, kAddedMark)) return;
  // The fields go on showing the same row, which the insert may have moved down and renumbered.
  if (shown >= first) {
    DataEditFields fields = sw.Fields();
    fields.lap = table.Row(shown + 1).lap;
    sw.ShowFields(std::move(fields));
  }
}

}  // namespace corvalen
