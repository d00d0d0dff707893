#pragma once

#include <chrono>
#include <cstdint>

namespace corvalen {

// Milliseconds from the monotonic clock, wrapping modulo 2^32 like the lap arithmetic expects.
inline uint32_t GetTickCount() {
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now().time_since_epoch());
  return static_cast<uint32_t>(ms.count());
}

}  // namespace corvalen
