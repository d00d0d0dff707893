// What the lap chart draws: the counted laps, each in its driver's colour, the best marks as the
// list shows them, the median, the laps off the scale and the stints as bands.
#include "core/LapChartPoints.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "core/Stopwatch.h"
#include "tests/support/FakeHost.h"

namespace corvalen {
namespace {

class LapChartPointsTest : public ::testing::Test {
 protected:
  LapChartPointsTest() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  void Lap(const char* driver, int32_t ms) {
    tick += static_cast<uint32_t>(ms);
    sw.SetCurrentDriver(driver);
    sw.LapCapture(tick);
  }
  LapChartPoints Chart() { return LapChartPoints::From(sw.Table(), book.Stints(sw.Table())); }

  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
  uint32_t tick = 1000;
  StintBook book;
};

// A point as a line of text, so that a case reads as the chart would be read: row, time,
// driver index, then R (run best), D (driver best), ^ (above the scale).
std::string Text(const LapChartPoints::Point& p) {
  return std::to_string(p.row) + " " + std::to_string(p.ms) + " " +
         std::to_string(p.driverIndex) + (p.runBest ? " R" : "") + (p.driverBest ? " D" : "") +
         (p.aboveScale ? " ^" : "");
}

TEST_F(LapChartPointsTest, ChartsOfRuns) {
  const struct {
    const char* run;
    std::function<void()> drive;
    std::vector<std::string> drivers;
    std::vector<std::string> points;
    int32_t median;
    int32_t scaleTop;
    std::vector<std::vector<int>> bands;  // first row, last row, driver index
  } cases[] = {
      {"no lap", [&] { Lap("Ann", 0); }, {}, {}, 0, 0, {}},
      {"one lap: its own best, median and top", [&] {
         Lap("Ann", 0);
         Lap("Ann", 60000);
       },
       {"Ann"}, {"1 60000 0 R D"}, 60000, 60000, {{1, 1, 0}}},
      {"three drivers, a pit lap over the scale, an odd count", [&] {
         Lap("Ann", 0);
         Lap("Ann", 61000);
         Lap("Ann", 60000);
         Lap("Bob", 100000);  // the pit lap: over 1.5 x the median of 61000
         Lap("Bob", 59000);
         Lap("Cy", 91000);     // under 1.5 x the median: on the scale
       },
       // Over the scale: the top is the limit itself.
       {"Ann", "Bob", "Cy"},
       {"1 61000 0", "2 60000 0 D", "3 100000 1 ^", "4 59000 1 R D", "5 91000 2 D"},
       61000, 91500, {{1, 2, 0}, {3, 4, 1}, {5, 5, 2}}},
      {"an even count: the median halfway; a driver back keeps its colour; ties first", [&] {
         Lap("Bob", 0);
         Lap("Bob", 60000);
         Lap("Ann", 62000);
         Lap("Bob", 60000);
         Lap("Bob", 64000);
       },
       {"Bob", "Ann"},
       {"1 60000 0 R D", "2 62000 1 D", "3 60000 0", "4 64000 0"},
       61000, 64000, {{1, 1, 0}, {2, 2, 1}, {3, 4, 0}}},
      {"the start, the stop lap, a restart and inserted lines are no points", [&] {
         Lap("Ann", 0);
         Lap("Ann", 60000);
         host.tick = tick + 500000;
         sw.Stop();
         tick += 900000;
         Lap("Ann", 0);
         Lap("Ann", 61000);
         sw.InsertRow(2, "(added record)");
       },
       {"Ann"}, {"1 60000 0 R D", "5 61000 0"}, 60500, 61000, {{1, 1, 0}, {5, 5, 0}}},
  };
  for (const auto& c : cases) {
    sw.Reset(tick);
    c.drive();
    const LapChartPoints chart = Chart();
    EXPECT_EQ(chart.drivers, c.drivers) << c.run;
    std::vector<std::string> points;
    for (const auto& p : chart.points) points.push_back(Text(p));
    EXPECT_EQ(points, c.points) << c.run;
    EXPECT_EQ(chart.medianMs, c.median) << c.run;
    EXPECT_EQ(chart.scaleTopMs, c.scaleTop) << c.run;
    std::vector<std::vector<int>> bands;
    for (const auto& b : chart.bands) bands.push_back({b.firstRow, b.lastRow, b.driverIndex});
    EXPECT_EQ(bands, c.bands) << c.run;
    if (!c.points.empty()) {
      EXPECT_EQ(chart.firstRow, chart.points.front().row) << c.run;
      EXPECT_EQ(chart.lastRow, chart.points.back().row) << c.run;
    }
  }
}

// The small chart of the run's end: the latest laps, the colours of the whole chart.
TEST_F(LapChartPointsTest, LatestLaps) {
  Lap("Ann", 0);
  Lap("Ann", 60000);
  Lap("Bob", 95000);  // the pit lap
  Lap("Bob", 59000);
  sw.InsertRow(4, "(added record)");
  Lap("Cy", 62000);
  Lap("Cy", 61000);

  const struct {
    int count;
    std::vector<std::string> points;
    int32_t median;
    std::vector<std::vector<int>> bands;
  } cases[] = {
      {0, {}, 0, {}},
      {2, {"5 62000 2", "6 61000 2"}, 61500, {{5, 6, 2}}},
      {3, {"3 59000 1", "5 62000 2", "6 61000 2"}, 61000, {{3, 3, 1}, {5, 6, 2}}},
      {30,
       {"1 60000 0", "2 95000 1 ^", "3 59000 1", "5 62000 2", "6 61000 2"},
       61000, {{1, 1, 0}, {2, 3, 1}, {5, 6, 2}}},
  };
  for (const auto& c : cases) {
    const LapChartPoints chart = LapChartPoints::Latest(sw.Table(), book.Stints(sw.Table()), c.count);
    EXPECT_EQ(chart.drivers, (std::vector<std::string>{"Ann", "Bob", "Cy"})) << c.count;
    std::vector<std::string> points;
    for (const auto& p : chart.points) points.push_back(Text(p));
    EXPECT_EQ(points, c.points) << c.count;
    EXPECT_EQ(chart.medianMs, c.median) << c.count;
    std::vector<std::vector<int>> bands;
    for (const auto& b : chart.bands) bands.push_back({b.firstRow, b.lastRow, b.driverIndex});
    EXPECT_EQ(bands, c.bands) << c.count;
  }
}

TEST(DriverColourTest, DistinctThenRepeating) {
  std::set<uint32_t> seen;
  int distinct = 0;
  while (seen.insert(DriverColour(distinct)).second) ++distinct;
  EXPECT_GE(distinct, 6) << "enough colours for a team's drivers";
  for (int i = 0; i < 3 * distinct; ++i) {
    EXPECT_EQ(DriverColour(i), DriverColour(i % distinct)) << i;
    EXPECT_LE(DriverColour(i), 0xFFFFFFu) << i;
    EXPECT_NE(DriverColour(i), 0xFFFFFFu) << "never white on white, " << i;
  }
  EXPECT_EQ(DriverColour(-1), DriverColour(0)) << "an unknown driver still has a colour";
}

}  // namespace
}  // namespace corvalen
