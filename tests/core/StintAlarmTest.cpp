// When the stint notices fall due, tick by tick, and what they say.
#include "core/StintAlarm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace corvalen {
namespace {

using Due = StintAlarm::Due;
// Being 64 bits wide, it makes the products below int64_t milliseconds, the unit of the stint's
// start and the run time.
constexpr int64_t kMinute = 60 * 1000;

// Leaves the lap count at its default, as the cases here turn on the driver, the start and whether
// a stint runs.
CurrentStint Stint(const char* driver, int64_t startMs, bool running = true) {
  CurrentStint s;
  s.running = running;
  s.driver = driver;
  s.startSplitMs = startMs;
  return s;
}

// The warning falls due 5 minutes before the maximum: with 45 minutes, a stint begun at 20 is
// warned at 60, 40 minutes into it. A new start makes a new stint, but a new name with the same
// start does not. When the run time falls back, here from 45 minutes to 100 ms, the same driver
// and start count as a new stint too.
TEST(StintAlarmTest, DueOncePerStint) {
  struct Tick {
    CurrentStint stint;
    // Time on the run's clock, not the stint's: the stint's own time is this less its start.
    int64_t runMs;
    Due due;
  };
  const struct {
    const char* run;
    int64_t maxMs;
    std::vector<Tick> ticks;
  } cases[] = {
      {"crossing each at a tick", 45 * kMinute,
       {{Stint("Ann", 0), 40 * kMinute - 100, Due::Nothing},
        {Stint("Ann", 0), 40 * kMinute, Due::FiveMinutesLeft},
        {Stint("Ann", 0), 40 * kMinute + 100, Due::Nothing},
        {Stint("Ann", 0), 45 * kMinute - 100, Due::Nothing},
        {Stint("Ann", 0), 45 * kMinute, Due::MaximumReached},
        {Stint("Ann", 0), 50 * kMinute, Due::Nothing}}},
      {"a stint begun later counts from its start", 45 * kMinute,
       {{Stint("Ann", 20 * kMinute), 59 * kMinute, Due::Nothing},
        {Stint("Ann", 20 * kMinute), 60 * kMinute, Due::FiveMinutesLeft}}},
      {"both at once after a long gap: the maximum alone", 45 * kMinute,
       {{Stint("Ann", 0), 30 * kMinute, Due::Nothing},
        {Stint("Ann", 0), 46 * kMinute, Due::MaximumReached},
        {Stint("Ann", 0), 47 * kMinute, Due::Nothing}}},
      {"a driver change begins a stint that is told again", 45 * kMinute,
       {{Stint("Ann", 0), 41 * kMinute, Due::FiveMinutesLeft},
        {Stint("Bob", 42 * kMinute), 42 * kMinute, Due::Nothing},
        {Stint("Bob", 42 * kMinute), 82 * kMinute, Due::FiveMinutesLeft},
        {Stint("Bob", 42 * kMinute), 87 * kMinute, Due::MaximumReached}}},
      {"a name corrected in the same stint is not told twice", 45 * kMinute,
       {{Stint("Bo", 10 * kMinute), 50 * kMinute, Due::FiveMinutesLeft},
        {Stint("Bob", 10 * kMinute), 50 * kMinute + 100, Due::Nothing}}},
      {"no maximum: never", 0,
       {{Stint("Ann", 0), 40 * kMinute, Due::Nothing},
        {Stint("Ann", 0), 500 * kMinute, Due::Nothing}}},
      {"stopped: nothing; after a restart the new stint is told", 45 * kMinute,
       {{Stint("Ann", 0), 41 * kMinute, Due::FiveMinutesLeft},
        {Stint("", 0, false), 60 * kMinute, Due::Nothing},
        {Stint("Ann", 43 * kMinute), 83 * kMinute, Due::FiveMinutesLeft}}},
      {"cleared and run again from zero by the same driver", 45 * kMinute,
       {{Stint("Ann", 0), 45 * kMinute, Due::MaximumReached},
        {Stint("", 0, false), 0, Due::Nothing},
        {Stint("Ann", 0), 40 * kMinute, Due::FiveMinutesLeft}}},
      {"cleared and started again between two looks", 45 * kMinute,
       {{Stint("Ann", 0), 45 * kMinute, Due::MaximumReached},
        {Stint("Ann", 0), 100, Due::Nothing},
        {Stint("Ann", 0), 40 * kMinute, Due::FiveMinutesLeft}}},
      {"a maximum of five minutes or less: no warning before it", 5 * kMinute,
       {{Stint("Ann", 0), 0, Due::Nothing},
        {Stint("Ann", 0), 5 * kMinute, Due::MaximumReached}}},
  };
  for (const auto& c : cases) {
    // One alarm takes a case's ticks in order, because what it has already told decides the later
    // answers; a new one for the next case keeps that memory from leaking over.
    StintAlarm alarm;
    const StintRules rules{.maxStintMs = c.maxMs};
    for (std::size_t i = 0; i < c.ticks.size(); ++i) {
      const Tick& t = c.ticks[i];
      EXPECT_EQ(alarm.Check(rules, t.stint, t.runMs), t.due) << c.run << ", tick " << i;
    }
  }
}

// The maximum is written as minutes and seconds below an hour and with hours from there on: 90
// minutes and 30 s read 1:30:30. Without a driver the words "of" and the name both drop out, and
// with nothing due the text is empty.
TEST(StintAlarmTest, Texts) {
  const struct {
    Due due;
    const char* driver;
    int64_t maxMs;
    const char* text;
  } cases[] = {
      {Due::FiveMinutesLeft, "Ann", 45 * kMinute, "Stint of Ann: 5 minutes to the maximum of 45:00"},
      {Due::MaximumReached, "Ann", 45 * kMinute, "Stint of Ann: the maximum of 45:00 is reached"},
      {Due::MaximumReached, "", 90 * kMinute + 30000, "Stint: the maximum of 1:30:30 is reached"},
      {Due::FiveMinutesLeft, "山田", 25 * kMinute, "Stint of 山田: 5 minutes to the maximum of 25:00"},
      {Due::Nothing, "Ann", 45 * kMinute, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(StintAlarm::Text(c.due, c.driver, c.maxMs), c.text);
}

}  // namespace
}  // namespace corvalen
