// ParseDuration must return a duration or an error code for any text, and read back what it formats.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "core/TimeText.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const int32_t ms = corvalen::ParseDuration(text);
  if (ms < -4) std::abort();

  if (size >= 4) {
    int32_t value;
    std::memcpy(&value, data, sizeof value);
    const std::string formatted = corvalen::FormatDuration(value);
    if (value >= 0 && value <= 359999999 && corvalen::ParseDuration(formatted) != value) std::abort();
  }
  return 0;
}
