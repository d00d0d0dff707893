#include "io/DeviceThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/timerfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <thread>

#include "base/TickCount.h"
#include "io/ThreadPriority.h"

namespace corvalen {
namespace {

constexpr std::chrono::seconds kChoiceWait{2};

uint32_t MonotonicTick() { return static_cast<uint32_t>(MonotonicMs()); }

}  // namespace

DeviceThread::DeviceThread(DeviceEventQueue& queue, SwitchLines& lines, TickSource tick)
    : queue_(queue),
      lines_(lines),
      tick_(tick ? std::move(tick) : TickSource(&MonotonicTick)),
      commandFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)),
      timerFd_(::timerfd_create(CLOCK_MONOTONIC, TFD_CLOEXEC | TFD_NONBLOCK)) {}

DeviceThread::~DeviceThread() {
  Stop();
  if (commandFd_ >= 0) ::close(commandFd_);
  if (timerFd_ >= 0) ::close(timerFd_);
}

void DeviceThread::Choose(InputChoice choice) {
  chosen_ = choice.kind;
  std::unique_lock lock(mutex_);
  if (!isRunning() || stop_) {
    lock.unlock();
    TakeLook();
    Apply(std::move(choice), false);
    return;
  }
  pending_ = std::move(choice);
  const uint64_t number = ++asked_;
  const uint64_t one = 1;
  (void)!::write(commandFd_, &one, sizeof one);
  // Only if the thread has stopped answering (it never should) does the window go on without it.
  applied_.wait_for(lock, kChoiceWait, [&] { return made_ >= number; });
}

void DeviceThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (isRunning()) {
    const uint64_t one = 1;
    (void)!::write(commandFd_, &one, sizeof one);
    Join();
  }
  LetGo(false);
  state_.store(DeviceState::None, std::memory_order_release);
}

void DeviceThread::TakeLook() {
  look_.tick = tick_();
  look_.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
}

// The port first, then the switch, then a new choice: what the old input saw in this look is
// its own, and counts.
void DeviceThread::Loop() {
  AskDeviceThreadPriority();
  for (;;) {
    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    fds[count++] = {commandFd_, POLLIN, 0};
    int serialAt = -1, timerAt = -1;
    if (serial_ && serial_->Fd() >= 0) {
      serialAt = static_cast<int>(count);
      fds[count++] = {serial_->Fd(), POLLIN, 0};
    }
    if (timerArmed_) {
      timerAt = static_cast<int>(count);
      fds[count++] = {timerFd_, POLLIN, 0};
    }
    if (::poll(fds.data(), count, RetryWaitMs()) < 0 && errno != EINTR) continue;
    TakeLook();
    queuedAny_ = false;
    if (serialAt >= 0 && fds[serialAt].revents != 0 && ReadSerial(true) >= kFloodBytes) {
      // No timing device sends this much between two wakes; a flood on the line (a wrong speed,
      // a test) would keep a real-time thread from ever sleeping, and RealtimeKit's
      // RLIMIT_RTTIME ends a process whose real-time thread runs that long without a sleep.
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (timerAt >= 0 && (fds[timerAt].revents & POLLIN) != 0) {
      uint64_t expirations = 0;  // ticks missed while the thread was held count as one sample
      (void)!::read(timerFd_, &expirations, sizeof expirations);
      if (switchOpen_) SampleSwitch();
    }
    if ((fds[0].revents & POLLIN) != 0 && !TakeCommand()) {
      if (queuedAny_ && hooks_.queued) hooks_.queued();
      return;
    }
    Revive();
    if (queuedAny_ && hooks_.queued) hooks_.queued();
  }
}

bool DeviceThread::TakeCommand() {
  uint64_t requests = 0;
  (void)!::read(commandFd_, &requests, sizeof requests);
  std::unique_lock lock(mutex_);
  if (stop_) return false;
  if (!pending_) return true;
  InputChoice choice = std::move(*pending_);
  pending_.reset();
  const uint64_t number = asked_;
  lock.unlock();
  Apply(std::move(choice), true);
  lock.lock();
  made_ = number;
  lock.unlock();
  applied_.notify_all();
  return true;
}

void DeviceThread::Apply(InputChoice choice, bool readLast) {
  LetGo(readLast);
  ++origin_;
  switch (choice.kind) {
    case InputChoice::Kind::None:
      state_.store(DeviceState::None, std::memory_order_release);
      break;
    case InputChoice::Kind::Serial:
      serial_ = std::move(choice.port);
      nextTryMs_ = MonotonicMs() + kRetryMs;
      state_.store(serial_ && serial_->Fd() >= 0 ? DeviceState::Connected : DeviceState::Waiting,
                   std::memory_order_release);
      break;
    case InputChoice::Kind::Switch:
      switchChosen_ = true;
      switchWasOpen_ = false;
      switchDevice_ = std::move(choice.device);
      switchSeeding_ = choice.seeding;
      OpenSwitch(choice.seeding);
      break;
  }
}

// On the thread, the bytes the port already holds are read and stamped at this look before it
// closes.
void DeviceThread::LetGo(bool readLast) {
  if (serial_) {
    if (readLast && serial_->Fd() >= 0) ReadSerial(false);
    serial_->Close();
    serial_.reset();
  }
  if (switchChosen_) {
    ArmTimer(false);
    lines_.Close();
    switchChosen_ = switchOpen_ = false;
  }
}

// A port that wakes the thread but yields no byte has hung up: its device went away.
int32_t DeviceThread::ReadSerial(bool woken) {
  std::array<char, 256> buffer;
  int32_t got = 0;
  for (;;) {
    const int32_t n = serial_->ReadWaiting(buffer.data(), buffer.size());
    if (n < 0) {
      LoseSerial();  // EIO, ENODEV
      return got;
    }
    if (n == 0) break;
    got += n;
    lastEventMs_.store(look_.wallMs, std::memory_order_relaxed);
    for (int32_t i = 0; i < n; ++i) {
      const auto byte = static_cast<uint8_t>(buffer[static_cast<std::size_t>(i)]);
      if (byte == '@' || byte == '*')
        Queue(DeviceEvent::Source::Serial, byte);
      else
        ignoredBytes_.fetch_add(1, std::memory_order_relaxed);
    }
    if (n < static_cast<int32_t>(buffer.size())) break;
  }
  if (woken && got == 0) LoseSerial();
  return got;
}

// Its descriptor is let go at once, so a device that comes back under the same name is a new
// open rather than the dead one.
void DeviceThread::LoseSerial() {
  serial_->Close();
  state_.store(DeviceState::Lost, std::memory_order_release);
  nextTryMs_ = MonotonicMs();
}

// A switch opened again after it went away takes its levels from the lines: a contact closed
// while the adapter was out is not a lap.
void DeviceThread::OpenSwitch(SwitchEdges::Seeding seeding) {
  ModemLines now;
  if (!lines_.Open(switchDevice_) ||
      (seeding == SwitchEdges::Seeding::FromLines && !lines_.Read(now))) {
    lines_.Close();
    nextTryMs_ = MonotonicMs() + kRetryMs;
    state_.store(switchWasOpen_ ? DeviceState::Lost : DeviceState::Waiting,
                 std::memory_order_release);
    return;
  }
  edges_.Start(seeding, now, look_.tick);
  switchOpen_ = switchWasOpen_ = true;
  ArmTimer(true);
  state_.store(DeviceState::Connected, std::memory_order_release);
}

void DeviceThread::SampleSwitch() {
  ModemLines now;
  if (!lines_.Read(now)) return LoseSwitch();
  const uint8_t risen = edges_.Sample(now, look_.tick);
  if (risen == 0) return;
  lastEventMs_.store(look_.wallMs, std::memory_order_relaxed);
  Queue(DeviceEvent::Source::Switch, risen);
}

void DeviceThread::LoseSwitch() {
  ArmTimer(false);
  lines_.Close();
  switchOpen_ = false;
  switchSeeding_ = SwitchEdges::Seeding::FromLines;
  state_.store(DeviceState::Lost, std::memory_order_release);
  nextTryMs_ = MonotonicMs();
}

// Every millisecond on absolute deadlines, so the sampling does not drift with the thread's own
// time; disarmed, it wakes nothing.
void DeviceThread::ArmTimer(bool on) {
  itimerspec spec{};
  if (on) {
    ::clock_gettime(CLOCK_MONOTONIC, &spec.it_value);
    spec.it_interval.tv_nsec = 1'000'000;
    spec.it_value.tv_nsec = (spec.it_value.tv_nsec / 1'000'000 + 1) * 1'000'000;
    if (spec.it_value.tv_nsec >= 1'000'000'000) {
      spec.it_value.tv_nsec -= 1'000'000'000;
      ++spec.it_value.tv_sec;
    }
  }
  ::timerfd_settime(timerFd_, TFD_TIMER_ABSTIME, &spec, nullptr);
  timerArmed_ = on;
}

void DeviceThread::Revive() {
  const bool serialMissing = serial_ && serial_->Fd() < 0;
  const bool switchMissing = switchChosen_ && !switchOpen_;
  if (!serialMissing && !switchMissing) return;
  const int64_t now = MonotonicMs();
  if (now < nextTryMs_) return;
  nextTryMs_ = now + kRetryMs;
  if (serialMissing && serial_->Reopen() == 0)
    state_.store(DeviceState::Connected, std::memory_order_release);
  if (switchMissing) OpenSwitch(switchSeeding_);
}

int DeviceThread::RetryWaitMs() const {
  const bool missing = (serial_ && serial_->Fd() < 0) || (switchChosen_ && !switchOpen_);
  if (!missing) return -1;
  const int64_t wait = nextTryMs_ - MonotonicMs();
  return wait <= 0 ? 0 : static_cast<int>(wait);
}

void DeviceThread::Queue(DeviceEvent::Source source, uint8_t value) {
  const DeviceEvent event{look_.tick, look_.wallMs, source, value, origin_};
  if (!queue_.Push(event)) return;
  queuedAny_ = true;
  if (hooks_.stamped) hooks_.stamped(event);
}

}  // namespace corvalen
