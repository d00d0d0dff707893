/*
 * Walks the table once and joins the selected rows' text, keeping "no selection" apart from a
 * result as nullopt.
 */
#include "list/ClipboardCopy.h"

namespace corvalen {

std::optional<std::string> CopyText(const LapTable& table) {
  std::string text;
  bool any = false;
  for (int i = 0; i < table.Count(); ++i) {
    if (!table.IsSelected(i)) continue;
    any = true;
    text += table.Row(i).display;
    text += "\r\n";
  }
  if (!any) return std::nullopt;
  return text;
}

}  // namespace corvalen
