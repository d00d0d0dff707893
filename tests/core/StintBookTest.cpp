// The stints of a run: what a team reads off them (drive time, best and average without the pit
// lap), and that the stints kept up to date from the rows that changed are always the stints
// formed afresh from every row, whatever changed the rows and however much between looks.
#include "core/StintBook.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/LapChartBook.h"
#include "core/Stopwatch.h"
#include "tests/support/FakeHost.h"

namespace corvalen {
namespace {

// Drives a real stopwatch and asks one long-lived book about its table. The Afresh helpers put the
// same question to a new book, so the two answers differ if the long-lived one misses a change.
class StintBookTest : public ::testing::Test {
 protected:
  StintBookTest() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  // A lap of `ms` driven by `driver`; the first one starts the run.
  void Lap(const char* driver, int32_t ms) {
    // Ticks are absolute, so lap lengths add up here. The driver is put on the last row, the
    // running lap, before the capture finishes it; set afterwards, the name would land on the next
    // lap.
    tick += static_cast<uint32_t>(ms);
    sw.SetCurrentDriver(driver);
    sw.SetDriverOf(sw.Table().Last(), driver);
    sw.LapCapture(tick);
  }
  // Stop takes no tick and reads the host's clock, which must therefore be set first. `tick`
  // itself does not move, so a test that restarts has to add more than afterMs to it, or the
  // restart would come before the stop.
  void Stop(int32_t afterMs) {
    host.tick = tick + static_cast<uint32_t>(afterMs);
    sw.Stop();
  }
  // One flag for each row of the table, 1 to keep it and 0 to drop it.
  void KeepAllBut(int row) {
    std::vector<uint8_t> keep(static_cast<std::size_t>(sw.Table().Count()), 1);
    keep[static_cast<std::size_t>(row)] = 0;
    sw.KeepRows(keep);
  }
  bool Running() const { return sw.State() == RunState::Running; }
  // What a book that never saw the rows before makes of them.
  std::vector<Stint> Afresh() {
    // The rules are copied because the marks for over the maximum and under the minimum are part
    // of what is compared. The result is returned by value, as the new book ends with this call.
    StintBook fresh;
    fresh.SetRules(book.Rules());
    return fresh.Stints(sw.Table());
  }
  std::vector<DriverTotals> DriversAfresh() {
    StintBook fresh;
    fresh.SetRules(book.Rules());
    return fresh.Drivers(sw.Table());
  }

  // Settings and host stand above the stopwatch because members are built in the order of
  // declaration and it is built from both.
  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
  uint32_t tick = 1000;
  StintBook book;
};

// pitRow -1 stands for a stint without a pit lap. driveMs includes the pit lap, while best and
// average leave it out unless it is the stint's only lap. The lap count is left for the caller to
// fill in.
Stint MakeStint(const char* driver, int first, int last, int64_t driveMs, int32_t best,
                int bestRow, int32_t average, int pitRow = -1, int32_t pitMs = 0) {
  Stint s;
  s.driver = driver;
  s.firstRow = first;
  s.lastRow = last;
  s.driveMs = driveMs;
  s.best = best;
  s.bestRow = bestRow;
  s.average = average;
  s.pitRow = pitRow;
  s.pitMs = pitMs;
  return s;
}

TEST_F(StintBookTest, StintsOfRuns) {
  const struct {
    const char* run;
    std::function<void()> drive;
    std::vector<Stint> stints;  // laps are counted below from first/last where no line is between
  } cases[] = {
      {"no lap yet", [] {}, {}},
      {"the start alone", [&] { Lap("Ann", 0); }, {}},
      {"one driver", [&] {
         // The first call is the start on row 0, so the laps are rows 1 to 3. Their 181001 ms over
         // three laps is 60333.67, rounded to 60334.
         Lap("Ann", 0);
         Lap("Ann", 61000);
         Lap("Ann", 60000);
         Lap("Ann", 60001);
       },
       {MakeStint("Ann", 1, 3, 181001, 60000, 2, 60334)}},
      {"a driver change: the new driver's first lap is the pit lap, left out of best and average",
       [&] {
         // Bob's drive time is 95 + 59 + 58 = 212 s with the pit lap in it, but his average is
         // that of 59 and 58 s, 58500.
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Lap("Ann", 61000);
         Lap("Bob", 95000);
         Lap("Bob", 59000);
         Lap("Bob", 58000);
       },
       {MakeStint("Ann", 1, 2, 121000, 60000, 1, 60500),
        MakeStint("Bob", 3, 5, 212000, 58000, 5, 58500, 3, 95000)}},
      {"a stint of the pit lap alone has it as best and average", [&] {
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Lap("Bob", 90000);
         Lap("Ann", 88000);
       },
       {MakeStint("Ann", 1, 1, 60000, 60000, 1, 60000),
        MakeStint("Bob", 2, 2, 90000, 90000, 2, 90000, 2, 90000),
        MakeStint("Ann", 3, 3, 88000, 88000, 3, 88000, 3, 88000)}},
      {"a pit lap faster than the stint's others is still left out of its best", [&] {
         // Bob's 57 s on row 2 would be his best if it counted; without it the best is 60.5 s on
         // row 4 and the average of 61 and 60.5 s is 60750.
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Lap("Bob", 57000);
         Lap("Bob", 61000);
         Lap("Bob", 60500);
       },
       {MakeStint("Ann", 1, 1, 60000, 60000, 1, 60000),
        MakeStint("Bob", 2, 4, 178500, 60500, 4, 60750, 2, 57000)}},
      {"an empty driver is a driver of its own", [&] {
         Lap("", 0);
         Lap("", 60000);
         Lap("Ann", 70000);
         Lap("", 65000);
       },
       {MakeStint("", 1, 1, 60000, 60000, 1, 60000),
        MakeStint("Ann", 2, 2, 70000, 70000, 2, 70000, 2, 70000),
        MakeStint("", 3, 3, 65000, 65000, 3, 65000, 3, 65000)}},
      {"a stop ends the stint; after the restart the same driver's new one has no pit lap", [&] {
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Lap("Ann", 61000);
         Stop(30000);  // row 3, the Stop lap, which counts as no lap
         // The pause lies between the stop and the restart, and the restart's lap time is 0, so
         // these ten minutes enter no stint.
         tick += 600000;
         Lap("Ann", 0);  // row 4, the restart
         Lap("Ann", 62000);
       },
       {MakeStint("Ann", 1, 2, 121000, 60000, 1, 60500),
        MakeStint("Ann", 5, 5, 62000, 62000, 5, 62000)}},
      {"a stop, then another driver: no pit lap either", [&] {
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Stop(1000);
         tick += 5000;
         Lap("Bob", 0);
         Lap("Bob", 64000);
         Lap("Bob", 63000);
       },
       {MakeStint("Ann", 1, 1, 60000, 60000, 1, 60000),
        MakeStint("Bob", 4, 5, 127000, 63000, 5, 63500)}},
      {"an inserted line is passed over, within a stint and at a change", [&] {
         // The first insert pushes the later rows down, so index 4 in the second one is where
         // Bob's pit lap then stands. That lap ends on row 5, between the two drivers' stints
         // there is the inserted line, and neither stint counts it.
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Lap("Ann", 62000);
         Lap("Bob", 80000);
         Lap("Bob", 61000);
         sw.InsertRow(2, "(added record)");
         sw.InsertRow(4, "(added record)");
       },
       {MakeStint("Ann", 1, 3, 122000, 60000, 1, 61000),
        MakeStint("Bob", 5, 6, 141000, 61000, 6, 61000, 5, 80000)}},
      {"a lap whose time was edited to nothing is passed over, and ends nothing", [&] {
         // Bob's only lap loses its time, so no change of driver is left between Ann's laps: rows
         // 1 to 3 form one stint, and the lap on row 3 is not a pit lap.
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Lap("Bob", 60000);
         Lap("Ann", 61000);
         sw.SetLapTimeOf(2, "");
       },
       {MakeStint("Ann", 1, 3, 121000, 60000, 1, 60500)}},
      {"a tie for the best is the first of equals", [&] {
         // Rows 2 and 3 both have 59 s and row 2 is reported. The average, 178000 / 3 = 59333.33,
         // rounds down to 59333.
         Lap("Ann", 0);
         Lap("Ann", 60000);
         Lap("Ann", 59000);
         Lap("Ann", 59000);
       },
       {MakeStint("Ann", 1, 3, 178000, 59000, 2, 59333)}},
  };
  for (const auto& c : cases) {
    // `tick` runs on from case to case, so the table is reset at its present value and not at 0.
    sw.Reset(tick);
    sw.SetCurrentDriver("");
    c.drive();
    std::vector<Stint> expected = c.stints;
    for (Stint& s : expected) {
      // Counted from the table, so that inserted lines and laps without a time inside a stint's
      // range are left out.
      s.laps = 0;
      for (int row = s.firstRow; row <= s.lastRow; ++row)
        if (sw.Table().Row(row).made == RowKind::Lap && !sw.Table().Row(row).lapTime.empty())
          ++s.laps;
    }
    // This book has seen the earlier cases' tables as well, so it must also notice that the whole
    // run was replaced.
    EXPECT_EQ(book.Stints(sw.Table()), expected) << c.run;
    EXPECT_EQ(Afresh(), expected) << c.run << ", afresh";
  }
}

// Drivers in the order they first drove, their figures from their stints' figures.
TEST_F(StintBookTest, DriverTotalsAndRuleMarks) {
  // The stints come to 121, 149, 157 and 70 s, and the drivers to 278 s for Ann, 149 s for Bob and
  // 70 s for the empty name. The marks below follow from these.
  Lap("Ann", 0);
  Lap("Ann", 60000);
  Lap("Ann", 61000);
  Lap("Bob", 90000);  // pit lap
  Lap("Bob", 59000);
  Lap("Ann", 95000);  // pit lap
  Lap("Ann", 62000);
  Lap("", 70000);  // pit lap, the stint's only lap

  // Both limits are strict: a maximum of 149000 leaves Bob's stint of just that length unmarked,
  // and a minimum of 278000 does the same for Ann.
  const struct {
    const char* rules;
    StintRules set;
    std::vector<bool> over;   // by stint
    std::vector<bool> under;  // by driver
  } cases[] = {
      {"none", {}, {false, false, false, false}, {false, false, false}},
      {"a maximum just at a stint's time is not over it",
       {.maxStintMs = 149000},
       {false, false, true, false},
       {false, false, false}},
      {"a maximum", {.maxStintMs = 120000}, {true, true, true, false}, {false, false, false}},
      {"a minimum", {.minDriveMs = 150000}, {false, false, false, false}, {false, true, true}},
      {"both", {.maxStintMs = 121000, .minDriveMs = 278000},
       {false, true, true, false}, {false, true, true}},
  };
  for (const auto& c : cases) {
    // No row changes between cases, so the new marks must come from the change of rules alone.
    book.SetRules(c.set);
    const std::vector<Stint>& stints = book.Stints(sw.Table());
    ASSERT_EQ(stints.size(), c.over.size()) << c.rules;
    for (std::size_t i = 0; i < stints.size(); ++i)
      EXPECT_EQ(stints[i].overMaximum, c.over[i]) << c.rules << ", stint " << i;
    const std::vector<DriverTotals>& drivers = book.Drivers(sw.Table());
    ASSERT_EQ(drivers.size(), c.under.size()) << c.rules;
    for (std::size_t i = 0; i < drivers.size(); ++i)
      EXPECT_EQ(drivers[i].underMinimum, c.under[i]) << c.rules << ", driver " << i;
  }

  // Back to no rules, since the totals built below leave the mark for too little driving at its
  // default.
  book.SetRules({});
  auto totals = [](const char* driver, int stints, int laps, int64_t driveMs, int32_t best,
                   int32_t average) {
    DriverTotals t;
    t.driver = driver;
    t.stints = stints;
    t.laps = laps;
    t.driveMs = driveMs;
    t.best = best;
    t.average = average;
    return t;
  };
  // Ann: 60 + 61 in the first stint, 62 in the second (its pit lap of 95 left out).
  EXPECT_EQ(book.Drivers(sw.Table()),
            (std::vector<DriverTotals>{totals("Ann", 2, 4, 278000, 60000, 61000),
                                       totals("Bob", 1, 2, 149000, 59000, 59000),
                                       totals("", 1, 1, 70000, 70000, 70000)}));
}

// The steps build on one another: their row numbers hold just for the table the earlier steps
// left, so a step added or moved shifts the rows the later ones mean.
TEST_F(StintBookTest, AlwaysTheStintsOfEveryRow) {
  book.SetRules({.maxStintMs = 180000, .minDriveMs = 300000});
  const struct {
    const char* change;
    std::function<void()> make;
  } steps[] = {
      {"the start", [&] { Lap("Ann", 0); }},
      {"a lap", [&] { Lap("Ann", 61000); }},
      {"laps of two drivers", [&] {
         Lap("Ann", 60000);
         Lap("Bob", 90000);
         Lap("Bob", 58000);
         Lap("Bob", 59000);
       }},
      {"a driver edited within a stint, splitting it", [&] { sw.SetDriverOf(5, "Cy"); }},
      {"the driver edited back, joining it again", [&] { sw.SetDriverOf(5, "Bob"); }},
      {"the first stint's driver edited to the second's, joining both", [&] {
         // Rows 1 and 2 were Ann's and rows 3 to 5 are Bob's, so after both edits rows 1 to 5 are
         // a single stint and the pit lap at the change is gone.
         sw.SetDriverOf(1, "Bob");
         sw.SetDriverOf(2, "Bob");
       }},
      {"a lap time edited up the table", [&] { sw.SetLapTimeOf(2, "00:01:30.000"); }},
      {"a line inserted above the laps", [&] { sw.InsertRow(2, "(added record)"); }},
      {"a line inserted above the current lap", [&] { sw.InsertRow(sw.Table().Last(), "x"); }},
      {"a pit lap deleted", [&] { KeepAllBut(4); }},
      {"the first lap deleted", [&] { KeepAllBut(1); }},
      {"a stop and a restart", [&] {
         Stop(5000);
         tick += 20000;
         Lap("Bob", 0);
         Lap("Bob", 62000);
       }},
      {"the stop lap deleted", [&] {
         // The stop lap is searched for by kind because its index depends on the steps before. The
         // loop must end after the deletion, which moves the rows it was walking.
         for (int row = 0; row < sw.Table().Count(); ++row)
           if (sw.Table().Row(row).made == RowKind::Stop) {
             KeepAllBut(row);
             break;
           }
       }},
      {"an empty driver", [&] { Lap("", 64000); }},
      {"more changes than are remembered between two looks", [&] {
         // A hundred laps and 38 driver edits pass without a look in between. Ann and Dee take
         // turns of 3 and 4 laps, and the edits then re-form the stints near the top.
         for (int i = 0; i < 100; ++i) Lap(i % 7 < 3 ? "Ann" : "Dee", 60000 + i);
         for (int row = 2; row < 40; ++row) sw.SetDriverOf(row, row % 5 ? "Eve" : "Ann");
       }},
      {"new rules", [&] { book.SetRules({.maxStintMs = 120000}); }},
      {"the run cleared", [&] {
         host.answer = true;
         sw.Clear();
       }},
      {"a new run", [&] {
         Lap("Fay", 0);
         Lap("Fay", 70000);
       }},
  };
  // The lap chart's book follows the same rows: its points are always those read afresh.
  LapChartBook chart;
  for (const auto& step : steps) {
    step.make();
    EXPECT_EQ(book.Stints(sw.Table()), Afresh()) << step.change;
    EXPECT_EQ(book.Drivers(sw.Table()), DriversAfresh()) << step.change;
    // Asked again with nothing changed, the book must give the same stints and not apply the last
    // changes twice.
    EXPECT_EQ(book.Stints(sw.Table()), Afresh()) << step.change << ", again";
    EXPECT_EQ(chart.Chart(sw.Table(), book.Stints(sw.Table())),
              LapChartPoints::From(sw.Table(), Afresh()))
        << step.change;
  }
}

TEST_F(StintBookTest, CurrentStint) {
  // Reads the table, the state and the driver at the time of the call, so one lambda serves after
  // each step.
  auto current = [&] { return book.Current(sw.Table(), Running(), sw.CurrentDriver()); };
  EXPECT_FALSE(current().running) << "ready";

  // The moments follow one another in a single run. Bob's stint starts at 60 + 61 = 121 s; his 90
  // s lap and the 10 s up to the stop bring the held total to 221 s, where the restart begins, and
  // a lap of 62 s makes 283 s.
  const struct {
    const char* moment;
    std::function<void()> make;
    bool running;
    const char* driver;
    int laps;
    int64_t startSplitMs;
  } cases[] = {
      {"the run started", [&] { Lap("Ann", 0); }, true, "Ann", 0, 0},
      {"laps of its driver", [&] {
         Lap("Ann", 60000);
         Lap("Ann", 61000);
       }, true, "Ann", 2, 0},
      {"the next driver named: a new stint from the current lap", [&] {
         sw.SetCurrentDriver("Bob");
       }, true, "Bob", 0, 121000},
      {"the pit lap finished", [&] { Lap("Bob", 90000); }, true, "Bob", 1, 121000},
      {"a line inserted above the current lap", [&] {
         sw.InsertRow(sw.Table().Last(), "(added record)");
       }, true, "Bob", 1, 121000},
      {"stopped", [&] { Stop(10000); }, false, "", 0, 0},
      {"restarted by the same driver: a new stint at the held total", [&] {
         tick += 30000;
         Lap("Bob", 0);
       }, true, "Bob", 0, 221000},
      {"a lap after the restart", [&] { Lap("Bob", 62000); }, true, "Bob", 1, 221000},
      {"the driver of that lap edited", [&] {
         // The row above the current lap is the lap just finished. Once it is Cy's, Bob's stint
         // holds the running lap alone: no laps, starting at 283000.
         sw.SetDriverOf(sw.Table().Last() - 1, "Cy");
       }, true, "Bob", 0, 283000},
  };
  for (const auto& c : cases) {
    c.make();
    const CurrentStint now = current();
    EXPECT_EQ(now.running, c.running) << c.moment;
    EXPECT_EQ(now.driver, c.driver) << c.moment;
    EXPECT_EQ(now.laps, c.laps) << c.moment;
    EXPECT_EQ(now.startSplitMs, c.startSplitMs) << c.moment;
  }
  const CurrentStint now = current();
  // The argument is the run's total time, so the stint has been running for 17000 ms.
  EXPECT_EQ(now.RunningMs(300000), 300000 - 283000);
  EXPECT_EQ(CurrentStint{}.RunningMs(300000), 0) << "no running time when none runs";
}

// A full table: the lap that fills it is the stop lap, which ends the last stint; a driver
// edited at the top re-forms every stint after it.
TEST_F(StintBookTest, FullTable) {
  Lap("Ann", 0);
  int laps = 0;
  // No stop is called: the capture that fills the table ends the run, and with it the loop.
  while (Running()) {
    // The driver changes after each 1000 laps, in turns of three, so the run forms long stints and
    // the 33rd is cut short by the full table.
    Lap((laps / 1000) % 3 == 0 ? "Ann" : (laps / 1000) % 3 == 1 ? "Bob" : "Cy", 60000);
    ++laps;
    if (laps % 5000 == 0) book.Stints(sw.Table());  // looked at now and then, as a window does
  }
  ASSERT_EQ(sw.Table().Count(), LapTable::kMaxRows);
  const std::vector<Stint>& stints = book.Stints(sw.Table());
  ASSERT_EQ(stints.size(), 33u);
  // The last row is the end mark and the one above it the stop lap, which leaves the last counted
  // lap at kMaxRows - 3.
  EXPECT_EQ(stints.back().lastRow, LapTable::kMaxRows - 3) << "the stop lap is in no stint";
  EXPECT_EQ(stints, Afresh());
  EXPECT_FALSE(book.Current(sw.Table(), Running(), sw.CurrentDriver()).running);

  sw.SetDriverOf(1, "Bob");
  EXPECT_EQ(book.Stints(sw.Table()), Afresh());
  // Row 1 was the first of Ann's opening 1000 laps; as Bob's it becomes a stint of its own, and 33
  // stints become 34.
  EXPECT_EQ(book.Stints(sw.Table()).size(), 34u);
}

}  // namespace
}  // namespace corvalen
