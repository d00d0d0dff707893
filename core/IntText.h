#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace corvalen {

// The standard text-to-integer conversion of our settings: leading blanks and one sign allowed,
// then decimal digits to the end of the text. Empty text, any other character or a value outside
// the signed 32-bit range fails.
std::optional<int32_t> TextToInt(std::string_view text);

// A leading decimal integer as a formatted scan reads it: white space, one sign, digits up to the
// first other character; a value beyond the 32-bit range is clamped. Nothing when no digit comes.
std::optional<int32_t> LeadingInteger(std::string_view text);

// Decimal, a minus sign for negatives, no padding.
std::string IntToText(int64_t value);

}  // namespace corvalen
