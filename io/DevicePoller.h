#pragma once

#include <atomic>
#include <memory>

#include "engine/InputHandoff.h"
#include "io/JoinableThread.h"
#include "io/KernelObjects.h"
#include "io/PortIo.h"
#include "io/SerialPortSlot.h"
#include "io/SwitchSelection.h"

namespace corvalen {

using TickSource = uint32_t (*)();

// One sample of both inputs, stamped with the tick at which it was taken. No allocation, no lock,
// no blocking: it runs about a thousand times a second.
class PollCycle {
 public:
  PollCycle(InputHandoff& handoff, SerialSource& serial, SwitchSelection& switches, PortIo& io,
             TickSource tick)
      : h_(handoff), serial_(serial), switches_(switches), io_(io), tick_(tick) {}

  // The wait before a cycle: for the next tick, and while no batch is pending also for bytes.
  KernelEvent::Wake WaitForTickOrBytes(KernelEvent& tick);
  void Sample();
  // After a cycle that bytes woke: a port that woke it without a byte is watched no more.
  void AfterByteWake();

 private:
  void SampleSerial();
  void SampleSwitch(int32_t base);

  InputHandoff& h_;
  SerialSource& serial_;
  SwitchSelection& switches_;
  PortIo& io_;
  TickSource tick_;
};

// The poller thread: one cycle per "ComInGet", for as long as "ComInExec" is set.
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
