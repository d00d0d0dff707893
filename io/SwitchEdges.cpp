/*
 * Turns successive DSR and CTS levels into a mask of accepted rising edges. Start sets the
 * previous levels, and Sample compares with them and replaces them.
 */
#include "io/SwitchEdges.h"

#include "base/TickCount.h"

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

bool SwitchEdges::Rises(Line& line, bool high, uint32_t tick) {
  const bool wasHigh = line.high;
  line.high = high;
  if (wasHigh && !high) line.lowSince = tick;
  if (wasHigh || !high) return false;
  const auto settled = [tick](uint32_t since) {
    return TickDiff(tick, since) >= static_cast<int32_t>(kHoldOffMs);
  };
  // Once a rise has counted, the next needs kHoldOffMs both since that rise and since the line
  // last fell. A refused rise has still updated the level, so the line must fall before it can
  // count again.
  if (line.counted && (!settled(line.lastRise) || !settled(line.lowSince))) return false;
  line.counted = true;
  line.lastRise = tick;
  return true;
}

}  // namespace corvalen
