/*
 * Drives MillisecondTimer against a fake service that records calls and never ticks, and runs
 * PeriodicTimer once in real time. Start reads the supported range, clamps the requested period
 * into it and gives the result to both BeginPeriod and SetEvent. A successful Stop passes the
 * identifier to KillEvent and the same period to EndPeriod.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "io/MillisecondTimer.h"
#include "io/PeriodicTimer.h"
#include "io/TickChain.h"

namespace corvalen {
namespace {

class FakeTimerService : public TimerService {
 public:
  bool GetDevCaps(uint32_t& lo, uint32_t& hi) override {
    ++capsQueries;
    lo = periodMin;
    hi = periodMax;
    return capsOk;
  }
  void BeginPeriod(uint32_t p) override { begun.push_back(p); }
  void EndPeriod(uint32_t p) override { ended.push_back(p); }
  uint32_t SetEvent(uint32_t period, TimerCallback, uintptr_t) override {
    setPeriods.push_back(period);
    // The same identifier is handed out each time; a test sets it to 0 to play a service that
    // gives none.
    return nextId;
  }
  void KillEvent(uint32_t id) override { killed.push_back(id); }

  uint32_t periodMin = 1, periodMax = 1000000, nextId = 7;
  bool capsOk = true;
  int capsQueries = 0;
  std::vector<uint32_t> begun, ended, setPeriods, killed;
};

TEST(MillisecondTimer, ClampsThePeriodIntoTheSupportedRange) {
  // With a range of 5 to 100 a request of 1 rises to 5; with 1 to 50 a request of 200 falls to 50.
  const struct {
    uint32_t lo, hi, requested, period;
  } cases[] = {{1, 1000000, 1, 1}, {5, 100, 1, 5}, {10, 10, 1, 10}, {1, 50, 200, 50}};
  for (const auto& c : cases) {
    FakeTimerService service;
    service.periodMin = c.lo;
    service.periodMax = c.hi;
    MillisecondTimer timer(service);
    ASSERT_EQ(timer.Start(0, c.requested), 0);
    EXPECT_EQ(timer.Period, c.period) << c.lo << ".." << c.hi;
    EXPECT_EQ(service.begun, std::vector<uint32_t>{c.period});
    EXPECT_EQ(service.setPeriods, std::vector<uint32_t>{c.period});
  }
}

TEST(MillisecondTimer, StateTable) {
  FakeTimerService service;
  MillisecondTimer timer(service);
  EXPECT_EQ(timer.Stop(), -1) << "stop while stopped";
  EXPECT_TRUE(service.killed.empty());

  service.capsOk = false;
  EXPECT_EQ(timer.Start(0, 1), -1) << "range query fails";
  EXPECT_EQ(timer.State, 0);
  service.capsOk = true;

  EXPECT_EQ(timer.Start(0, 1), 0);
  EXPECT_EQ(timer.State, 1);
  EXPECT_EQ(timer.TimerId, 7u);
  // Taken after the earlier starts, so the check below measures the refused start alone.
  const int queries = service.capsQueries;
  EXPECT_EQ(timer.Start(0, 1), -1) << "start while started";
  EXPECT_EQ(service.capsQueries, queries + 1) << "the range is read again first";
  EXPECT_EQ(service.setPeriods.size(), 1u) << "the running timer is not disturbed";

  EXPECT_EQ(timer.Stop(), 0);
  EXPECT_EQ(timer.State, 0);
  EXPECT_EQ(service.killed, std::vector<uint32_t>{7});
  EXPECT_EQ(service.ended, std::vector<uint32_t>{1});
}

TEST(MillisecondTimer, NoIdentifierStartsButCannotStop) {
  FakeTimerService service;
  service.nextId = 0;
  MillisecondTimer timer(service);
  EXPECT_EQ(timer.Start(0, 1), 0);
  EXPECT_EQ(timer.Stop(), -1);
  // The refused stop leaves the state at started, though no identifier was ever received.
  EXPECT_EQ(timer.State, 1);
}

// The real timer ticks about once a millisecond and stops promptly.
TEST(PeriodicTimer, TicksUntilKilled) {
  // Static, so the callback reaches it without a capture; atomic, because it is counted up while
  // this thread sleeps.
  static std::atomic<int> ticks{0};
  PeriodicTimer service;
  const uint32_t id = service.SetEvent(
      1, [](uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) { ++ticks; }, 0);
  ASSERT_NE(id, 0u);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  service.KillEvent(id);
  const int seen = ticks.load();
  // A tick each millisecond would give about 100; the low bound leaves room for a busy machine.
  EXPECT_GT(seen, 20);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  // The count was read after KillEvent returned, so even one late tick would fail this.
  EXPECT_EQ(ticks.load(), seen);
}

}  // namespace
}  // namespace corvalen
