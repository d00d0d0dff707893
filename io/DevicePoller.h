#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "engine/DeviceEventQueue.h"
#include "io/JoinableThread.h"
#include "io/KernelObjects.h"
#include "io/ModemStatus.h"
#include "io/PortIo.h"
#include "io/SerialPortSlot.h"
#include "io/SwitchSelection.h"

namespace corvalen {

// The tick count the poller stamps events with.
using TickSource = std::function<uint32_t()>;

// One look at both inputs. Every byte the port delivered becomes an event stamped with the tick
// at which it was read, every rising switch line one stamped with the sample that saw it; both go
// into the queue in the order they happened, and nothing here waits for whoever takes them. No
// allocation, no lock: it runs about a thousand times a second.
class PollCycle {
 public:
  // A contact bounces for a few milliseconds when it closes: after a rising edge a line's next
  // rise counts only this long after it.
  static constexpr uint32_t kSwitchHoldOffMs = 100;

  PollCycle(DeviceEventQueue& queue, SerialSource& serial, SwitchSelection& switches, PortIo& io,
            TickSource tick, DeviceEventHooks hooks = {})
      : queue_(queue),
        serial_(serial),
        switches_(switches),
        io_(io),
        tick_(std::move(tick)),
        hooks_(std::move(hooks)) {}

  // The wait before a cycle: for the next tick or for bytes, whichever comes first.
  KernelEvent::Wake WaitForTickOrBytes(KernelEvent& tick);
  void Sample();
  // After a cycle that bytes woke: a port that woke it without a byte is watched no more.
  void AfterByteWake();
  // Wall-clock milliseconds of the last byte or switch rise; 0 before the first.
  int64_t LastEventMs() const { return lastEventMs_.load(std::memory_order_relaxed); }

 private:
  void SampleSerial(uint32_t tick);
  void SampleSwitch(int32_t base, uint32_t tick);
  void NoteEvent();
  void Queue(const DeviceEvent& event);

  DeviceEventQueue& queue_;
  SerialSource& serial_;
  SwitchSelection& switches_;
  PortIo& io_;
  TickSource tick_;
  DeviceEventHooks hooks_;
  int64_t wallMs_ = 0;  // the wall clock at this look
  bool queuedAny_ = false;
  bool lastReadGotBytes_ = false;
  ModemLines levels_;                   // at the last switch sample
  std::array<uint32_t, 2> lastRise_{};  // tick of each line's last accepted rise
  std::array<bool, 2> rose_{};          // whether it has risen since the selection
  uint64_t selection_ = 0;
  std::atomic<int64_t> lastEventMs_{0};
};

// The poller thread: one cycle per "ComInGet" or arrival of bytes, for as long as "ComInExec" is
// set.
class DevicePoller : public JoinableThread {
  Q_OBJECT

 public:
  DevicePoller(PollCycle& cycle, std::shared_ptr<KernelEvent> comInExec,
               std::shared_ptr<KernelEvent> comInGet)
      : cycle_(cycle), exec_(std::move(comInExec)), get_(std::move(comInGet)) {}

 protected:
  void Loop() override;

 private:
  PollCycle& cycle_;
  std::shared_ptr<KernelEvent> exec_;
  std::shared_ptr<KernelEvent> get_;
};

}  // namespace corvalen
