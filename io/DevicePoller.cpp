#include "io/DevicePoller.h"

#include "io/ModemStatus.h"
#include "io/TickCpu.h"

namespace corvalen {

// While a batch is pending the port is not looked at, so it is not waited on either.
KernelEvent::Wake PollCycle::WaitForTickOrBytes(KernelEvent& tick) {
  const bool pending = h_.SerialPending.load(std::memory_order_acquire) != 0;
  return serial_.WaitForTickOrBytes(tick, !pending);
}

void PollCycle::Sample() {
  SampleSerial();
  const int32_t base = switches_.Current(io_, h_);
  if (h_.SwitchPending.load(std::memory_order_acquire) == 0 && base != 0) SampleSwitch(base);
}

void PollCycle::AfterByteWake() {
  if (h_.SerialPending.load(std::memory_order_acquire) == 0) serial_.StopWatching();
}

// While a batch is pending the port is not looked at: later bytes wait in the driver's queue and
// come with the tick of the sample that sees them once the earlier ones have been taken.
void PollCycle::SampleSerial() {
  if (h_.SerialPending.load(std::memory_order_acquire) != 0) return;
  uint64_t install = 0;
  const int32_t count = serial_.BytesWaiting(install);
  const uint32_t tick = tick_();
  if (count > 0) {
    h_.SerialTick = tick;
    h_.SerialPort = install;
    h_.SerialCount = count;
    h_.SerialPending.store(1, std::memory_order_release);
  }
}

// Rising edges only; while a detection is pending no sample is taken at all, which is also what
// keeps a bouncing contact to one lap.
void PollCycle::SampleSwitch(int32_t base) {
  const uint32_t tick = tick_();
  const uint8_t status = io_.In(base + 6);
  const auto [dsr, cts] = DecodeModemStatus(status);
  const uint8_t prevDsr = h_.PrevDsr.load(std::memory_order_relaxed);
  const uint8_t prevCts = h_.PrevCts.load(std::memory_order_relaxed);
  if ((prevDsr == 0 && dsr == 1) || (prevCts == 0 && cts == 1)) {
    h_.SwitchTick = tick;
    h_.SwitchBits = dsr + 2u * cts;
    h_.SwitchPending.store(1, std::memory_order_release);
  }
  h_.PrevDsr.store(dsr, std::memory_order_relaxed);
  h_.PrevCts.store(cts, std::memory_order_relaxed);
}

void DevicePoller::Loop() {
  RunOnTickCpu();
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
