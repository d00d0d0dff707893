// Drivers' figures from the lap table: which rows count, best, average, last and gap, and the
// rows the list marks.
#include "core/LapStats.h"

#include <gtest/gtest.h>

#include "core/Stopwatch.h"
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

// The rule reads the row's kind and lap time, never its texts, which the racer edits: a comment
// typed as "(Stop) ..." keeps a lap a lap, and a stop lap whose comment was cleared stays one.
// Kept runs, the resume question and the summary all count by it.
TEST(WhatCountsAsALap, ByKindAndLapTimeNeverByText) {
  const auto row = [](RowKind made, const char* lapTime, const char* comment) {
    LapRecord r;
    r.made = made;
    r.lapTime = lapTime;
    r.comment = comment;
    return r;
  };
  const struct {
    LapRecord row;
    bool counts;
    const char* why;
  } cases[] = {
      {row(RowKind::Lap, "00:01:02.500", ""), true, "a lap"},
      {row(RowKind::Lap, "00:01:02.500", "(Stop) spun at the hairpin"), true,
       "a lap whose comment reads like a stop"},
      {row(RowKind::Lap, "00:00:00.000", ""), false, "a lap of no length"},
      {row(RowKind::Lap, "--:--:--.---", ""), false, "a lap stamped before the one before it"},
      {row(RowKind::Lap, "", ""), false, "a lap time edited away"},
      {row(RowKind::Stop, "00:00:10.000", ""), false, "the stop lap, its comment cleared"},
      {row(RowKind::Restart, "00:00:00.000", "(Restart) "), false, "a restart"},
      {row(RowKind::Start, "00:00:00.000", ""), false, "the start"},
      {row(RowKind::Inserted, "00:00:30.000", ""), false, "an inserted row given a time"},
      {row(RowKind::Current, "", ""), false, "the lap now running"},
      {row(RowKind::StopMark, "", ""), false, "the end mark"},
  };
  std::vector<LapRecord> rows;
  int counted = 0;
  for (const auto& c : cases) {
    EXPECT_EQ(CountsAsLap(c.row), c.counts) << c.why;
    rows.push_back(c.row);
    counted += c.counts ? 1 : 0;
  }
  EXPECT_EQ(CountLapsIn(rows), counted);
}

TEST_F(LapStatsTest, ACommentTypedAsAStopLeavesTheLapInTheFigures) {
  Lap(0, "Ann");
  Lap(60000, "Ann");
  Lap(118000, "Ann");
  sw.SetCommentOf(2, "(Stop) off at turn 3");
  const auto figures = SummarizeDrivers(sw.Table());
  ASSERT_EQ(figures.size(), 1u);
  EXPECT_EQ(figures[0].laps, 2);
  EXPECT_EQ(figures[0].best, 58000);
  EXPECT_EQ(FindBestLaps(sw.Table()).overall, 2);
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
