/*
 * Checks that an event's stamp is used as its tick only when it is at most 1000 ms behind now, and
 * that now is used otherwise.
 */
#include <gtest/gtest.h>

#include "core/EventTick.h"

namespace corvalen {
namespace {

// Age has to be counted modulo 2^32: from 0xFFFFFF00 to 0x40 is 320 ms.
TEST(EventTick, TrustsOnlyAStampFromTheLastSecond) {
  const struct {
    const char* name;
    uint64_t stamp;
    uint32_t now;
    uint32_t tick;
  } cases[] = {
      {"a press handled 160 ms late", 99840, 100000, 99840},
      {"the same millisecond", 100000, 100000, 100000},
      {"exactly a second old", 99000, 100000, 99000},
      {"older than a second: now", 98999, 100000, 100000},
      {"no stamp: now", 0, 100000, 100000},
      {"in the future: now", 100005, 100000, 100000},
      {"across the tick counter's wrap", 0xFFFFFF00u, 0x40u, 0xFFFFFF00u},
      {"a 64-bit stamp keeps its low 32 bits", (uint64_t{7} << 32) | 99900, 100000, 99900},
  };
  for (const auto& c : cases) EXPECT_EQ(EventTick(c.stamp, c.now), c.tick) << c.name;
}

}  // namespace
}  // namespace corvalen
