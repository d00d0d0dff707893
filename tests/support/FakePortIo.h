#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "io/PortIo.h"

namespace corvalen::test {

// Modem lines the test sets, read by whichever thread samples them; writes, attaches and releases
// are recorded, from whichever thread makes them.
class FakePortIo : public PortIo {
 public:
  uint8_t In(int32_t port) override {
    lastRead.store(port);
    readCount.fetch_add(1);
    return status.load();
  }
  void Out(int32_t port, uint8_t value) override {
    std::lock_guard lock(mutex_);
    writes_.emplace_back(port, value);
  }
  void Attach(int32_t base, const std::string& device) override {
    std::lock_guard lock(mutex_);
    log_.push_back("attach " + std::to_string(base) + " " + device);
  }
  void Release(int32_t base) override {
    std::lock_guard lock(mutex_);
    log_.push_back("release " + std::to_string(base));
  }
  // The other status bits are set too: they must be ignored.
  void Lines(bool dsr, bool cts) { status = (dsr ? 0x20 : 0) | (cts ? 0x10 : 0) | 0x80; }

  std::atomic<uint8_t> status{0};
  std::atomic<int32_t> lastRead{0};
  std::atomic<int> readCount{0};
  std::vector<std::pair<int32_t, uint8_t>> Writes() {
    std::lock_guard lock(mutex_);
    return writes_;
  }
  std::vector<std::string> Log() {
    std::lock_guard lock(mutex_);
    return log_;
  }
  void Forget() {
    std::lock_guard lock(mutex_);
    writes_.clear();
    log_.clear();
  }

 private:
  std::mutex mutex_;
  std::vector<std::pair<int32_t, uint8_t>> writes_;
  std::vector<std::string> log_;
};

}  // namespace corvalen::test
