#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen {

// Splits file contents into lines the way our text files are read: a line ends at CR LF, a lone
// CR or a lone LF; a last line without an end still counts; an end at the very end of the data
// adds no empty line; everything from the first NUL byte on is ignored.
std::vector<std::string> SplitLines(std::string_view data);

// The whole file as bytes, or nothing when it cannot be opened or read.
std::optional<std::string> ReadWholeFile(const std::string& path);

}  // namespace corvalen
