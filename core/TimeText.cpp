#include "core/TimeText.h"

#include <cstdio>

#include "core/IntText.h"

namespace corvalen {
namespace {

// A field reads as the settings' integers do (leading blanks, one sign, digits to its end); no
// number, or a negative one, is unreadable.
int32_t ReadField(std::string_view field) { return TextToInt(field).value_or(-1); }

std::string_view FieldAt(std::string_view text, std::size_t from, std::size_t length) {
  if (from >= text.size()) return {};
  return text.substr(from, length);
}

bool IsBlankOrControl(char c) { return static_cast<unsigned char>(c) <= 32; }

}  // namespace

std::string FormatDuration(int32_t ms) {
  if (ms < 0) return "--:--:--.---";
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", ms / 3600000, (ms / 60000) % 60,
                (ms / 1000) % 60, ms % 1000);
  return text;
}

int32_t ParseDuration(std::string_view text) {
  while (!text.empty() && IsBlankOrControl(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlankOrControl(text.back())) text.remove_suffix(1);

  const int32_t hours = ReadField(FieldAt(text, 0, 2));
  if (hours < 0) return -1;
  const int32_t minutes = ReadField(FieldAt(text, 3, 2));
  if (minutes < 0) return -2;
  const int32_t seconds = ReadField(FieldAt(text, 6, 2));
  if (seconds < 0) return -3;
  const int32_t millis = ReadField(FieldAt(text, 9, 3));
  if (millis < 0) return -4;
  return hours * 3600000 + minutes * 60000 + seconds * 1000 + millis;
}

}  // namespace corvalen
