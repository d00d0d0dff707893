#include "io/DevicePoller.h"

#include <chrono>

#include "base/TickCount.h"
#include "io/TickPriority.h"

namespace corvalen {

KernelEvent::Wake PollCycle::WaitForTickOrBytes(KernelEvent& tick) {
  return serial_.WaitForTickOrBytes(tick, true);
}

// The stamp is read once, before the port: bytes that come together in one read arrived between
// two looks, and the earlier look is the moment they are known to have been there by.
void PollCycle::Sample() {
  const uint32_t tick = tick_();
  wallMs_ = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::system_clock::now().time_since_epoch())
                .count();
  queuedAny_ = false;
  serial_.Revive(MonotonicMs());
  SampleSerial(tick);
  const int32_t base = switches_.Current(io_, levels_);
  if (base != 0) SampleSwitch(base, tick);
  if (queuedAny_ && hooks_.queued) hooks_.queued();
}

void PollCycle::Queue(const DeviceEvent& event) {
  if (!queue_.Push(event)) return;
  queuedAny_ = true;
  if (hooks_.stamped) hooks_.stamped(event);
}

void PollCycle::AfterByteWake() {
  if (!lastReadGotBytes_) serial_.StopWatching();
}

void PollCycle::SampleSerial(uint32_t tick) {
  char buffer[256];
  lastReadGotBytes_ = false;
  for (;;) {
    uint64_t install = 0;
    const int32_t n = serial_.ReadWaiting(buffer, sizeof buffer, install);
    if (n <= 0) return;
    lastReadGotBytes_ = true;
    NoteEvent();
    for (int32_t i = 0; i < n; ++i)
      Queue({tick, wallMs_, DeviceEvent::Source::Serial, static_cast<uint8_t>(buffer[i]), install});
    if (n < static_cast<int32_t>(sizeof buffer)) return;
  }
}

// Rising edges only, each line on its own: a line that rose less than the hold-off ago is still
// bouncing. A change of selection starts the lines afresh.
void PollCycle::SampleSwitch(int32_t base, uint32_t tick) {
  const uint64_t selection = switches_.Made();
  if (selection != selection_) {
    selection_ = selection;
    rose_ = {};
  }
  const ModemLines now = DecodeModemStatus(io_.In(base + 6));
  const std::array<std::pair<uint8_t, uint8_t>, 2> lines = {std::pair{levels_.dsr, now.dsr},
                                                            std::pair{levels_.cts, now.cts}};
  uint8_t risen = 0;
  for (std::size_t line = 0; line < lines.size(); ++line) {
    const auto [before, after] = lines[line];
    if (before != 0 || after == 0) continue;
    if (rose_[line] && TickDiff(tick, lastRise_[line]) < static_cast<int32_t>(kSwitchHoldOffMs))
      continue;
    rose_[line] = true;
    lastRise_[line] = tick;
    risen |= static_cast<uint8_t>(1u << line);
  }
  levels_ = now;
  if (risen == 0) return;
  NoteEvent();
  Queue({tick, wallMs_, DeviceEvent::Source::Switch, risen, selection});
}

void PollCycle::NoteEvent() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  lastEventMs_.store(std::chrono::duration_cast<std::chrono::milliseconds>(now).count(),
                     std::memory_order_relaxed);
}

void DevicePoller::Loop() {
  AskRealTimePriority();
  for (;;) {
    if (!exec_->TryWait()) return;
    const KernelEvent::Wake wake = cycle_.WaitForTickOrBytes(*get_);
    if (wake == KernelEvent::Wake::Closed) return;  // never a signal
    if (wake == KernelEvent::Wake::TimedOut) continue;
    if (!exec_->TryWait()) continue;
    cycle_.Sample();
    if (wake == KernelEvent::Wake::Readable) cycle_.AfterByteWake();
  }
}

}  // namespace corvalen
