#pragma once

#include <memory>
#include <string>

#include "core/DeviceEventQueue.h"
#include "devices/DeviceState.h"
#include "devices/DeviceThread.h"
#include "core/PortsConfig.h"
#include "devices/SwitchEdges.h"
#include "devices/SwitchLines.h"
#include "core/Messages.h"
#include "core/Settings.h"

namespace corvalen {

// What the window's status line says of the selected input.
struct DeviceStatus {
  std::string port;    // "COM1", "SW2"; empty when none is selected
  std::string device;  // the path it leads to
  DeviceState state = DeviceState::None;
  int64_t lastEventMs = 0;  // wall clock of the last byte or switch rise; 0: none yet
};

// The device inputs as the session sees them: the input the settings name, watched by the device
// thread, whose stamped events the session takes in the order they happened. Every event stamped
// while its port was open is kept until taken, whatever was switched or pulled since.
class DeviceInputs {
 public:
  // How the previous switch levels are seeded when a switch is selected: at start-up from the
  // lines, so a contact already closed gives no lap; from the properties dialog as low, so a line
  // already high counts as a rising edge.
  using SwitchSeeding = SwitchEdges::Seeding;

  // A null `lines` reads the switch through the modem lines of its tty; a null `tick` stamps
  // with the monotonic clock's milliseconds.
  DeviceInputs(Settings& settings, Messages& messages, SwitchLines* lines = nullptr,
               TickSource tick = {});
  ~DeviceInputs();
  DeviceInputs(const DeviceInputs&) = delete;
  DeviceInputs& operator=(const DeviceInputs&) = delete;

  // Reads "ports.cfg" in settings.ProgramFolder: at start-up, where what it does not understand
  // is reported once, and at each OK of the properties dialog.
  void ReadPorts(bool report);
  // Where a port name leads, by the last "ports.cfg" read.
  std::string DeviceFor(const std::string& name) const { return ports_.DeviceFor(name); }
  // The input PortDesignator names, compared exactly as written: a serial port (a failure is
  // reported and empties the designator), a port switch, or none (an unknown name is emptied).
  void SelectInput(SwitchSeeding seeding);
  // Lets whatever input was selected go; SelectInput then picks the new one.
  void CloseInput();
  // Who is told of each event as the device thread queues it; set before Start.
  void SetHooks(DeviceEventHooks hooks) { thread_.SetHooks(std::move(hooks)); }
  // Starts the device thread; what the port held before this is no command. False when the
  // thread cannot run: the system gave it nothing to wait on, and no device is read.
  bool Start();
  bool Running() const { return thread_.isRunning(); }
  // Ends the device thread and lets the input go. Safe to call twice.
  void Stop();

  // The next event, in the order they happened.
  bool NextEvent(DeviceEvent& event) { return queue_.Pop(event); }
  std::size_t EventsWaiting() const { return queue_.Waiting(); }
  DeviceStatus Status() const;
  // Events lost because the session fell too far behind.
  uint64_t DroppedEvents() const { return queue_.Dropped(); }
  // Bytes that meant nothing ("@" and "*" are all a timing device sends).
  uint64_t IgnoredBytes() const { return thread_.IgnoredBytes(); }
  bool SerialSelected() const { return thread_.Chosen() == InputChoice::Kind::Serial; }
  bool SwitchSelected() const { return thread_.Chosen() == InputChoice::Kind::Switch; }

 private:
  void OpenSerial(const std::string& name);
  static bool IsMissingDevice(const std::string& device);
  static void Drain(SerialPort& port);

  Settings& settings_;
  Messages& messages_;
  PortsConfig ports_;
  std::unique_ptr<SwitchLines> ownLines_;
  DeviceEventQueue queue_;
  DeviceThread thread_;  // last: it ends before what it uses goes
};

}  // namespace corvalen
