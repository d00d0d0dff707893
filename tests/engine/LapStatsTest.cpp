// Drivers' figures from the lap table: which rows count, best, average, last and gap, and the
// rows the list marks.
#include "engine/LapStats.h"

#include <gtest/gtest.h>

#include "engine/Stopwatch.h"
#include "tests/support/FakeHost.h"

namespace corvalen {
namespace {

class LapStatsTest : public ::testing::Test {
 protected:
  LapStatsTest() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  // A lap at tick t, credited to `driver` (who drives the lap that ends there).
  void Lap(uint32_t t, const char* driver) {
    sw.SetCurrentDriver(driver);
    sw.SetDriverOf(sw.Table().Last(), driver);
    sw.LapCapture(t);
  }
  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
};

TEST_F(LapStatsTest, WhichRowsCount) {
  Lap(0, "Ann");         // row 0: the start, lap time 0
  Lap(60000, "Ann");     // row 1: 60.000
  Lap(125000, "Bob");    // row 2: 65.000
  host.tick = 130000;
  sw.Stop();             // row 3: the stop lap, 5.000; row 4 the stop mark
  Lap(200000, "Bob");    // row 4: the restart, lap time 0
  Lap(261000, "Bob");    // row 5: 61.000
  sw.Selection().FocusOnly(2);
  sw.InsertRow(2, "(added record)");  // an inserted row has no lap time; rows move down
  const struct {
    int row;
    bool counts;
    const char* why;
  } cases[] = {
      {0, false, "the start"},       {1, true, "a lap"},
      {2, false, "an inserted row"}, {3, true, "a lap"},
      {4, false, "ended by Stop"},   {5, false, "the restart"},
      {6, true, "a lap"},            {7, false, "the current lap"},
  };
  for (const auto& c : cases) EXPECT_EQ(CountsAsLap(sw.Table(), c.row), c.counts) << c.why;
}

TEST_F(LapStatsTest, FiguresPerDriverFastestFirst) {
  Lap(0, "Ann");
  Lap(62000, "Ann");   // Ann 62.000
  Lap(121000, "");     // no driver 59.000
  Lap(182000, "Bob");  // Bob 61.000
  Lap(245000, "Ann");  // Ann 63.000
  Lap(305000, "Ann");  // Ann 60.000
  const auto figures = SummarizeDrivers(sw.Table());
  ASSERT_EQ(figures.size(), 3u);
  EXPECT_EQ(figures[0].driver, "");
  EXPECT_EQ(figures[0].gap, 0);
  EXPECT_EQ(figures[1].driver, "Ann");
  EXPECT_EQ(figures[1].laps, 3);
  EXPECT_EQ(figures[1].best, 60000);
  EXPECT_EQ(figures[1].average, 61667);
  EXPECT_EQ(figures[1].last, 60000);
  EXPECT_EQ(figures[1].gap, 1000);
  EXPECT_EQ(figures[2].driver, "Bob");
  EXPECT_EQ(figures[2].gap, 2000);

  const BestLaps bests = FindBestLaps(sw.Table());
  EXPECT_EQ(bests.overall, 2);
  EXPECT_EQ(bests.perDriver, (std::vector<int>{2, 3, 5}));
  EXPECT_TRUE(bests.IsDriverBest(5));
  EXPECT_FALSE(bests.IsDriverBest(1));
}

TEST_F(LapStatsTest, NoCountedLapNoFigures) {
  EXPECT_TRUE(SummarizeDrivers(sw.Table()).empty());
  EXPECT_EQ(FindBestLaps(sw.Table()).overall, -1);
  Lap(0, "Ann");
  EXPECT_TRUE(SummarizeDrivers(sw.Table()).empty()) << "the start alone is no lap";
}

}  // namespace
}  // namespace corvalen
