#pragma once

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <mutex>
#include <string>
#include <vector>

#include "devices/SwitchLines.h"

namespace corvalen::test {

// Contacts the test closes and opens, read by whichever thread samples them. Opens and closes
// are logged from whichever thread makes them; a device can be made missing (its open fails) or
// pulled (its reads fail until it is opened again). Made `waitable`, it plays a driver that says
// when a line changes: Wait() sleeps in poll() (which a signal ends, as it ends the real wait)
// until the test changes a line, and answers how often each line changed since the last look,
// so a bounce shorter than the thread's wake can be played too.
class FakeSwitchLines : public SwitchLines {
 public:
  FakeSwitchLines() : changed_(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~FakeSwitchLines() override { ::close(changed_); }
  FakeSwitchLines(const FakeSwitchLines&) = delete;
  FakeSwitchLines& operator=(const FakeSwitchLines&) = delete;

  bool Open(const std::string& device) override {
    std::lock_guard lock(mutex_);
    log_.push_back("open " + device);
    if (missing.load()) return false;
    pulled.store(false);
    open_.store(true);
    dsrChanges_ = ctsChanges_ = 0;
    return true;
  }
  bool Read(ModemLines& lines) override {
    reads.fetch_add(1);
    if (!open_.load() || pulled.load()) return false;
    std::lock_guard lock(mutex_);
    dsrChanges_ = ctsChanges_ = 0;  // a read is a look: the next wait counts from here
    lines = {dsr.load(), cts.load()};
    return true;
  }
  bool CanWait() const override { return waitable.load(); }
  LinesWait Look(ModemChanges& changes) override {
    if (!waitable.load() || waitUnsupported.load()) return LinesWait::Unsupported;
    std::lock_guard lock(mutex_);
    if (!open_.load() || pulled.load()) return LinesWait::Gone;
    changes = {{dsr.load(), cts.load()}, dsrChanges_, ctsChanges_};
    dsrChanges_ = ctsChanges_ = 0;
    return LinesWait::Changed;
  }
  LinesWait Wait(ModemChanges& changes) override {
    for (;;) {
      const LinesWait looked = Look(changes);
      if (looked != LinesWait::Changed) return looked;
      if (changes.dsrChanges != 0 || changes.ctsChanges != 0) return LinesWait::Changed;
      pollfd fd{changed_, POLLIN, 0};
      if (::poll(&fd, 1, -1) < 0 && errno == EINTR) return LinesWait::Interrupted;
      uint64_t count = 0;
      (void)!::read(changed_, &count, sizeof count);
    }
  }
  void Close() override {
    if (!open_.exchange(false)) return;
    std::lock_guard lock(mutex_);
    log_.push_back("close");
  }

  // The levels from now on, each line that differs counted as one change.
  void Lines(bool dsrHigh, bool ctsHigh) {
    Change(dsrHigh, ctsHigh, dsr.load() != dsrHigh ? 1 : 0, cts.load() != ctsHigh ? 1 : 0);
  }
  // Lines that changed this often before settling at these levels, all before the thread looks.
  void Change(bool dsrHigh, bool ctsHigh, uint32_t dsrChanges, uint32_t ctsChanges) {
    {
      std::lock_guard lock(mutex_);
      dsr.store(dsrHigh);
      cts.store(ctsHigh);
      dsrChanges_ += dsrChanges;
      ctsChanges_ += ctsChanges;
    }
    Wake();
  }
  void Pull() {
    pulled.store(true);
    Wake();
  }
  bool IsOpen() const { return open_.load(); }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    log_.clear();
  }

  std::atomic<bool> dsr{false}, cts{false};
  std::atomic<bool> missing{false};          // opens fail: not plugged in
  std::atomic<bool> pulled{false};           // reads fail: went away
  std::atomic<bool> waitable{false};         // its changes can be waited for
  std::atomic<bool> waitUnsupported{false};  // it counts changes, but a wait is refused
  std::atomic<int> reads{0};

 private:
  void Wake() {
    const uint64_t one = 1;
    (void)!::write(changed_, &one, sizeof one);
  }

  int changed_;
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::atomic<bool> open_{false};
  uint32_t dsrChanges_ = 0, ctsChanges_ = 0;
};

}  // namespace corvalen::test
