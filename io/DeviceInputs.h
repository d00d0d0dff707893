#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "base/TickCount.h"
#include "engine/DeviceEventQueue.h"
#include "io/DevicePoller.h"
#include "io/KernelObjects.h"
#include "io/MillisecondTimer.h"
#include "io/PeriodicTimer.h"
#include "io/PortIo.h"
#include "io/PortsConfig.h"
#include "io/SerialPortSlot.h"
#include "io/SwitchSelection.h"
#include "io/TickRelay.h"
#include "settings/Messages.h"
#include "settings/Settings.h"

namespace corvalen {

// What the window's status line says of the selected input.
struct DeviceStatus {
  std::string port;    // "COM1", "SW2"; empty when none is selected
  std::string device;  // the path it leads to
  DeviceState state = DeviceState::None;
  int64_t lastEventMs = 0;  // wall clock of the last byte or switch rise; 0: none yet
};

// The whole device chain: the 1 ms timer wakes the relay thread, which wakes the poller, which
// reads the serial port (it also wakes when bytes arrive) and samples the port switch, and
// queues each event it saw, stamped, for the display tick. It comes to life in the start-up's order
// (relay, then the input the settings name, then the poller, then the timer) and its destructor
// stops it all, in the reverse order of the members below, so no thread is ever left waiting on an
// object that has gone.
class DeviceInputs {
 public:
  // How the previous switch levels are seeded when a switch is selected: at start-up from the
  // lines, so a contact already closed gives no lap; from the properties dialog with 0, so a line
  // already high counts as a rising edge.
  using SwitchSeeding = SwitchSelection::Seeding;

  // A null portIo reads the switch through the modem lines of the ttys; tick stamps the samples.
  DeviceInputs(Settings& settings, Messages& messages, PortIo* portIo = nullptr,
               TickSource tick = &GetTickCount);
  ~DeviceInputs();
  DeviceInputs(const DeviceInputs&) = delete;
  DeviceInputs& operator=(const DeviceInputs&) = delete;

  // The tick chain's objects and the relay thread; the poller waits for them.
  void StartRelay();
  // Reads "ports.cfg" in settings.ProgramFolder: at start-up, where what it does not understand
  // is reported once, and at each OK of the properties dialog.
  void ReadPorts(bool report);
  // Where a port name leads, by the last "ports.cfg" read.
  std::string DeviceFor(const std::string& name) const { return ports_.DeviceFor(name); }
  // The input PortDesignator names, compared exactly as written: a serial port (a failure is
  // reported and empties the designator), a port switch, or none (an unknown name is emptied).
  void SelectInput(SwitchSeeding seeding);
  // Closes whatever input was selected; SelectInput then picks the new one.
  void CloseInput();
  // Who is told of each event as the device thread queues it; set before StartPoller.
  void SetHooks(DeviceEventHooks hooks) { hooks_ = std::move(hooks); }
  // Drains what the port already holds (nothing received before this point is a command) and
  // starts the poller.
  void StartPoller();
  // The millisecond timer; 0, or -1 when it cannot run.
  int32_t StartTimer();
  // Stops the poller, closes the port, stops the timer and ends the relay. Safe to call twice.
  void Stop();

  // The display tick: the next event of the selected inputs, in the order they happened.
  bool NextEvent(DeviceEvent& event);
  std::size_t EventsWaiting() const { return queue_.Waiting(); }
  DeviceStatus Status() const;
  // Events lost because the display tick fell too far behind.
  uint64_t DroppedEvents() const { return queue_.Dropped(); }

  SerialPortSlot& ComPort() { return comPort_; }
  int32_t SwitchBase() const { return switches_.Requested(); }
  MillisecondTimer& Timer() { return timer_; }

 private:
  void OpenComPort(const std::string& name);
  static bool IsMissingDevice(const std::string& device);
  void DrainComPort();

  Settings& settings_;
  Messages& messages_;
  TickSource tick_;
  DeviceEventHooks hooks_;

  // Declared in the order of building; destroyed in reverse.
  std::unique_ptr<PortIo> ownPortIo_;
  PortIo* portIo_;
  DeviceEventQueue queue_;
  PortsConfig ports_;
  SerialPortSlot comPort_;
  SwitchSelection switches_;
  PeriodicTimer timerService_;
  MillisecondTimer timer_{timerService_};
  std::shared_ptr<KernelEvent> timer1Start_;
  std::shared_ptr<KernelMutex> timer1Busy_;
  std::shared_ptr<KernelEvent> comInGet_;
  std::unique_ptr<TickRelay> relay_;
  std::shared_ptr<KernelEvent> comInExec_;
  std::shared_ptr<KernelEvent> comInExec2_;
  std::unique_ptr<PollCycle> cycle_;
  std::unique_ptr<DevicePoller> poller_;
};

}  // namespace corvalen
