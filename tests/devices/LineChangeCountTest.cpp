// How often a modem line changed between two looks, from a driver's count and the line's level.
#include <gtest/gtest.h>

#include <vector>

#include "devices/LineChangeCount.h"

namespace corvalen {
namespace {

// A change flips the level, so a look's changes are odd when the level differs and even when it
// does not, and each row keeps to that. Where the rise in the driver's count disagrees, the level
// decides: from 0, a count of 1 with the level unchanged is 2 changes.
TEST(LineChangeCount, LooksAtCountsAndLevels) {
  struct Look {
    // The driver's running total, not the rise since the last look.
    uint32_t count;
    bool levelDiffers;
    uint32_t changes;
  };
  const struct {
    const char* name;
    uint32_t start;
    std::vector<Look> looks;
  } cases[] = {
      {"each change its own look", 0, {{1, true, 1}, {2, true, 1}, {2, false, 0}}},
      {"a bounce of three changes before the look", 0, {{3, true, 3}, {4, true, 1}}},
      {"a press shorter than the wake", 7, {{9, false, 2}}},
      {"two quick changes the driver counted as one",
       0,
       {{1, false, 2}, {2, true, 1}, {3, true, 1}}},
      {"a change between the count and the level, counted at the next look",
       0,
       {{0, true, 1}, {1, false, 0}, {2, true, 1}}},
      {"a change between the count and the level, and one more after it",
       0,
       {{0, true, 1}, {2, true, 1}}},
      {"the driver's count wraps", 0xFFFFFFFFu, {{0, true, 1}, {2, false, 2}}},
      {"nothing changed", 5, {{5, false, 0}, {5, false, 0}}},
  };
  for (const auto& c : cases) {
    // One counter serves all looks of a case, because a change taken early is set off later: after
    // {0, true} gives 1, a count of 1 gives 0.
    LineChangeCount line;
    line.Start(c.start);
    std::vector<uint32_t> taken, expected;
    for (const Look& look : c.looks) {
      taken.push_back(line.Take(look.count, look.levelDiffers));
      expected.push_back(look.changes);
    }
    EXPECT_EQ(taken, expected) << c.name;
  }
}

}  // namespace
}  // namespace corvalen
