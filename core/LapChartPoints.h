#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LapTable.h"
#include "core/StintBook.h"

namespace corvalen {

// What the lap chart draws, worked out without any drawing: the window's chart, the results
// sheet and their tests read the same points.
struct LapChartPoints {
  struct Point {
    int row = 0;            // the lap number (x)
    int32_t ms = 0;         // the lap time (y)
    int driverIndex = 0;    // into `drivers`: the driver's colour
    bool runBest = false;
    bool driverBest = false;
    bool aboveScale = false;  // far over the median (a pit lap, a long stop): drawn at the top
    bool operator==(const Point&) const = default;
  };
  struct Band {             // one stint, as a band behind its laps
    int firstRow = 0;
    int lastRow = 0;
    int driverIndex = 0;
    bool operator==(const Band&) const = default;
  };
  std::vector<std::string> drivers;  // in the order they first drove: colour index = position
  std::vector<Point> points;         // counted laps in row order
  std::vector<Band> bands;
  int32_t medianMs = 0;
  int32_t scaleTopMs = 0;            // the top of the y scale; points above it sit on it
  int firstRow = 0, lastRow = 0;     // the x range

  static LapChartPoints From(const LapTable& table, const std::vector<Stint>& stints);
  // The best marks, the median and the scale of the points as they are, none marked yet.
  void MarkAndMeasure();
  bool operator==(const LapChartPoints&) const = default;
  // The latest `count` counted laps alone (a small chart of the run's end): the drivers and
  // their indices as in the whole chart, the bands of the stints they are in, the median and
  // the scale of those laps; no best marks, since the run's best may lie before them. Goes
  // back from the end of the table only as far as those laps.
  static LapChartPoints Latest(const LapTable& table, const std::vector<Stint>& stints, int count);
};

// The colour of the driver at `index` in `drivers`, the same wherever a driver is shown (the
// chart, the stint table, the results sheet, the live page): 0xRRGGBB from a fixed palette that
// reads on white and in print, repeating after its end.
uint32_t DriverColour(int index);

}  // namespace corvalen
