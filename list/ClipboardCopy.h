#pragma once

#include <optional>
#include <string>

#include "engine/LapTable.h"

namespace corvalen {

// The stored display rows of the selected rows, in table order, each followed by CR LF; nothing
// when no row is selected (the clipboard then keeps what it held).
std::optional<std::string> CopyText(const LapTable& table);

}  // namespace corvalen
