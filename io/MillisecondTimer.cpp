#include "io/MillisecondTimer.h"

#include "io/TickChain.h"

namespace corvalen {

int32_t MillisecondTimer::Start(uint32_t userData, uint32_t requestedPeriod) {
  // The range is read before the state test, so a second start reads it again and then fails.
  if (!service_.GetDevCaps(wPeriodMin, wPeriodMax)) return -1;
  if (State == 1) return -1;
  State = 1;
  RequestedPeriod = requestedPeriod;
  Period = RequestedPeriod < wPeriodMin ? wPeriodMin : RequestedPeriod;
  if (Period >= wPeriodMax) Period = wPeriodMax;
  service_.BeginPeriod(Period);
  // No identifier is not a failure here: the timer just never ticks, and Stop reports it.
  TimerId = service_.SetEvent(Period, TickCallback, userData);
  return 0;
}

int32_t MillisecondTimer::Stop() {
  if (State != 1) return -1;
  if (TimerId == 0) return -1;
  service_.KillEvent(TimerId);
  TimerId = 0;
  service_.EndPeriod(Period);
  State = 0;
  return 0;
}

}  // namespace corvalen
