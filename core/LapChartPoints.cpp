#include "core/LapChartPoints.h"

#include <algorithm>
#include <array>

#include "core/LapStats.h"
#include "core/TimeText.h"

namespace corvalen {

namespace {

// Laps slower than this many times the median (in tenths) are off the scale: a pit lap or the
// lap a stop cut across would otherwise squash every racing lap into a thin line at the bottom,
// while a fading stint (a few seconds a lap) stays well inside it.
constexpr int64_t kScaleTenthsOfMedian = 15;

int IndexOf(std::vector<std::string>& drivers, const std::string& driver) {
  const auto found = std::find(drivers.begin(), drivers.end(), driver);
  if (found != drivers.end()) return static_cast<int>(found - drivers.begin());
  drivers.push_back(driver);
  return static_cast<int>(drivers.size()) - 1;
}

// The x range, the median and the scale of the points there are.
void Measure(LapChartPoints& chart) {
  if (chart.points.empty()) return;
  chart.firstRow = chart.points.front().row;
  chart.lastRow = chart.points.back().row;

  // The median: the middle lap, or halfway between the two middle ones.
  std::vector<int32_t> times;
  times.reserve(chart.points.size());
  for (const LapChartPoints::Point& p : chart.points) times.push_back(p.ms);
  const std::size_t mid = times.size() / 2;
  std::nth_element(times.begin(), times.begin() + static_cast<std::ptrdiff_t>(mid), times.end());
  int64_t median = times[mid];
  if (times.size() % 2 == 0) {
    const int32_t below = *std::max_element(times.begin(),
                                            times.begin() + static_cast<std::ptrdiff_t>(mid));
    median = (median + below) / 2;
  }
  chart.medianMs = static_cast<int32_t>(median);

  // The scale reaches the slowest lap, or the limit when some lap is over it.
  const int64_t limit = median * kScaleTenthsOfMedian / 10;
  int32_t slowest = 0;
  bool anyAbove = false;
  for (LapChartPoints::Point& p : chart.points) {
    if (p.ms > limit) {
      p.aboveScale = true;
      anyAbove = true;
    } else {
      slowest = std::max(slowest, p.ms);
    }
  }
  chart.scaleTopMs = anyAbove ? static_cast<int32_t>(limit) : slowest;
}

// The row's point, when the row is a counted lap.
void AddLap(LapChartPoints& chart, int row, const LapRecord& r) {
  if (!CountsAsLap(r)) return;
  LapChartPoints::Point point;
  point.row = row;
  point.ms = ParseDuration(r.lapTime);
  point.driverIndex = IndexOf(chart.drivers, r.driver);
  chart.points.push_back(point);
}

}  // namespace

LapChartPoints LapChartPoints::From(const LapTable& table, const std::vector<Stint>& stints) {
  LapChartPoints chart;
  for (const Stint& stint : stints) {
    chart.bands.push_back({stint.firstRow, stint.lastRow, IndexOf(chart.drivers, stint.driver)});
  }
  for (int row = 0; row < table.Last(); ++row) {
    AddLap(chart, row, table.Row(row));
  }
  chart.MarkAndMeasure();
  return chart;
}

// The best marks as the list shows them: the first of equals, the run's and each driver's.
void LapChartPoints::MarkAndMeasure() {
  if (points.empty()) return;
  std::vector<int> driverBest(drivers.size(), -1);  // index into points, by driver index
  int runBest = -1;
  for (int at = 0; at < static_cast<int>(points.size()); ++at) {
    const Point& point = points[static_cast<std::size_t>(at)];
    int& best = driverBest[static_cast<std::size_t>(point.driverIndex)];
    if (best < 0 || point.ms < points[static_cast<std::size_t>(best)].ms) best = at;
    if (runBest < 0 || point.ms < points[static_cast<std::size_t>(runBest)].ms) runBest = at;
  }
  for (int best : driverBest)
    if (best >= 0) points[static_cast<std::size_t>(best)].driverBest = true;
  points[static_cast<std::size_t>(runBest)].runBest = true;
  Measure(*this);
}

LapChartPoints LapChartPoints::Latest(const LapTable& table, const std::vector<Stint>& stints,
                                      int count) {
  LapChartPoints chart;
  for (const Stint& stint : stints) IndexOf(chart.drivers, stint.driver);
  for (int row = table.Last() - 1; row >= 0 && static_cast<int>(chart.points.size()) < count;
       --row) {
    AddLap(chart, row, table.Row(row));
  }
  std::reverse(chart.points.begin(), chart.points.end());
  if (chart.points.empty()) return chart;
  const int first = chart.points.front().row;
  for (auto stint = stints.rbegin(); stint != stints.rend() && stint->lastRow >= first; ++stint)
    chart.bands.push_back({std::max(stint->firstRow, first), stint->lastRow,
                           IndexOf(chart.drivers, stint->driver)});
  std::reverse(chart.bands.begin(), chart.bands.end());
  Measure(chart);
  return chart;
}

uint32_t DriverColour(int index) {
  // Eight hues told apart on white, on paper and by most eyes with a colour deficiency.
  static constexpr std::array<uint32_t, 8> kPalette = {
      0x0072B2,  // blue
      0xD55E00,  // vermilion
      0x009E73,  // green
      0xCC79A7,  // reddish purple
      0xE69F00,  // orange
      0x56B4E9,  // sky blue
      0x8C564B,  // brown
      0x555555,  // dark grey
  };
  const std::size_t n = kPalette.size();
  const std::size_t at = index < 0 ? 0 : static_cast<std::size_t>(index) % n;
  return kPalette[at];
}

}  // namespace corvalen
