#include "session/LapAnnouncer.h"

#include "core/LapStats.h"
#include "core/SpokenLap.h"
#include "text/LocalText.h"

namespace corvalen {

void LapAnnouncer::LapRecorded(const LapTable& table, int row) {
  if (!on_ || !speaker_) return;
  const int32_t ms = LapMs(table, row);
  if (ms <= 0) return;  // the start and a restart have no lap time to say
  speaker_->Say(Local(SpokenLapTime(ms, Bytes(Local(table.Row(row).driver)))));
}

}  // namespace corvalen
