#pragma once

#include <string>
#include <utility>
#include <vector>

namespace corvalen {

// The serial devices present, as the properties dialog offers them: path and words.
std::vector<std::pair<std::string, std::string>> SerialDeviceChoices();

}  // namespace corvalen
