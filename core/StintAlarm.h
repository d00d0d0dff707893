#pragma once

#include <cstdint>
#include <string>

#include "core/StintBook.h"

namespace corvalen {

// "45:00", or "1:30:00" from an hour on: how a race's rules write a stint's length.
std::string StintLengthText(int64_t ms);

// Tells, once per stint, when the current stint comes within five minutes of the rules' maximum
// and when it reaches it, so that the pit wall can call the driver in. A stint is known by the
// run's time at which it began: a driver change or a restart begins another one, and a name
// corrected before the new driver's first lap is the same stint. Nothing is due while the watch
// does not run, and a stop forgets what was said; so does a run's time going back (a clear and a
// new start between two looks, as a device's clear and lap in one batch make them).
class StintAlarm {
 public:
  enum class Due { Nothing, FiveMinutesLeft, MaximumReached };
  static constexpr int64_t kWarnBeforeMs = 5 * 60 * 1000;

  // What falls due at the run's time `runMs`; each at most once per stint. When both fall due at
  // once (a long gap between two looks), only the maximum is said.
  Due Check(const StintRules& rules, const CurrentStint& stint, int64_t runMs);

  // The notice's one line, e.g. "Stint of Ann: 5 minutes to the maximum of 45:00".
  static std::string Text(Due due, const std::string& driver, int64_t maxStintMs);

 private:
  bool known_ = false;
  int64_t stintStartMs_ = 0;
  int64_t lastRunMs_ = 0;
  bool warned_ = false;
  bool reached_ = false;
};

}  // namespace corvalen
