#include "RecordEditing.h"

namespace corvalen {
namespace {

// The shared rule of both fields: with a selection the focused row takes the text (and, for the
// current lap, the value the next capture uses); before the first start with nothing selected the
// text is the driver or comment of the start row-to-be; otherwise nothing is stored.
void Store(Stopwatch& sw, const std::string& text, std::string LapRecord::*column,
           std::string& pending, std::string DataEditFields::*field) {
  sw.fields.*field = text;
  LapTable& table = sw.table;
  const int i = table.Focus();
  if (table.AnySelected()) {
    if (i < 0) return;
    table.Row(i).*column = text;
    if (i == table.Last()) pending = text;
  } else if (sw.State == RunState::Ready) {
    pending = text;
    table.Row(0).*column = pending;
  } else {
    return;
  }
  table.Touch();
}

}  // namespace

void ShowFocusedRow(Stopwatch& sw) {
  const int i = sw.table.Focus();
  if (i < 0) return;
  const LapRecord& row = sw.table.Row(i);
  sw.fields.lap = row.lap;
  sw.fields.split = row.split;
  sw.fields.lapTime = row.lapTime;
  const bool current = i == sw.table.Last();
  sw.fields.driver = current ? sw.CurrentDriver : row.driver;
  sw.fields.comment = current ? sw.PendingComment : row.comment;
}

void StoreDriver(Stopwatch& sw, const std::string& text) {
  Store(sw, text, &LapRecord::driver, sw.CurrentDriver, &DataEditFields::driver);
}

void StoreComment(Stopwatch& sw, const std::string& text) {
  Store(sw, text, &LapRecord::comment, sw.PendingComment, &DataEditFields::comment);
}

void MoveToLast(Stopwatch& sw) {
  sw.table.FocusOnly(sw.table.Last());
  ShowFocusedRow(sw);
}

void SelectAll(Stopwatch& sw) {
  for (int i = 0; i < sw.table.Count(); ++i) sw.table.SetSelected(i, true);
  sw.table.SetFocus(sw.table.Last());
}

}  // namespace corvalen
