// The drivers' figures kept up to date from the rows that changed must always be the figures
// worked out afresh from every row, whatever changed the rows and however much between looks.
#include "core/DriverFiguresBook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/Stopwatch.h"
#include "tests/support/FakeHost.h"

namespace corvalen {
namespace {

class DriverFiguresBookTest : public ::testing::Test {
 protected:
  DriverFiguresBookTest() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  // The time given is the lap's own length: tick moves on by it before the capture, so a first
  // call with 0 after a reset is the start and not a lap.
  void Lap(const char* driver, int32_t ms) {
    tick += static_cast<uint32_t>(ms);
    sw.SetCurrentDriver(driver);
    sw.SetDriverOf(sw.Table().Last(), driver);
    sw.LapCapture(tick);
  }
  // One flag per row, 1 for kept; row must be below the table's count.
  void KeepAllBut(int row) {
    std::vector<uint8_t> keep(static_cast<std::size_t>(sw.Table().Count()), 1);
    keep[static_cast<std::size_t>(row)] = 0;
    sw.KeepRows(keep);
  }

  // The stopwatch is built from settings and host, so both must stay declared before it.
  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
  uint32_t tick = 1000;
  DriverFiguresBook book;
};

// The steps build on each other's rows and share one book, so a row number in a step holds only in
// this order.
TEST_F(DriverFiguresBookTest, AlwaysTheFiguresOfEveryRow) {
  const struct {
    const char* change;
    std::function<void()> make;
  } steps[] = {
      {"the start", [&] { Lap("Ann", 0); }},
      {"a lap", [&] { Lap("Ann", 61000); }},
      {"laps of two drivers", [&] {
         Lap("Bob", 59000);
         Lap("Ann", 60500);
         Lap("Bob", 58000);
       }},
      {"the best lap's driver edited", [&] { sw.SetDriverOf(5, "Cy"); }},
      {"a latest lap's time edited", [&] { sw.SetLapTimeOf(4, "00:00:57.000"); }},
      {"a best lap's time made slower", [&] { sw.SetLapTimeOf(3, "00:01:10.000"); }},
      {"a line inserted above the laps", [&] { sw.InsertRow(2, "(added record)"); }},
      {"a driver's only lap deleted", [&] { KeepAllBut(6); }},
      {"the first lap deleted", [&] { KeepAllBut(1); }},
      {"a stop and a restart", [&] {
         // Stop reads the host's tick while captures are handed theirs, so the host is moved to 5
         // s after the last lap first.
         host.tick = tick + 5000;
         sw.Stop();
         tick += 20000;
         Lap("Bob", 0);
         Lap("Bob", 62000);
       }},
      {"an empty driver", [&] { Lap("", 64000); }},
      {"more changes than are remembered between two looks", [&] {
         // A hundred laps and 38 driver edits pass without a look at the book.
         for (int i = 0; i < 100; ++i) Lap(i % 2 ? "Ann" : "Dee", 60000 + i);
         for (int row = 2; row < 40; ++row) sw.SetDriverOf(row, "Eve");
       }},
      {"a tie for the best lap", [&] {
         // 50000 is faster than every earlier lap, so both drivers hold the run's best time.
         Lap("Fay", 50000);
         Lap("Gus", 50000);
       }},
  };
  for (const auto& step : steps) {
    step.make();
    EXPECT_EQ(book.Figures(sw.Table()), SummarizeDrivers(sw.Table())) << step.change;
    // Nothing changed since the look above, so a book that applied the same changes twice would
    // differ here.
    EXPECT_EQ(book.Figures(sw.Table()), SummarizeDrivers(sw.Table())) << step.change << ", again";
  }
  sw.Selection().FocusOnly(3);
  EXPECT_EQ(book.Figures(sw.Table()), SummarizeDrivers(sw.Table())) << "a new selection";
}

// A clear, and a run put back from elsewhere, are new rows from the first on.
TEST_F(DriverFiguresBookTest, ClearedAndRestoredRuns) {
  Lap("Ann", 0);
  Lap("Ann", 61000);
  Lap("Bob", 59000);
  EXPECT_EQ(book.Figures(sw.Table()).size(), 2u);
  // The rows are copied before the reset empties the table, for Restore to put back.
  std::vector<LapRecord> kept(sw.Table().Count());
  for (int row = 0; row < sw.Table().Count(); ++row) kept[row] = sw.Table().Row(row);

  sw.Reset(tick);
  EXPECT_EQ(book.Figures(sw.Table()), SummarizeDrivers(sw.Table()));
  EXPECT_TRUE(book.Figures(sw.Table()).empty());

  sw.Restore(kept, RunState::Running, 1000, {}, "Bob", "");
  EXPECT_EQ(book.Figures(sw.Table()), SummarizeDrivers(sw.Table()));
  EXPECT_EQ(book.Figures(sw.Table()).size(), 2u);
}

}  // namespace
}  // namespace corvalen
