#include "core/TickCount.h"
#include "core/Stopwatch.h"

namespace corvalen {

// While the reset question is open a device lap answers it. A lap sooner than the minimum lap
// time after the one before is a second detection of the same passing (or two bytes a loaded
// kernel handed over in one read): it would become the run's best lap, so it is counted and
// dropped. Only a lap of a running watch is refused; a start or a restart is never too soon.
void Stopwatch::DeviceLap(uint32_t tick, int64_t wallMs) {
  if (clearQuestionOpen_) {
    host_.AnswerReset(false);
    return;
  }
  if (state_ == RunState::Running && settings_.MinimumLapMs > 0) {
    const int32_t split = TickDiff(tick + static_cast<uint32_t>(heldTotal_), startTick_);
    const int32_t gap = split - lastSplit_;
    if (gap < settings_.MinimumLapMs) {
      ++refused_.count;
      refused_.lastGapMs = gap;
      return;
    }
  }
  LapCapture(tick, wallMs);
}

void Stopwatch::DeviceClear() {
  if (clearQuestionOpen_)
    host_.AnswerReset(true);
  else
    Clear();
}

// "@" is a lap and "*" a clear; every other byte means nothing. A switch event that raised both
// lines is a lap, then a clear.
void Stopwatch::ActOnDeviceEvent(const DeviceEvent& event) {
  if (event.source == DeviceEvent::Source::Serial) {
    if (event.value == '@') DeviceLap(event.tick, event.wallMs);
    if (event.value == '*') DeviceClear();
    return;
  }
  if (event.value & 1) DeviceLap(event.tick, event.wallMs);
  if (event.value & 2) DeviceClear();
}

void Stopwatch::TakeDeviceEvents(const NextDeviceEvent& next, std::optional<uint32_t> pressTick) {
  bool pressWaits = pressTick.has_value();
  const uint32_t press = pressTick.value_or(0);
  for (DeviceEvent event; next(event);) {
    if (pressWaits && TickDiff(event.tick, press) > 0) {
      LapCapture(press);
      pressWaits = false;
    }
    ActOnDeviceEvent(event);
  }
  if (pressWaits) LapCapture(press);
}

}  // namespace corvalen
