#include "engine/Stopwatch.h"

namespace corvalen {

void Stopwatch::DeviceLap(uint32_t tick) {
  if (confirmOpen_)
    host_.AnswerReset(false);
  else
    LapCapture(tick);
}

void Stopwatch::DeviceClear() {
  if (confirmOpen_)
    host_.AnswerReset(true);
  else
    Clear();
}

// "@" is a lap and "*" a clear; every other byte means nothing. A switch event that raised both
// lines is a lap, then a clear.
void Stopwatch::ActOnDeviceEvent(const DeviceEvent& event) {
  if (event.source == DeviceEvent::Source::Serial) {
    if (event.value == '@') DeviceLap(event.tick);
    if (event.value == '*') DeviceClear();
    return;
  }
  if (event.value & 1) DeviceLap(event.tick);
  if (event.value & 2) DeviceClear();
}

}  // namespace corvalen
