#pragma once

#include <QRect>
#include <string>

namespace corvalen {

// The window's own choices, kept apart from the 14 lines of "lap.cfg": whether the driver summary
// is shown and where, and whether lap times are spoken. They live in "corvalen.ini" in the program
// folder; a missing or broken file means the defaults, silently.
struct ViewSettings {
  bool driverSummary = false;
  bool speakLapTimes = false;
  QRect summaryPlace;  // empty: wherever the system puts a new window

  static ViewSettings Load(const std::string& programFolder);
  void Save(const std::string& programFolder) const;
  bool operator==(const ViewSettings&) const = default;
};

}  // namespace corvalen
