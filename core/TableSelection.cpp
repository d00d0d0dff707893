/*
 * Toggles rows and selects ranges directly in the lap table.
 */
#include "core/TableSelection.h"

#include <algorithm>

namespace corvalen {

void TableSelection::ToggleRow(int row) {
  table_.SetSelected(row, !table_.IsSelected(row));
  table_.SetFocus(row);
}

void TableSelection::SelectRange(int from, int to) {
  table_.DeselectAll();
  // Inclusive in either direction: from 5 to 2 selects rows 2 through 5.
  for (int i = std::min(from, to); i <= std::max(from, to); ++i) table_.SetSelected(i, true);
  table_.SetFocus(to);
}

}  // namespace corvalen
