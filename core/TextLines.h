#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace corvalen {

// Splits file contents into lines the way our text files are read: a line ends at CR LF, a lone
// CR or a lone LF; a last line without an end still counts; an end at the very end of the data
// adds no empty line; everything from the first NUL byte on is ignored.
std::vector<std::string> SplitLines(std::string_view data);

// The file as bytes, up to maxBytes (what lies past it is ignored, as extra lines are); nothing
// when it cannot be opened or read, or is not a regular file.
std::optional<std::string> ReadWholeFile(const std::string& path, std::size_t maxBytes);

// Bounds for what each file holds: "lap.cfg" is 14 short lines, a ports map 8, a word list a few
// thousand names.
inline constexpr std::size_t kSettingsFileBytes = 64 * 1024;
inline constexpr std::size_t kWordListBytes = 4 * 1024 * 1024;

}  // namespace corvalen
