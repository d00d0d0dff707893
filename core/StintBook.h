#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LapTable.h"

namespace corvalen {

// The limits an endurance race puts on its drivers; 0 is off.
struct StintRules {
  int64_t maxStintMs = 0;      // the longest a driver may stay out in one stint
  int64_t minDriveMs = 0;      // the least drive time each driver must have at the end
  bool operator==(const StintRules&) const = default;
};

// One stint: a run of counted laps (CountsAsLap) with the same driver. A change of driver, the
// Stop lap, a restart or Clear ends it; rows that do not count (inserted lines) are passed over.
// Lap numbers are table rows, as the Lap column shows them.
struct Stint {
  std::string driver;
  int firstRow = -1;       // its first counted lap
  int lastRow = -1;        // its last counted lap
  int laps = 0;
  int64_t driveMs = 0;     // the sum of its lap times, the pit lap's included
  int32_t best = 0;        // ms; the pit lap left out when the stint has another lap
  int32_t average = 0;     // ms, rounded; the pit lap left out likewise
  int bestRow = -1;
  // The lap in which the driver changed (in + out): the first lap of a stint that follows
  // another one with no stop between; -1 for the run's first stint and after a stop.
  int pitRow = -1;
  int32_t pitMs = 0;
  bool overMaximum = false;  // driveMs over the rules' maximum stint (when one is set)
  bool operator==(const Stint&) const = default;
};

// One driver's stints together. An empty driver is a driver of its own.
struct DriverTotals {
  std::string driver;
  int stints = 0;
  int laps = 0;
  int64_t driveMs = 0;
  int32_t best = 0;
  int32_t average = 0;
  bool underMinimum = false;  // below the rules' minimum drive time (when one is set)
  bool operator==(const DriverTotals&) const = default;
};

// The stint now being driven: the last stint while the watch runs and the current lap's driver
// is its driver; a new one from the last lap on when the driver changed.
struct CurrentStint {
  bool running = false;
  std::string driver;
  int laps = 0;            // finished laps in it
  int64_t startSplitMs = 0;  // the run's time at which it began
  // Its running time when the run's time is `runMs`.
  int64_t RunningMs(int64_t runMs) const { return running ? runMs - startSplitMs : 0; }
};

// The stints of a run, kept up to date from the rows that changed since they were last asked
// for: a new lap touches the current stint only; an edit further up re-forms them from there.
class StintBook {
 public:
  void SetRules(const StintRules& rules);
  const StintRules& Rules() const { return rules_; }

  // Stints in run order, and the drivers in the order they first drove.
  const std::vector<Stint>& Stints(const LapTable& table);
  const std::vector<DriverTotals>& Drivers(const LapTable& table);
  // `running`: the watch runs; `currentDriver`: the driver the current lap will be given.
  CurrentStint Current(const LapTable& table, bool running, const std::string& currentDriver);

 private:
  // What a stint's figures are worked out from, kept beside it so that a new lap adds to them.
  struct Sums {
    int64_t figureSum = 0;  // the laps its best and average come from
    int figureLaps = 0;
    int64_t startSplitMs = 0;  // the run's time when its first lap began
  };
  // One driver's stints added up, in the order the drivers first drove.
  struct DriverSums {
    DriverTotals totals;
    int64_t figureSum = 0;
    int figureLaps = 0;
  };

  void Follow(const LapTable& table);
  // Drops the stints from `from` on; returns the row to go on from.
  int DropFrom(int from);
  void Take(const LapTable& table, int row);
  void MarkOverMaximum(Stint& stint) const;
  void AddTo(std::vector<DriverSums>& drivers, std::size_t stint) const;
  void RecountClosedDrivers();
  void PublishDrivers();

  StintRules rules_;
  bool known_ = false;
  uint64_t rowsRevision_ = 0;
  std::vector<Stint> stints_;
  std::vector<Sums> sums_;
  bool lastOpen_ = false;  // the last stint can still go on: no stop or restart after it
  // Every stint's driver but the last one's, added up: a lap changes the last stint only.
  std::vector<DriverSums> closedDrivers_;
  std::vector<DriverTotals> drivers_;
  bool driversKnown_ = false;
};

}  // namespace corvalen
