/*
 * Decides at each look whether a stint notice falls due, and words it. Check keeps the stint's
 * start, the last run time seen and two flags between calls, so its answer depends on the looks
 * before it. Text only formats what Check returned.
 */
#include "core/StintAlarm.h"

#include <cstdio>

namespace corvalen {

std::string StintLengthText(int64_t ms) {
  // Part seconds are dropped: 59999 ms reads "00:59".
  const int64_t seconds = ms / 1000;
  char text[32];
  if (seconds >= 3600)
    std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(seconds / 3600),
                  static_cast<long long>(seconds / 60 % 60), static_cast<long long>(seconds % 60));
  else
    std::snprintf(text, sizeof text, "%02lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
  return text;
}

StintAlarm::Due StintAlarm::Check(const StintRules& rules, const CurrentStint& stint,
                                  int64_t runMs) {
  if (!stint.running) {
    known_ = false;
    return Due::Nothing;
  }
  // After a clear and a new start both stints can begin at 0, so the start alone would not tell
  // them apart.
  if (!known_ || stint.startSplitMs != stintStartMs_ || runMs < lastRunMs_) {
    known_ = true;
    stintStartMs_ = stint.startSplitMs;
    warned_ = false;
    reached_ = false;
  }
  lastRunMs_ = runMs;
  // Once reached_ is set, raising the maximum brings no further notice in the same stint.
  if (rules.maxStintMs <= 0 || reached_) return Due::Nothing;
  const int64_t driven = stint.RunningMs(runMs);
  // With a maximum of 2700000 ms (45:00), the warning falls due from 2400000 ms driven and this
  // from 2700000.
  if (driven >= rules.maxStintMs) {
    reached_ = true;
    warned_ = true;
    return Due::MaximumReached;
  }
  // A maximum of five minutes or less has no warning before it: it would come with the start.
  if (!warned_ && rules.maxStintMs > kWarnBeforeMs && driven >= rules.maxStintMs - kWarnBeforeMs) {
    warned_ = true;
    return Due::FiveMinutesLeft;
  }
  return Due::Nothing;
}

std::string StintAlarm::Text(Due due, const std::string& driver, int64_t maxStintMs) {
  const std::string whose = driver.empty() ? "Stint" : "Stint of " + driver;
  switch (due) {
    case Due::FiveMinutesLeft:
      // The "5 minutes" is fixed text, so it must change along with kWarnBeforeMs.
      return whose + ": 5 minutes to the maximum of " + StintLengthText(maxStintMs);
    case Due::MaximumReached:
      return whose + ": the maximum of " + StintLengthText(maxStintMs) + " is reached";
    case Due::Nothing:
      break;
  }
  return {};
}

}  // namespace corvalen
