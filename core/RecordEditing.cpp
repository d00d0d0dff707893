#include "core/RecordEditing.h"

namespace corvalen {
namespace {

// The shared rule of both fields: with a selection the focused row takes the text (and, for the
// current lap, the value the next capture uses); before the first start with nothing selected the
// text is the driver or comment of the start row-to-be; otherwise nothing is stored.
void Store(Stopwatch& sw, const std::string& typed, void (Stopwatch::*setRow)(int, std::string),
           void (Stopwatch::*setPending)(std::string), std::string DataEditFields::*field) {
  const std::string text = OneLine(typed);
  DataEditFields shown = sw.Fields();
  shown.*field = text;
  sw.ShowFields(std::move(shown));
  const LapTable& table = sw.Table();
  const int i = table.Focus();
  if (table.AnySelected()) {
    if (i < 0) return;
    (sw.*setRow)(i, text);
    if (i == table.Last()) (sw.*setPending)(text);
  } else if (sw.State() == RunState::Ready) {
    (sw.*setPending)(text);
    (sw.*setRow)(0, text);
  }
}

}  // namespace

std::string OneLine(std::string text) {
  for (char& c : text)
    if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
  return text;
}

void ShowFocusedRow(Stopwatch& sw) {
  const LapTable& table = sw.Table();
  const int i = table.Focus();
  if (i < 0) return;
  const LapRecord& row = table.Row(i);
  const bool current = i == table.Last();
  sw.ShowFields({row.lap, row.split, row.lapTime, current ? sw.CurrentDriver() : row.driver,
                 current ? sw.PendingComment() : row.comment});
}

void StoreDriver(Stopwatch& sw, const std::string& text) {
  Store(sw, text, &Stopwatch::SetDriverOf, &Stopwatch::SetCurrentDriver, &DataEditFields::driver);
}

void StoreComment(Stopwatch& sw, const std::string& text) {
  Store(sw, text, &Stopwatch::SetCommentOf, &Stopwatch::SetPendingComment,
        &DataEditFields::comment);
}

void MoveToLast(Stopwatch& sw) {
  sw.Selection().FocusOnly(sw.Table().Last());
  ShowFocusedRow(sw);
}

void SelectAll(Stopwatch& sw) {
  LapTable& selection = sw.Selection();
  for (int i = 0; i < selection.Count(); ++i) selection.SetSelected(i, true);
  selection.SetFocus(selection.Last());
}

}  // namespace corvalen
