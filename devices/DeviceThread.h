#pragma once

#include <pthread.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "core/DeviceEventQueue.h"
#include "devices/DeviceState.h"
#include "devices/JoinableThread.h"
#include "devices/SerialPort.h"
#include "devices/SwitchEdges.h"
#include "devices/SwitchLines.h"

namespace corvalen {

// The millisecond count events are stamped with: the monotonic clock unless a test or a bench
// brings its own.
using TickSource = std::function<uint32_t()>;

// Which input the device thread watches from now on.
struct InputChoice {
  enum class Kind { None, Serial, Switch };
  Kind kind = Kind::None;
  std::unique_ptr<SerialPort> port;  // Serial: open, or kept to be opened when its device appears
  std::string device;                // Switch: the tty its contacts are wired to
  SwitchEdges::Seeding seeding = SwitchEdges::Seeding::Zero;
};

// The one thread that owns the timing device and the port switch. Without a switch it sleeps in
// poll() on what can wake it: its command eventfd and the serial port's bytes; it does not wake
// at all while nothing arrives, but for a device that is missing, which it tries to open twice a
// second. While a switch is open it sleeps until a line changes, where the switch's driver can
// say so, and otherwise until the next whole millisecond, when it reads the lines; a command then
// reaches it by a signal that ends that sleep (neither sleep can be polled with the eventfd).
// Each wake reads the clocks once: that is the stamp of every byte read and every edge seen in
// it. "@" and "*" become events, in the order they happened, in the queue the run takes from;
// any other byte is noise and only counted. Nothing here waits for whoever takes the events.
class DeviceThread : public JoinableThread {
 public:
  // How often a device that is missing or went away is tried again: a replugged adapter is back
  // within half a second, and nothing spins meanwhile.
  static constexpr int64_t kRetryMs = 500;
  // Bytes in one wake past which the thread pauses a millisecond before it reads on.
  static constexpr int32_t kFloodBytes = 4096;

  DeviceThread(DeviceEventQueue& queue, SwitchLines& lines, TickSource tick);
  ~DeviceThread() override;
  DeviceThread(const DeviceThread&) = delete;
  DeviceThread& operator=(const DeviceThread&) = delete;

  // False when the system gave no eventfd: the thread cannot run.
  bool Usable() const { return commandFd_ >= 0; }
  // Before start.
  void SetHooks(DeviceEventHooks hooks) { hooks_ = std::move(hooks); }

  // Window's thread. What was chosen before is let go (its last bytes read and stamped first:
  // every event of a port while it was open counts). Before the thread runs the choice is made
  // here; while it runs the thread makes it at its next wake, which this waits for. That wait is
  // for a thread that blocks only in sleeps that its eventfd or a signal ends, and it means an
  // exclusive port let go can be opened again at once.
  void Choose(InputChoice choice);
  // Ends the thread and closes what it had open. Safe to call twice.
  void Stop();

  DeviceState State() const { return state_.load(std::memory_order_acquire); }
  // Wall-clock milliseconds of the last byte or switch rise; 0 before the first.
  int64_t LastEventMs() const { return lastEventMs_.load(std::memory_order_relaxed); }
  // Bytes that were neither "@" nor "*": a wrong speed, a talkative device.
  uint64_t IgnoredBytes() const { return ignoredBytes_.load(std::memory_order_relaxed); }
  // Window's thread: the kind of input last chosen.
  InputChoice::Kind Chosen() const { return chosen_; }
  // Whether the open switch is watched by waiting for its lines to change rather than by
  // sampling them; false with no switch open.
  bool SwitchWaits() const { return switchWaits_.load(std::memory_order_relaxed); }

 protected:
  void Loop() override;

 private:
  struct Look {
    uint32_t tick = 0;
    int64_t wallMs = 0;
  };

  void TakeLook();
  void Post();
  // Ends the thread's sleep on the switch, if it is in one, so that it sees a command.
  void Nudge();
  // Thread's own from here on (or the window's, before start and after the end).
  // One wake each, without a switch and with one; true when a command waits.
  bool WaitForPort();
  bool WatchSwitch();
  bool TakeCommand();  // false: stop
  void Apply(InputChoice choice, bool readLast);
  void LetGo(bool readLast);
  // The bytes read; a port that woke the thread without any has hung up.
  int32_t ReadSerial(bool woken);
  void LoseSerial();
  void OpenSwitch(SwitchEdges::Seeding seeding);
  void SampleSwitch();
  void LoseSwitch();
  void ScheduleSample();
  void Revive();
  int RetryWaitMs() const;
  void Queue(DeviceEvent::Source source, uint8_t value);

  DeviceEventQueue& queue_;
  SwitchLines& lines_;
  TickSource tick_;
  DeviceEventHooks hooks_;
  int commandFd_ = -1;
  pthread_t self_{};
  std::atomic<bool> selfKnown_{false};
  std::atomic<bool> commandPosted_{false};
  std::atomic<bool> sleepingOnSwitch_{false};

  std::mutex mutex_;  // the command and its answer
  std::condition_variable applied_;
  std::optional<InputChoice> pending_;
  bool stop_ = false;
  uint64_t asked_ = 0;
  uint64_t made_ = 0;
  InputChoice::Kind chosen_ = InputChoice::Kind::None;

  std::atomic<DeviceState> state_{DeviceState::None};
  std::atomic<int64_t> lastEventMs_{0};
  std::atomic<uint64_t> ignoredBytes_{0};

  Look look_;
  bool queuedAny_ = false;
  uint64_t origin_ = 0;  // which choice the events come from
  std::unique_ptr<SerialPort> serial_;
  bool switchChosen_ = false;
  bool switchOpen_ = false;
  bool switchWasOpen_ = false;
  std::string switchDevice_;
  SwitchEdges::Seeding switchSeeding_ = SwitchEdges::Seeding::Zero;
  SwitchEdges edges_;
  std::atomic<bool> switchWaits_{false};
  bool switchFresh_ = false;  // opened, its lines not looked at yet
  timespec nextSample_{};
  int64_t nextTryMs_ = 0;
};

}  // namespace corvalen
