#include "session/RunNotices.h"

#include <QString>

#include "text/LocalText.h"

namespace corvalen {

void RunNotices::Set(std::string text) {
  text_ = std::move(text);
  emit Changed();
}

void RunNotices::SetDatabaseFault(std::string text) {
  databaseFault_ = text;
  Set(std::move(text));
}

void RunNotices::DatabaseCaughtUp() {
  if (text_ == databaseFault_) Dismiss();
}

// Noise on the line (a wrong speed, a talkative device) is no lap and pushes none out; it is
// only counted, and said.
void RunNotices::ReportIgnoredBytes(uint64_t ignored) {
  if (ignored == reportedIgnored_) return;
  reportedIgnored_ = ignored;
  Set(std::to_string(ignored) + " device bytes ignored: neither a lap nor a clear.");
}

void RunNotices::ReportDroppedEvents(uint64_t dropped) {
  if (dropped == reportedDrops_) return;
  reportedDrops_ = dropped;
  Set(std::to_string(dropped) +
      " device events were lost: they came faster than they could be taken.");
}

// Each device lap the minimum lap time turned away is said, with how many so far: a racer who
// sees laps missing learns why, and one who set the minimum too long sees it.
void RunNotices::ReportRefusedLaps(const Stopwatch::RefusedLaps& refused, int32_t minimumLapMs) {
  if (refused.count == reportedRefusals_) return;
  reportedRefusals_ = refused.count;
  const auto seconds = [](int32_t ms) {
    return Bytes(QString::number(static_cast<double>(ms) / 1000.0, 'f', 3));
  };
  Set("A device lap " + seconds(refused.lastGapMs) +
      " s after the lap before it was not taken: it is under the minimum lap time of " +
      seconds(minimumLapMs) + " s (" + std::to_string(refused.count) +
      (refused.count == 1 ? " lap" : " laps") + " not taken in all).");
}

// A device that goes away is said once with a sound, and in the status line for as long as it
// stays away.
bool RunNotices::DeviceJustLost(DeviceState state) {
  const bool lost = state == DeviceState::Lost && deviceState_ != DeviceState::Lost;
  deviceState_ = state;
  return lost;
}

}  // namespace corvalen
