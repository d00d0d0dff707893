#include "core/IntText.h"
#include "core/Stopwatch.h"
#include "core/TimeText.h"

namespace corvalen {
namespace {

// The longest interval whose milliseconds fit in 32 bits; longer ones mean no alarm.
constexpr int32_t kMaxAlarmInterval = INT32_MAX / 1000;

}  // namespace

void Stopwatch::DisplayTick() {
  const uint32_t now = host_.Clock().Tick();
  int32_t measure = 0;
  switch (state_) {
    case RunState::Running:
      measure = TickDiff(now + static_cast<uint32_t>(heldTotal_), startTick_);
      readOuts_.total = FormatDuration(measure);
      readOuts_.currentLap = FormatDuration(
          TickDiff(static_cast<uint32_t>(measure), static_cast<uint32_t>(lastSplit_)));
      break;
    case RunState::Ready:
      lastSplit_ = 0;
      readOuts_.total = FormatDuration(0);
      readOuts_.currentLap = FormatDuration(0);
      break;
    case RunState::Stopped: {
      // The read-outs stand still on the stop lap, the row above the stop mark.
      measure = TickDiff(now, startTick_);
      const int stopLap = table_.Count() - 2;
      if (stopLap >= 0) {
        readOuts_.total = table_.Row(stopLap).split;
        readOuts_.currentLap = table_.Row(stopLap).lapTime;
      }
      break;
    }
  }
  readOuts_.clock = host_.LongTimeNow();
  SoundAlarmIfDue(measure);
}

void Stopwatch::SoundAlarmIfDue(int32_t measure) {
  const int32_t interval = settings_.AlarmInterval;
  if (interval <= 0 || interval > kMaxAlarmInterval) return;
  if (TickDiff(static_cast<uint32_t>(measure), static_cast<uint32_t>(lastSplit_)) <=
      interval * 1000)
    return;
  if (settings_.AlarmSoundMode == "0" || !alarmArmed_) return;

  // A mode that is no number is silent; the alarm is used up for this lap all the same.
  const auto mode = TextToInt(settings_.AlarmSoundMode);
  if (mode == 1)
    host_.PlaySound("");
  else if (mode == 2)
    host_.PlaySound(settings_.AlarmSoundFile);
  alarmArmed_ = false;
}

}  // namespace corvalen
