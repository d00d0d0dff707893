#pragma once

#include <cstdint>

namespace corvalen {

using TimerCallback = void (*)(uint32_t timerId, uint32_t message, uintptr_t userData,
                               uintptr_t reserved1, uintptr_t reserved2);

// The system's periodic millisecond timer, behind an interface so its state rules can be tested.
class TimerService {
 public:
  virtual ~TimerService() = default;
  // The supported range of periods; false when it cannot be read.
  virtual bool GetDevCaps(uint32_t& periodMin, uint32_t& periodMax) = 0;
  virtual void BeginPeriod(uint32_t period) = 0;
  virtual void EndPeriod(uint32_t period) = 0;
  // Calls callback every period ms on a thread of its own; 0 when no timer could be made.
  virtual uint32_t SetEvent(uint32_t period, TimerCallback callback, uintptr_t userData) = 0;
  virtual void KillEvent(uint32_t id) = 0;
};

// The one periodic millisecond timer of the program. Start and Stop run on the UI thread.
class MillisecondTimer {
 public:
  explicit MillisecondTimer(TimerService& service) : service_(service) {}
  ~MillisecondTimer() { Stop(); }
  MillisecondTimer(const MillisecondTimer&) = delete;
  MillisecondTimer& operator=(const MillisecondTimer&) = delete;

  // 0 when started; -1 when the range cannot be read or the timer already runs.
  int32_t Start(uint32_t userData, uint32_t requestedPeriod);
  // 0 when stopped; -1 when it was not started or has no timer.
  int32_t Stop();

  int32_t State = 0;
  uint32_t TimerId = 0;
  uint32_t Period = 0;
  uint32_t RequestedPeriod = 1;
  uint32_t wPeriodMin = 0;
  uint32_t wPeriodMax = 0;

 private:
  TimerService& service_;
};

}  // namespace corvalen
