#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

// The UART base a port switch designator selects ("SW1".."SW4"); 0 for any other text.
int32_t SwitchBaseFor(const std::string& designator);

}  // namespace corvalen
