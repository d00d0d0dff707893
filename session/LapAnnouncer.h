#pragma once

#include "core/LapTable.h"
#include "session/Speaker.h"

namespace corvalen {

// Says each finished lap's time aloud, with its driver, while the racer has it on.
class LapAnnouncer {
 public:
  // None: nothing is ever said.
  explicit LapAnnouncer(Speaker* speaker) : speaker_(speaker) {}

  void TurnOn(bool on) { on_ = on; }
  bool On() const { return on_; }
  // A capture has just finished `row`.
  void LapRecorded(const LapTable& table, int row);

 private:
  Speaker* speaker_;
  bool on_ = false;
};

}  // namespace corvalen
