// Which looks at the switch's lines count: rising edges of a settled line only, whether the lines
// are sampled every millisecond or looked at when they change.
#include <gtest/gtest.h>

#include <vector>

#include "devices/SwitchEdges.h"

namespace corvalen {
namespace {

using Seeding = SwitchEdges::Seeding;
using Counted = std::vector<std::pair<uint32_t, uint8_t>>;

// The lines' levels from one tick on: DSR and CTS.
struct Level {
  uint32_t tick;
  bool dsr;
  bool cts = false;
};

// How the thread looks at the lines.
enum class Watch { Sampled, OnChange };

// The ticks at which a rise counted, with the lines that rose. Sampled: every millisecond from
// `from` to `to`, each level held until the next. On change: one look as the switch opens (the
// device thread's first look) and one at each tick where a level changes.
Counted CountedRises(Watch watch, Seeding seeding, ModemLines atStart,
                     const std::vector<Level>& levels, uint32_t from, uint32_t to) {
  SwitchEdges edges;
  edges.Start(seeding, atStart, from);
  Counted counted;
  if (watch == Watch::OnChange) {
    if (const uint8_t risen = edges.Sample(atStart, from)) counted.emplace_back(from, risen);
    ModemLines was = atStart;
    for (const Level& level : levels) {
      const ModemChanges changes{
          {level.dsr, level.cts}, was.dsr != level.dsr ? 1u : 0u, was.cts != level.cts ? 1u : 0u};
      was = changes.lines;
      if (const uint8_t risen = edges.Changes(changes, level.tick))
        counted.emplace_back(level.tick, risen);
    }
    return counted;
  }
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

constexpr Watch kBothWatches[] = {Watch::Sampled, Watch::OnChange};
const char* Name(Watch watch) { return watch == Watch::Sampled ? "sampled" : "on change"; }

TEST(SwitchEdges, BouncePatterns) {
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
  for (const Watch watch : kBothWatches)
    for (const auto& c : cases)
      EXPECT_EQ(CountedRises(watch, Seeding::Zero, {}, c.levels, 0, 3000), c.counted)
          << c.name << ", " << Name(watch);
}

// Looked at when the lines change, several changes can fall between two looks: a bounce quicker
// than the thread wakes, or a press shorter than that. They all carry the look's stamp.
TEST(SwitchEdges, ChangesWithinOneLook) {
  struct Look {
    uint32_t tick;
    ModemChanges changes;
  };
  const struct {
    const char* name;
    std::vector<Look> looks;
    Counted counted;
  } cases[] = {
      {"a closing contact that bounced three times before the look",
       {{10, {{true, false}, 3, 0}}, {60, {{false, false}, 1, 0}}},
       {{10, 1}}},
      {"a press shorter than the wake: rose and fell before the look",
       {{10, {{false, false}, 2, 0}}, {300, {{true, false}, 1, 0}}},
       {{10, 1}, {300, 1}}},
      {"a closed contact that bounced open and shut: no new lap",
       {{10, {{true, false}, 1, 0}}, {50, {{true, false}, 2, 0}}},
       {{10, 1}}},
      {"held 200 ms, bouncing open within one look, pressed again 150 ms later",
       {{10, {{true, false}, 1, 0}}, {210, {{false, false}, 5, 0}}, {360, {{true, false}, 1, 0}}},
       {{10, 1}, {360, 1}}},
      {"held 200 ms, opening and closing again within one look",
       {{10, {{true, false}, 1, 0}}, {210, {{true, false}, 2, 0}}},
       {{10, 1}}},
      {"a long bounce of nine changes ends high: one lap",
       {{10, {{true, false}, 9, 0}}, {20, {{false, false}, 7, 0}}, {30, {{true, false}, 1, 0}}},
       {{10, 1}}},
      {"a rise the driver did not count still counts", {{10, {{true, false}, 0, 0}}}, {{10, 1}}},
      {"a count one short of the levels is made good",
       {{10, {{true, false}, 2, 0}}, {300, {{false, false}, 0, 0}}, {500, {{true, false}, 1, 0}}},
       {{10, 1}, {500, 1}}},
      {"CTS bouncing while DSR rises",
       {{10, {{true, true}, 1, 4}}, {20, {{true, false}, 0, 1}}},
       {{10, 3}}},
      {"a look with nothing changed", {{10, {{false, false}, 0, 0}}}, {}},
  };
  for (const auto& c : cases) {
    SwitchEdges edges;
    edges.Start(Seeding::Zero, {}, 0);
    Counted counted;
    for (const Look& look : c.looks)
      if (const uint8_t risen = edges.Changes(look.changes, look.tick))
        counted.emplace_back(look.tick, risen);
    EXPECT_EQ(counted, c.counted) << c.name;
  }
}

TEST(SwitchEdges, SeedingDecidesWhetherAClosedContactCounts) {
  const ModemLines closed{true, false};
  for (const Watch watch : kBothWatches) {
    // At start-up a contact already closed is no lap until it opens and closes again; chosen in
    // the properties dialog, it is one at the first look.
    EXPECT_EQ(CountedRises(watch, Seeding::FromLines, closed, {{500, false}, {700, true}}, 0, 1000),
              (Counted{{700, 1}}))
        << Name(watch);
    EXPECT_EQ(CountedRises(watch, Seeding::Zero, closed, {{500, false}, {700, true}}, 0, 1000),
              (Counted{{0, 1}, {700, 1}}))
        << Name(watch);
    // Closed soon after the start: its first rise counts whatever came before.
    EXPECT_EQ(CountedRises(watch, Seeding::FromLines, {}, {{5, true}}, 0, 100), (Counted{{5, 1}}))
        << Name(watch);
  }
}

TEST(SwitchEdges, TheHoldOffSpansAWrapOfTheTickCount) {
  const uint32_t start = 0xFFFFFF00u;
  for (const Watch watch : kBothWatches)
    EXPECT_EQ(CountedRises(watch, Seeding::Zero, {},
                           {{start + 10, true},
                            {start + 100, false},
                            {start + 150, true},
                            {start + 200, false},
                            {start + 400, true}},
                           start, start + 1000),
              (Counted{{start + 10, 1}, {start + 400, 1}}))
        << Name(watch);
}

}  // namespace
}  // namespace corvalen
