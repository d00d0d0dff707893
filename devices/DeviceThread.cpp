#include "devices/DeviceThread.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <mutex>
#include <thread>

#include "core/TickCount.h"
#include "devices/ThreadPriority.h"

namespace corvalen {
namespace {

constexpr std::chrono::seconds kChoiceWait{2};
// How often a command is signalled again while the thread has not taken it: a signal that lands
// just before the thread enters its sleep is spent before the sleep it was meant to end.
constexpr std::chrono::milliseconds kNudgeAgain{1};
constexpr long kSampleNs = 1'000'000;

uint32_t MonotonicTick() { return static_cast<uint32_t>(MonotonicMs()); }

// The signal that ends the device thread's sleep on the switch. Its handler does nothing; it is
// installed without SA_RESTART so that the sleep returns EINTR instead of going on.
int NudgeSignal() { return SIGRTMIN + 4; }

void InstallNudge() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(NudgeSignal(), &action, nullptr);
  });
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

DeviceThread::DeviceThread(DeviceEventQueue& queue, SwitchLines& lines, TickSource tick)
    : queue_(queue),
      lines_(lines),
      tick_(tick ? std::move(tick) : TickSource(&MonotonicTick)),
      commandFd_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {
  InstallNudge();
}

DeviceThread::~DeviceThread() {
  Stop();
  if (commandFd_ >= 0) ::close(commandFd_);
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
  Post();
  // Only if the thread has stopped answering (it never should) does the window go on without it.
  const auto giveUp = std::chrono::steady_clock::now() + kChoiceWait;
  while (!applied_.wait_for(lock, kNudgeAgain, [&] { return made_ >= number; }) &&
         std::chrono::steady_clock::now() < giveUp)
    Nudge();
}

void DeviceThread::Stop() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  if (isRunning()) {
    Post();
    while (!Join(static_cast<unsigned long>(kNudgeAgain.count()))) Nudge();
  }
  LetGo(false);
  state_.store(DeviceState::None, std::memory_order_release);
}

// The flag for the thread's sleep on the switch, the eventfd for its poll().
void DeviceThread::Post() {
  commandPosted_.store(true);
  const uint64_t one = 1;
  (void)!::write(commandFd_, &one, sizeof one);
  Nudge();
}

// The thread marks its sleep before it looks at the flag for the last time, and Post() sets the
// flag before it looks at the mark (both sequentially consistent): either the thread sees the
// command, or it is nudged, again until it has taken it.
void DeviceThread::Nudge() {
  if (sleepingOnSwitch_.load() && selfKnown_.load(std::memory_order_acquire))
    ::pthread_kill(self_, NudgeSignal());
}

void DeviceThread::TakeLook() {
  look_.tick = tick_();
  look_.wallMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                     std::chrono::system_clock::now().time_since_epoch())
                     .count();
}

void DeviceThread::Loop() {
  self_ = ::pthread_self();
  selfKnown_.store(true, std::memory_order_release);
  sigset_t nudge;
  sigemptyset(&nudge);
  sigaddset(&nudge, NudgeSignal());
  ::pthread_sigmask(SIG_UNBLOCK, &nudge, nullptr);
  AskDeviceThreadPriority();
  for (;;) {
    queuedAny_ = false;
    const bool command = switchOpen_ ? WatchSwitch() : WaitForPort();
    if (command && !TakeCommand()) {
      if (queuedAny_ && hooks_.queued) hooks_.queued();
      return;
    }
    Revive();
    if (queuedAny_ && hooks_.queued) hooks_.queued();
  }
}

// The port first, then a new choice: what the old input saw in this look is its own, and counts.
bool DeviceThread::WaitForPort() {
  std::array<pollfd, 2> fds{};
  nfds_t count = 0;
  fds[count++] = {commandFd_, POLLIN, 0};
  const bool serialOpen = serial_ && serial_->Fd() >= 0;
  if (serialOpen) fds[count++] = {serial_->Fd(), POLLIN, 0};
  (void)::poll(fds.data(), count, RetryWaitMs());  // EINTR: a look like any other
  TakeLook();
  if (serialOpen && fds[1].revents != 0 && ReadSerial(true) >= kFloodBytes) {
    // No timing device sends this much between two wakes; a flood on the line (a wrong speed,
    // a test) would keep a real-time thread from ever sleeping, and RealtimeKit's
    // RLIMIT_RTTIME ends a process whose real-time thread runs that long without a sleep.
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return (fds[0].revents & POLLIN) != 0 || commandPosted_.load();
}

// The switch's edges first, then a new choice. A sampled switch costs a wake every millisecond;
// that wake does no more than sleep, read the lines once and stamp what rose.
bool DeviceThread::WatchSwitch() {
  const bool waits = switchWaits_.load(std::memory_order_relaxed);
  LinesWait waited = LinesWait::Interrupted;
  ModemChanges changes;
  bool sampleDue = switchFresh_;
  sleepingOnSwitch_.store(true);
  if (switchFresh_ && waits)
    waited = lines_.Look(changes);
  else if (!switchFresh_ && !commandPosted_.load()) {
    if (waits)
      waited = lines_.Wait(changes);
    else
      sampleDue = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &nextSample_, nullptr) == 0;
  }
  sleepingOnSwitch_.store(false);
  TakeLook();
  switchFresh_ = false;
  if (!waits) {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    if (sampleDue || !Before(now, nextSample_)) SampleSwitch();
    return commandPosted_.load();
  }
  switch (waited) {
    case LinesWait::Changed:
      if (const uint8_t risen = edges_.Changes(changes, look_.tick)) {
        lastEventMs_.store(look_.wallMs, std::memory_order_relaxed);
        Queue(DeviceEvent::Source::Switch, risen);
      }
      break;
    case LinesWait::Unsupported:  // sampled from now on
      switchWaits_.store(false, std::memory_order_relaxed);
      SampleSwitch();
      break;
    case LinesWait::Gone:
      LoseSwitch();
      break;
    case LinesWait::Interrupted:
      break;
  }
  return commandPosted_.load();
}

bool DeviceThread::TakeCommand() {
  commandPosted_.store(false);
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
    lines_.Close();
    switchChosen_ = switchOpen_ = false;
    switchWaits_.store(false, std::memory_order_relaxed);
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
  switchWaits_.store(lines_.CanWait(), std::memory_order_relaxed);
  // Looked at once at the thread's next wake: a line chosen as low that is high already counts
  // then, also where the thread would otherwise wait for a change.
  switchFresh_ = true;
  state_.store(DeviceState::Connected, std::memory_order_release);
}

void DeviceThread::SampleSwitch() {
  ModemLines now;
  if (!lines_.Read(now)) return LoseSwitch();
  ScheduleSample();
  const uint8_t risen = edges_.Sample(now, look_.tick);
  if (risen == 0) return;
  lastEventMs_.store(look_.wallMs, std::memory_order_relaxed);
  Queue(DeviceEvent::Source::Switch, risen);
}

void DeviceThread::LoseSwitch() {
  lines_.Close();
  switchOpen_ = false;
  switchWaits_.store(false, std::memory_order_relaxed);
  switchSeeding_ = SwitchEdges::Seeding::FromLines;
  state_.store(DeviceState::Lost, std::memory_order_release);
  nextTryMs_ = MonotonicMs();
}

// The next whole millisecond after now, an absolute deadline: the samples do not drift with the
// thread's own time, and samples missed while the thread was held are one sample.
void DeviceThread::ScheduleSample() {
  ::clock_gettime(CLOCK_MONOTONIC, &nextSample_);
  nextSample_.tv_nsec = (nextSample_.tv_nsec / kSampleNs + 1) * kSampleNs;
  if (nextSample_.tv_nsec >= 1'000'000'000) {
    nextSample_.tv_nsec -= 1'000'000'000;
    ++nextSample_.tv_sec;
  }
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
