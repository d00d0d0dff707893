#include "IntText.h"
#include "Stopwatch.h"
#include "TimeText.h"

namespace corvalen {
namespace {

// The longest interval whose milliseconds fit in 32 bits; longer ones mean no alarm.
constexpr int32_t kMaxAlarmInterval = INT32_MAX / 1000;

int32_t Sub32(int32_t a, int32_t b) {
  return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

}  // namespace

void Stopwatch::DisplayTick() {
  const uint32_t now = host.TickCount();
  int32_t measure = 0;
  switch (State) {
    case RunState::Running:
      measure = TickDiff(now + static_cast<uint32_t>(HeldTotal), StartTick);
      readOuts.total = MakeTimeFormat(measure);
      readOuts.currentLap = MakeTimeFormat(Sub32(measure, LastSplit));
      break;
    case RunState::Ready:
      LastSplit = 0;
      readOuts.total = MakeTimeFormat(0);
      readOuts.currentLap = MakeTimeFormat(0);
      break;
    case RunState::Stopped: {
      // The read-outs stand still on the stop lap, the row above the stop mark.
      measure = TickDiff(now, StartTick);
      const int stopLap = table.Count() - 2;
      if (stopLap >= 0) {
        readOuts.total = table.Row(stopLap).split;
        readOuts.currentLap = table.Row(stopLap).lapTime;
      }
      break;
    }
  }
  readOuts.clock = host.LongTimeNow();
  SoundAlarmIfDue(measure);
}

void Stopwatch::SoundAlarmIfDue(int32_t measure) {
  const int32_t interval = settings.AlarmInterval;
  if (interval <= 0 || interval > kMaxAlarmInterval) return;
  if (Sub32(measure, LastSplit) <= interval * 1000) return;
  if (settings.AlarmSoundMode == "0" || !AlarmArmed) return;

  // A mode that is no number is silent; the alarm is used up for this lap all the same.
  const auto mode = TextToInt(settings.AlarmSoundMode);
  if (mode == 1)
    host.PlaySound("");
  else if (mode == 2)
    host.PlaySound(settings.AlarmSoundFile);
  AlarmArmed = false;
}

}  // namespace corvalen
