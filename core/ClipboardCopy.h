#pragma once

#include <optional>
#include <string>

#include "core/LapTable.h"

namespace corvalen {

// The selected rows as the list shows them, in table order: each row's six fields in the display
// row's form (two spaces before the number, TAB-separated), followed by CR LF; nothing when no row
// is selected (the clipboard then keeps what it held).
std::optional<std::string> CopyText(const LapTable& table);

}  // namespace corvalen
