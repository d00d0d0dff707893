/*
 * Converts between decimal text and integers; reading accepts leading spaces and one sign, but no
 * trailing space.
 */
#include "IntText.h"

namespace corvalen {

std::optional<int32_t> TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;

  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;

  int64_t magnitude = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    magnitude = magnitude * 10 + (text[i] - '0');
    // One past INT32_MAX may pass, for -2147483648; the check after the sign refuses 2147483648.
    // Stopping here keeps long input from overflowing.
    if (magnitude > int64_t{INT32_MAX} + 1) return std::nullopt;
  }
  const int64_t value = negative ? -magnitude : magnitude;
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::string IntToText(int64_t value) { return std::to_string(value); }

}  // namespace corvalen
