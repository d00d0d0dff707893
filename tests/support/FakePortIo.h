#pragma once

#include <atomic>
#include <utility>
#include <vector>

#include "io/PortIo.h"

namespace corvalen::test {

// Modem lines the test sets, read by whichever thread samples them; writes (made on the UI
// thread) are recorded.
class FakePortIo : public PortIo {
 public:
  uint8_t In(int32_t port) override {
    lastRead.store(port);
    readCount.fetch_add(1);
    return status.load();
  }
  void Out(int32_t port, uint8_t value) override { writes.emplace_back(port, value); }
  // The other status bits are set too: they must be ignored.
  void Lines(bool dsr, bool cts) { status = (dsr ? 0x20 : 0) | (cts ? 0x10 : 0) | 0x80; }

  std::atomic<uint8_t> status{0};
  std::atomic<int32_t> lastRead{0};
  std::atomic<int> readCount{0};
  std::vector<std::pair<int32_t, uint8_t>> writes;
};

}  // namespace corvalen::test
