#include "devices/SwitchEdges.h"

#include "core/TickCount.h"

namespace corvalen {

void SwitchEdges::Start(Seeding seeding, const ModemLines& lines, uint32_t tick) {
  const bool fromLines = seeding == Seeding::FromLines;
  lines_ = {};
  lines_[0].high = fromLines && lines.dsr;
  lines_[1].high = fromLines && lines.cts;
  for (Line& line : lines_) line.lowSince = tick;
}

uint8_t SwitchEdges::Sample(const ModemLines& lines, uint32_t tick) {
  uint8_t risen = 0;
  if (Rises(lines_[0], lines.dsr, tick)) risen |= 1u;
  if (Rises(lines_[1], lines.cts, tick)) risen |= 2u;
  return risen;
}

uint8_t SwitchEdges::Changes(const ModemChanges& changes, uint32_t tick) {
  uint8_t risen = 0;
  if (RisesWithin(lines_[0], changes.lines.dsr, changes.dsrChanges, tick)) risen |= 1u;
  if (RisesWithin(lines_[1], changes.lines.cts, changes.ctsChanges, tick)) risen |= 2u;
  return risen;
}

// The line steps through each change, alternating, to end at `high`. A count that does not fit
// the levels (a change the driver missed) is one short. Past three changes in one look the
// outcome is that of two or three (only the first rise can count, and any fall before or after
// it makes the line low since `tick`), so a long bounce is not walked through.
bool SwitchEdges::RisesWithin(Line& line, bool high, uint32_t changes, uint32_t tick) {
  if ((changes % 2 == 1) != (line.high != high)) ++changes;
  if (changes > 3) changes = 2 + changes % 2;
  bool rose = false;
  for (uint32_t i = 0; i < changes; ++i) rose = Rises(line, !line.high, tick) || rose;
  return rose;
}

bool SwitchEdges::Rises(Line& line, bool high, uint32_t tick) {
  const bool wasHigh = line.high;
  line.high = high;
  if (wasHigh && !high) line.lowSince = tick;
  if (wasHigh || !high) return false;
  const auto settled = [tick](uint32_t since) {
    return TickDiff(tick, since) >= static_cast<int32_t>(kHoldOffMs);
  };
  if (line.counted && (!settled(line.lastRise) || !settled(line.lowSince))) return false;
  line.counted = true;
  line.lastRise = tick;
  return true;
}

}  // namespace corvalen
