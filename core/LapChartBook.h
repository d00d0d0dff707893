#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/LapChartPoints.h"

namespace corvalen {

// The lap chart's points of a run (as LapChartPoints::From gives them), kept up to date from the
// rows that changed since they were last asked for: a new lap at the end of a full table reads
// its own row, where reading every row's lap time again takes milliseconds. The marks, the
// median and the scale are worked out again from the points kept, which is cheap.
class LapChartBook {
 public:
  const LapChartPoints& Chart(const LapTable& table, const std::vector<Stint>& stints);

 private:
  // A counted lap as read from its row; its driver by its place in `names_`.
  struct Read {
    int row;
    int32_t ms;
    int name;
  };

  void ReadFrom(const LapTable& table, int from);
  void Publish(const std::vector<Stint>& stints);

  bool known_ = false;
  uint64_t rowsRevision_ = 0;
  std::vector<Read> laps_;
  std::vector<std::string> names_;
  LapChartPoints chart_;
};

}  // namespace corvalen
