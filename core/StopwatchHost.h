#pragma once

#include <cstdint>
#include <string>

#include "core/RunClock.h"

namespace corvalen {

// What the stopwatch needs from the world around it: the run's clock and its time texts, sound,
// the reset question and the file writers. The main window provides the real ones; tests provide fakes they can steer.
class StopwatchHost {
 public:
  virtual ~StopwatchHost() = default;

  // The tick count and the wall clock the run is timed by.
  virtual RunClock& Clock() = 0;
  // The local time now in the user's long time format.
  virtual std::string LongTimeNow() = 0;
  // A wall-clock time (milliseconds since the epoch) as local time in the long time format: the
  // Time column of a lap, which is when the lap happened, not when it was taken.
  virtual std::string LongTimeAt(int64_t wallMs) = 0;
  // The local date and time now as "yymmdd_hhmmss".
  virtual std::string FileStampNow() = 0;

  // Starts a sound and returns at once; an empty name plays the default alert.
  virtual void PlaySound(const std::string& file) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  // What a lap event (a device lap, a press) could not do: said where it does not stand between
  // the racer and the next lap, never in a box in the middle of a race.
  virtual void ShowNotice(const std::string& text) = 0;

  // Asks "reset the stopwatch?" modally; true for Yes. Display ticks keep running meanwhile.
  virtual bool AskReset() = 0;
  // Ends an open reset question as if its button had been pressed.
  virtual void AnswerReset(bool yes) = 0;
  virtual void FocusLapButton() = 0;

  virtual void SaveLapFile(const std::string& path) = 0;
  virtual void SaveSettings() = 0;

  // A lap the run could not take, its table being full, stamped at `tick` (`wallMs` on the wall
  // clock): said in the notice line, and kept by whoever keeps what happened.
  virtual void LapRefused(uint32_t /*tick*/, int64_t /*wallMs*/) {}

  // A capture has finished this row (before any save of it); for those who follow the laps.
  virtual void LapRecorded(int /*row*/) {}
};

}  // namespace corvalen
