#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <thread>

#include "io/MillisecondTimer.h"

namespace corvalen {

// The millisecond timer on Linux: a thread per timer that sleeps to absolute deadlines, so the
// period does not drift with the callback's own time. Supported periods: 1 to 1,000,000 ms.
class PeriodicTimer : public TimerService {
 public:
  ~PeriodicTimer() override;
  bool GetDevCaps(uint32_t& periodMin, uint32_t& periodMax) override;
  void BeginPeriod(uint32_t) override {}
  void EndPeriod(uint32_t) override {}
  uint32_t SetEvent(uint32_t period, TimerCallback callback, uintptr_t userData) override;
  void KillEvent(uint32_t id) override;

 private:
  struct Timer {
    std::atomic<bool> stop{false};
    std::thread thread;
  };
  std::map<uint32_t, std::unique_ptr<Timer>> timers_;
  uint32_t nextId_ = 1;
};

}  // namespace corvalen
