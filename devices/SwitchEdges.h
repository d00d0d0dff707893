#pragma once

#include <array>
#include <cstdint>

#include "devices/SwitchLines.h"

namespace corvalen {

// Which samples of the switch's lines are laps and clears. Only a rising line counts, and only
// when it has settled: a contact bounces for a few milliseconds when it closes and again when it
// opens, so a rise counts only when the line's last counted rise is at least the hold-off ago AND
// the line has been low for the hold-off before it. A contact held closed for seconds that
// chatters as it opens therefore gives one lap, not two.
class SwitchEdges {
 public:
  static constexpr uint32_t kHoldOffMs = 100;

  // How the levels before the first sample are taken: at start-up from the lines as they are, so
  // a contact already closed gives no lap until it opens and closes again; when the switch is
  // chosen in the properties dialog as low, so a line already high counts at the first sample.
  enum class Seeding { FromLines, Zero };

  // A fresh start for a newly opened switch. `lines` are the levels read at `tick` (used only
  // with Seeding::FromLines). Before its first counted rise, a line is taken as settled.
  void Start(Seeding seeding, const ModemLines& lines, uint32_t tick);
  // One sample at `tick`: the lines that rose and count, bit 0 DSR (a lap), bit 1 CTS (a clear).
  uint8_t Sample(const ModemLines& lines, uint32_t tick);
  // The same for every change the lines made since the last look, all stamped `tick`: a line
  // that fell and rose again within one look has bounced and does not count; one that rose from a
  // settled low counts once however often it bounced after.
  uint8_t Changes(const ModemChanges& changes, uint32_t tick);

 private:
  struct Line {
    bool high = false;
    bool counted = false;  // a rise has counted since the start
    uint32_t lastRise = 0;
    uint32_t lowSince = 0;
  };
  static bool Rises(Line& line, bool high, uint32_t tick);
  static bool RisesWithin(Line& line, bool high, uint32_t changes, uint32_t tick);

  std::array<Line, 2> lines_{};
};

}  // namespace corvalen
