#pragma once

#include <string>

#include "core/Stopwatch.h"

namespace corvalen {

// The "Data Edit" group edits the focused row, not the set of selected rows. The current lap's
// driver and comment stand for CurrentDriver and PendingComment, which the next capture uses.

// Fills the fields from the focused row (the list's selection changed).
void ShowFocusedRow(Stopwatch& sw);
// The driver or comment field's text changed, was picked, or the field lost the focus. A driver
// or comment is one line of one cell: a control character in it (a pasted TAB, CR or LF) would
// split the row in the lap data file and the copy, so each one is stored, and shown, as a space.
void StoreDriver(Stopwatch& sw, const std::string& text);
void StoreComment(Stopwatch& sw, const std::string& text);
// The text with every control character (below 0x20, and DEL) made a space; no multibyte
// character of UTF-8 or Shift-JIS has such a byte.
std::string OneLine(std::string text);
// "Last": select and show the current lap alone.
void MoveToLast(Stopwatch& sw);
// Selects every row; the last ends up focused. The fields are not refilled.
void SelectAll(Stopwatch& sw);

}  // namespace corvalen
