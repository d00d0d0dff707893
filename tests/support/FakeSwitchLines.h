#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "io/SwitchLines.h"

namespace corvalen::test {

// Contacts the test closes and opens, read by whichever thread samples them. Opens and closes
// are logged from whichever thread makes them; a device can be made missing (its open fails) or
// pulled (its reads fail until it is opened again).
class FakeSwitchLines : public SwitchLines {
 public:
  bool Open(const std::string& device) override {
    std::lock_guard lock(mutex_);
    log_.push_back("open " + device);
    if (missing.load()) return false;
    pulled.store(false);
    open_.store(true);
    return true;
  }
  bool Read(ModemLines& lines) override {
    reads.fetch_add(1);
    if (!open_.load() || pulled.load()) return false;
    lines = {dsr.load(), cts.load()};
    return true;
  }
  void Close() override {
    if (!open_.exchange(false)) return;
    std::lock_guard lock(mutex_);
    log_.push_back("close");
  }

  void Lines(bool dsrHigh, bool ctsHigh) {
    dsr.store(dsrHigh);
    cts.store(ctsHigh);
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
  std::atomic<bool> missing{false};  // opens fail: not plugged in
  std::atomic<bool> pulled{false};   // reads fail: went away
  std::atomic<int> reads{0};

 private:
  std::mutex mutex_;
  std::vector<std::string> log_;
  std::atomic<bool> open_{false};
};

}  // namespace corvalen::test
