/*
 * Runs each timer on a thread of its own, which sleeps to absolute deadlines and calls back after
 * each one until KillEvent stops and joins it.
 */
#include "io/PeriodicTimer.h"

#include <time.h>

#include "io/TickPriority.h"

namespace corvalen {
namespace {

// Both nanosecond parts are under a second, so one carry is enough: 0.7 s plus 1500 ms gives 1 s
// and 1,200,000,000 ns, then 2 s and 200,000,000 ns.
void AddMs(timespec& t, uint32_t ms) {
  t.tv_sec += ms / 1000;
  t.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    t.tv_nsec -= 1000000000L;
    ++t.tv_sec;
  }
}

bool Before(const timespec& a, const timespec& b) {
  return a.tv_sec < b.tv_sec || (a.tv_sec == b.tv_sec && a.tv_nsec < b.tv_nsec);
}

}  // namespace

PeriodicTimer::~PeriodicTimer() {
  while (!timers_.empty()) KillEvent(timers_.begin()->first);
}

bool PeriodicTimer::GetDevCaps(uint32_t& periodMin, uint32_t& periodMax) {
  periodMin = 1;
  periodMax = 1000000;
  return true;
}

uint32_t PeriodicTimer::SetEvent(uint32_t period, TimerCallback callback, uintptr_t userData) {
  if (period == 0) return 0;
  const uint32_t id = nextId_++;
  auto timer = std::make_unique<Timer>();
  Timer* raw = timer.get();
  raw->thread = std::thread([raw, id, period, callback, userData] {
    AskRaisedPriority();
    timespec next{};
    clock_gettime(CLOCK_MONOTONIC, &next);
    while (!raw->stop.load(std::memory_order_acquire)) {
      AddMs(next, period);
      clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &next, nullptr);
      callback(id, 0, userData, 0, 0);
      // Late by more than a period (a stalled machine): go on from now rather than burst.
      timespec now{};
      clock_gettime(CLOCK_MONOTONIC, &now);
      timespec due = next;
      AddMs(due, period);
      // At period 1 with next at 100 ms, a now of 100.8 leaves 101 as the coming deadline; a now
      // of 105 makes it 106.
      if (Before(due, now)) next = now;
    }
  });
  timers_[id] = std::move(timer);
  return id;
}

void PeriodicTimer::KillEvent(uint32_t id) {
  auto it = timers_.find(id);
  if (it == timers_.end()) return;
  it->second->stop.store(true, std::memory_order_release);
  // The flag is read between ticks, so one more callback may run before the join returns; none
  // runs after it.
  it->second->thread.join();
  timers_.erase(it);
}

}  // namespace corvalen
