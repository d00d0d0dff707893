#pragma once

#include <chrono>
#include <cstdint>

namespace corvalen {

// Milliseconds from the monotonic clock: the one place the program reads it.
inline int64_t MonotonicMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

// The tick count: the monotonic milliseconds wrapping modulo 2^32, as the lap arithmetic expects.
inline uint32_t TickNow() { return static_cast<uint32_t>(MonotonicMs()); }

// Tick arithmetic is 32-bit with wrap-around, so a wrap of the tick counter inside a run does not
// disturb the times. Also subtracts two signed millisecond counts the same way.
inline int32_t TickDiff(uint32_t later, uint32_t earlier) {
  return static_cast<int32_t>(later - earlier);
}

}  // namespace corvalen
