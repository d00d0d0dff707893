#include "core/IntText.h"

#include <algorithm>
#include <cctype>

namespace corvalen {
namespace {

// Sign and digits from text[i] on. The magnitude stops growing just past the 32-bit range, so it
// cannot overflow however long the digits run.
struct Scan {
  bool negative = false;
  int64_t magnitude = 0;
  std::size_t digits = 0;
  std::size_t end = 0;  // index of the first character not taken
};

Scan ScanSignedDigits(std::string_view text, std::size_t i) {
  Scan s;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) s.negative = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++s.digits)
    s.magnitude = std::min<int64_t>(s.magnitude * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 2);
  s.end = i;
  return s;
}

int64_t Value(const Scan& s) { return s.negative ? -s.magnitude : s.magnitude; }

}  // namespace

std::optional<int32_t> TextToInt(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  const Scan s = ScanSignedDigits(text, i);
  if (s.digits == 0 || s.end != text.size()) return std::nullopt;
  const int64_t value = Value(s);
  if (value > INT32_MAX || value < INT32_MIN) return std::nullopt;
  return static_cast<int32_t>(value);
}

std::optional<int32_t> LeadingInteger(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  const Scan s = ScanSignedDigits(text, i);
  if (s.digits == 0) return std::nullopt;
  return static_cast<int32_t>(std::clamp<int64_t>(Value(s), INT32_MIN, INT32_MAX));
}

std::string IntToText(int64_t value) { return std::to_string(value); }

}  // namespace corvalen
