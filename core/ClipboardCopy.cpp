#include "core/ClipboardCopy.h"

namespace corvalen {

std::optional<std::string> CopyText(const LapTable& table) {
  std::string text;
  bool any = false;
  for (int i = 0; i < table.Count(); ++i) {
    if (!table.IsSelected(i)) continue;
    any = true;
    // Joined afresh from the fields the list shows, so that an edit made since the row's display
    // row was stored (a driver or comment typed in Data Edit) is copied as it is seen.
    text += table.Row(i).BuildDisplayRow();
    text += "\r\n";
  }
  if (!any) return std::nullopt;
  return text;
}

}  // namespace corvalen
