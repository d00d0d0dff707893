#pragma once

#include <cstdint>

namespace corvalen {

// The tick at which a press happened. Input events carry the time the system saw them, from the
// same monotonic millisecond clock as the tick count, so a press that a busy window handles late
// still gets its true time. A stamp that is missing (0), in the future, or more than a second old
// (a remote display, a synthetic event) is not trusted: the press is taken as happening now.
inline uint32_t EventTick(uint64_t eventStamp, uint32_t now) {
  constexpr uint32_t kTrustedAge = 1000;
  const auto stamp = static_cast<uint32_t>(eventStamp);
  if (eventStamp == 0 || now - stamp > kTrustedAge) return now;
  return stamp;
}

}  // namespace corvalen
