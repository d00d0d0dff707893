#pragma once

#include <atomic>
#include <memory>

#include "io/KernelObjects.h"
#include "io/SerialPort.h"

namespace corvalen {

// Where the poller reads the device's bytes.
class SerialSource {
 public:
  virtual ~SerialSource() = default;
  // Reads what has arrived, without waiting: the bytes read, 0 when none had, -1 when there is
  // no port or it has failed. `install` receives which opening of a port was read.
  virtual int32_t ReadWaiting(char* buffer, uint32_t size, uint64_t& install) = 0;
  // Waits for the next tick, or for bytes to arrive when `watch` is set and there is a port to
  // watch, so a byte is stamped when it comes rather than at the next tick.
  virtual KernelEvent::Wake WaitForTickOrBytes(KernelEvent& tick, bool /*watch*/) {
    return tick.Wait() ? KernelEvent::Wake::Signalled : KernelEvent::Wake::Closed;
  }
  // The port woke the poller but held no byte (a hung-up device): watch it no more.
  virtual void StopWatching() {}
  // Once a look: a device that went away, or was not there yet, is tried again now and then.
  virtual void Revive(int64_t /*nowMs*/) {}
};

// Where the selected serial device stands, as the window's status line says it.
enum class DeviceState : uint8_t {
  None,       // no serial port selected
  Connected,  // open, bytes are read
  Waiting,    // not there when selected: opened as soon as it appears
  Lost,       // went away (pulled, hung up): opened again as soon as it is back
};

// ComPort: the one serial port object, owned by the UI thread and read by the poller. The
// poller never allocates: it marks itself in use, then looks; the UI thread unpublishes a port
// and waits out a look in progress before it closes or replaces it. Every install and every
// removal starts a new opening, so what was read from a port before it went can be told apart. A
// wait for bytes counts as a look, but never lasts longer than the next tick (a millisecond), or
// kWatchLimitMs when no tick comes at all.
class SerialPortSlot : public SerialSource {
 public:
  static constexpr int kWatchLimitMs = 20;
  // How often a missing device is tried again: twice a second, so a replugged adapter is back
  // within a second and nothing spins meanwhile.
  static constexpr int64_t kRetryMs = 500;

  ~SerialPortSlot() override;

  int32_t ReadWaiting(char* buffer, uint32_t size, uint64_t& install) override;  // poller
  KernelEvent::Wake WaitForTickOrBytes(KernelEvent& tick, bool watch) override;  // poller
  void StopWatching() override;                                                  // poller
  void Revive(int64_t nowMs) override;                                           // poller
  DeviceState State() const { return state_.load(); }

  SerialPort* Port() const { return owned_.get(); }  // UI thread
  // The opening now current; the poller's reads carry the one they read from.
  uint64_t Installs() const { return installs_.load(); }
  void Install(std::unique_ptr<SerialPort> port);  // UI thread
  std::unique_ptr<SerialPort> Remove();            // UI thread

 private:
  std::atomic<SerialPort*> published_{nullptr};
  std::atomic<bool> inUse_{false};
  std::unique_ptr<SerialPort> owned_;
  std::atomic<uint64_t> installs_{0};
  uint64_t notWatched_ = ~uint64_t{0};  // the install the poller stopped watching; its own
  std::atomic<DeviceState> state_{DeviceState::None};
  int64_t lastTry_ = 0;  // the poller's own

  void Lose(SerialPort& port);
};

}  // namespace corvalen
