// Which samples of the switch's lines count: rising edges of a settled line only.
#include <gtest/gtest.h>

#include <vector>

#include "io/SwitchEdges.h"

namespace corvalen {
namespace {

// A line's level from one tick on: DSR and CTS.
struct Level {
  uint32_t tick;
  bool dsr;
  bool cts = false;
};

// Samples every millisecond from `from` to `to`, holding each level until the next; the ticks at
// which a rise counted, with the lines that rose.
std::vector<std::pair<uint32_t, uint8_t>> CountedRises(SwitchEdges::Seeding seeding,
                                                       ModemLines atStart,
                                                       const std::vector<Level>& levels,
                                                       uint32_t from, uint32_t to) {
  SwitchEdges edges;
  edges.Start(seeding, atStart, from);
  std::vector<std::pair<uint32_t, uint8_t>> counted;
  std::size_t next = 0;
  ModemLines now = atStart;
  for (uint32_t tick = from; tick != to; ++tick) {
    while (next < levels.size() && levels[next].tick == tick) {
      now = {levels[next].dsr, levels[next].cts};
      ++next;
    }
    if (const uint8_t risen = edges.Sample(now, tick)) counted.emplace_back(tick, risen);
  }
  return counted;
}

TEST(SwitchEdges, BouncePatterns) {
  using Seeding = SwitchEdges::Seeding;
  using Counted = std::vector<std::pair<uint32_t, uint8_t>>;
  const struct {
    const char* name;
    std::vector<Level> levels;
    Counted counted;
  } cases[] = {
      {"one clean press", {{10, true}, {60, false}}, {{10, 1}}},
      {"a closing contact that bounces for 5 ms",
       {{10, true}, {11, false}, {12, true}, {13, false}, {15, true}, {60, false}},
       {{10, 1}}},
      {"held 200 ms, bouncing as it opens",
       {{10, true}, {210, false}, {211, true}, {213, false}, {214, true}, {216, false}},
       {{10, 1}}},
      {"held 2 s, bouncing as it opens",
       {{10, true}, {2010, false}, {2011, true}, {2012, false}},
       {{10, 1}}},
      {"held 200 ms, then pressed again 150 ms after it opened",
       {{10, true}, {210, false}, {360, true}, {400, false}},
       {{10, 1}, {360, 1}}},
      {"two presses 100 ms apart, each low for 50 ms",
       {{10, true}, {60, false}, {110, true}, {160, false}},
       {{10, 1}}},
      {"two presses 300 ms apart",
       {{10, true}, {160, false}, {310, true}, {460, false}},
       {{10, 1}, {310, 1}}},
      {"a line held high gives one rise", {{10, true}}, {{10, 1}}},
      {"the clear contact", {{10, false, true}, {60, false, false}}, {{10, 2}}},
      {"both at once", {{10, true, true}, {60, false, false}}, {{10, 3}}},
      {"CTS rising while DSR is held", {{10, true}, {300, true, true}}, {{10, 1}, {300, 2}}},
      {"each line settles on its own",
       {{10, true}, {20, false}, {25, false, true}, {30, true, true}},
       {{10, 1}, {25, 2}}},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CountedRises(Seeding::Zero, {}, c.levels, 0, 3000), c.counted) << c.name;
}

TEST(SwitchEdges, SeedingDecidesWhetherAClosedContactCounts) {
  using Seeding = SwitchEdges::Seeding;
  using Counted = std::vector<std::pair<uint32_t, uint8_t>>;
  const ModemLines closed{true, false};
  // At start-up a contact already closed is no lap until it opens and closes again; chosen in
  // the properties dialog, it is one at the first sample.
  EXPECT_EQ(CountedRises(Seeding::FromLines, closed, {{500, false}, {700, true}}, 0, 1000),
            (Counted{{700, 1}}));
  EXPECT_EQ(CountedRises(Seeding::Zero, closed, {{500, false}, {700, true}}, 0, 1000),
            (Counted{{0, 1}, {700, 1}}));
  // Closed soon after the start: its first rise counts whatever came before.
  EXPECT_EQ(CountedRises(Seeding::FromLines, {}, {{5, true}}, 0, 100), (Counted{{5, 1}}));
}

TEST(SwitchEdges, TheHoldOffSpansAWrapOfTheTickCount) {
  using Counted = std::vector<std::pair<uint32_t, uint8_t>>;
  const uint32_t start = 0xFFFFFF00u;
  EXPECT_EQ(CountedRises(SwitchEdges::Seeding::Zero, {},
                         {{start + 10, true},
                          {start + 100, false},
                          {start + 150, true},
                          {start + 200, false},
                          {start + 400, true}},
                         start, start + 1000),
            (Counted{{start + 10, 1}, {start + 400, 1}}));
}

}  // namespace
}  // namespace corvalen
