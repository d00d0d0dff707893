/*
 * Deletes and inserts rows in a stopwatch's lap table and checks the rows, their numbers and the
 * Data Edit fields that result. The cases fill the table by captures: the start takes row 0, a
 * finished lap takes the row of its number and the running lap stays last, so a run of n laps has
 * n + 2 rows. The tests then select rows, call DeleteLines or InsertLine and read the table back
 * by index, which is why loops over cases begin from a fresh table.
 */
#include "core/TimeText.h"
#include "core/LineEditing.h"
#include "core/RecordEditing.h"
#include "tests/core/ListFixture.h"

namespace corvalen {
namespace {

class LineEditingTest : public test::ListFixture {
 protected:
  // Laps 1 to 5 of 61, 62, 63, 64 and 65 seconds; lap 6 running.
  void FiveLaps() { Run({61000, 123000, 186000, 250000, 315000}); }
  std::vector<std::string> Column(std::string LapRecord::*field) const {
    std::vector<std::string> out;
    for (int i = 0; i < sw.Table().Count(); ++i) out.push_back(Row(i).*field);
    return out;
  }
  using Texts = std::vector<std::string>;
};

// Deleting lap 3 adds its 63 s to lap 4's 64 s and gives 00:02:07.000; deleting laps 2 and 3
// carries 62 + 63 s into lap 4 and gives 00:03:09.000. If the next row is the running lap, it gets
// the mark but its lap time stays empty.
TEST_F(LineEditingTest, DeletingLapsFoldsTheirTimesIntoTheNextLap) {
  const struct {
    const char* name;
    std::initializer_list<int> selected;
    Texts lapTimes;
    Texts comments;
  } cases[] = {
      {"one lap",
       {3},
       {"00:00:00.000", "00:01:01.000", "00:01:02.000", "00:02:07.000", "00:01:05.000", ""},
       {"", "", "", "(calculated Lap)", "", ""}},
      {"adjacent laps add up under one mark",
       {2, 3},
       {"00:00:00.000", "00:01:01.000", "00:03:09.000", "00:01:05.000", ""},
       {"", "", "(calculated Lap)", "", ""}},
      {"the last finished lap merges nothing into the current lap",
       {5},
       {"00:00:00.000", "00:01:01.000", "00:01:02.000", "00:01:03.000", "00:01:04.000", ""},
       {"", "", "", "", "", "(calculated Lap)"}},
      {"separate laps",
       {1, 4},
       {"00:00:00.000", "00:02:03.000", "00:01:03.000", "00:02:09.000", ""},
       {"", "(calculated Lap)", "", "(calculated Lap)", ""}},
      {"base row and current lap stay",
       {0, 6},
       {"00:00:00.000", "00:01:01.000", "00:01:02.000", "00:01:03.000", "00:01:04.000",
        "00:01:05.000", ""},
       {"", "", "", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    sw.Reset(0);
    FiveLaps();
    const Texts splitsBefore = Column(&LapRecord::split);
    Select(c.selected);
    DeleteLines(sw);
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Column(&LapRecord::lapTime), c.lapTimes);
    EXPECT_EQ(Column(&LapRecord::comment), c.comments);
    for (int i = 0; i < sw.Table().Count(); ++i) EXPECT_EQ(Row(i).lap, " " + std::to_string(i));
    // Split times are never touched: each remaining row keeps its own.
    const Texts splits = Column(&LapRecord::split);
    // Looked up by value and not by index, since the rows below a deletion have moved up.
    for (const auto& s : splits)
      EXPECT_NE(std::find(splitsBefore.begin(), splitsBefore.end(), s), splitsBefore.end());
  }
}

// 62.500 s and 59.700 s make 122.200 s, so the sum carries into the minutes. An unreadable time
// counts as nothing, and if neither can be read the text stays empty.
TEST_F(LineEditingTest, MergeSumsInMillisecondsAndIgnoresUnreadableTimes) {
  const struct {
    const char* removed;
    const char* next;
    const char* merged;
  } cases[] = {
      {"00:01:02.500", "00:00:59.700", "00:02:02.200"},
      {"", "00:00:59.700", "00:00:59.700"},  // an inserted row adds nothing
      {"00:01:02.500", "", "00:01:02.500"},
      {"", "", ""},  // neither readable: left as it was
      {"--:--:--.---", "00:00:01.000", "00:00:01.000"},
  };
  for (const auto& c : cases) {
    sw.Reset(0);
    // Three laps make row 2 a finished lap, not the running one; after the deletion it is read
    // back as row 1.
    Run({1000, 2000, 3000});
    sw.SetLapTimeOf(1, c.removed);
    sw.SetLapTimeOf(2, c.next);
    Select({1});
    DeleteLines(sw);
    EXPECT_EQ(Row(1).lapTime, c.merged) << c.removed << " + " << c.next;
  }
}

TEST_F(LineEditingTest, DeleteClearsTheFieldsOnlyWhenSomethingWentAndAlwaysRenumbers) {
  // The base row alone cannot be deleted, so the fields shown here must outlive the call while the
  // row still gets its number.
  sw.ShowFields({" 1", "", "", "", ""});
  Select({0});
  DeleteLines(sw);
  EXPECT_EQ(Row(0).lap, " 0") << "the fresh base row is numbered";
  EXPECT_EQ(sw.Fields().lap, " 1");

  Run({1000, 2000});
  Select({1});
  DeleteLines(sw);
  EXPECT_EQ(sw.Fields().lap, "");
  EXPECT_EQ(sw.Fields().driver, "");
}

// One line goes in at the index of the first selected row, which moves down by one and takes its
// selection along. Four rows become five, so the running lap ends on row 4.
TEST_F(LineEditingTest, InsertLineAboveTheFirstSelectedRow) {
  const struct {
    const char* name;
    std::initializer_list<int> selected;
    int at;
  } cases[] = {{"above the base row", {0}, 0},
               {"above a finished lap", {2, 4}, 2},
               {"above the current lap", {3}, 3}};
  for (const auto& c : cases) {
    sw.Reset(0);
    Run({1000, 2000});
    Select(c.selected);
    InsertLine(sw);
    SCOPED_TRACE(c.name);
    ASSERT_EQ(sw.Table().Count(), 5);
    const LapRecord& added = Row(c.at);
    EXPECT_EQ(added.comment, "(added record)");
    EXPECT_EQ(added.time + added.split + added.lapTime + added.driver, "");
    EXPECT_EQ(added.display, "  " + std::to_string(c.at) + "\t\t\t\t\t(added record)");
    EXPECT_FALSE(sw.Table().IsSelected(c.at));
    EXPECT_TRUE(sw.Table().IsSelected(c.at + 1));
    EXPECT_EQ(Row(4).time, "Running");
    EXPECT_EQ(Row(4).lap, " 4");
  }
}

// Data Edit goes on showing the row it showed, with the number that row has after the insert.
TEST_F(LineEditingTest, InsertKeepsTheFieldsOnTheRowTheyShow) {
  const struct {
    const char* name;
    int laps;  // finished laps before the insert; 0: not started
    int shown;
    std::initializer_list<int> selected;
    int shownAfter;
  } cases[] = {{"the shown row itself moves down", 6, 6, {6}, 7},
               {"a row below the shown one", 6, 2, {4}, 2},
               {"above the shown row, itself not selected", 6, 5, {1, 3}, 6},
               {"the current lap", 2, 3, {3}, 4},
               {"the fresh base row before the start", 0, 0, {0}, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Stopwatch run{settings, host};
    run.Reset(0);
    // The first capture is the start, so 6 laps take 7 captures, at ticks 0 to 6000; with 0 laps
    // nothing is captured.
    for (int lap = 0; c.laps > 0 && lap <= c.laps; ++lap) run.LapCapture(1000u * lap);
    run.Selection().FocusOnly(c.shown);
    ShowFocusedRow(run);
    const DataEditFields before = run.Fields();
    // Selecting after the fields are filled lets the insert go by rows other than the one shown.
    run.Selection().DeselectAll();
    for (int r : c.selected) run.Selection().SetSelected(r, true);
    InsertLine(run);
    EXPECT_EQ(run.Fields().lap, " " + std::to_string(c.shownAfter));
    EXPECT_EQ(run.Fields().lap, run.Table().Row(c.shownAfter).lap);
    EXPECT_EQ(run.Fields().split, before.split);
    EXPECT_EQ(run.Fields().lapTime, before.lapTime);
  }
}

TEST_F(LineEditingTest, InsertWithNothingSelectedChangesNothing) {
  Run({1000});
  sw.Selection().DeselectAll();
  const uint64_t before = sw.Table().Revision();
  InsertLine(sw);
  EXPECT_EQ(sw.Table().Count(), 3);
  EXPECT_EQ(sw.Table().Revision(), before) << "no row was touched";
}

// Inserted lines never take the row the next lap needs: the lap that fills the table is still
// recorded (and stops the watch).
TEST_F(LineEditingTest, InsertLeavesRoomForTheNextLap) {
  // Each capture adds one row, so the loop ends two rows short of the limit. The first insert
  // takes one of the two places; the second is refused with a message, which keeps the last place
  // for the capture below.
  for (uint32_t t = 0; sw.Table().Count() < LapTable::kMaxRows - 2; t += 1000) sw.LapCapture(t);
  Select({1});
  InsertLine(sw);
  EXPECT_EQ(sw.Table().Count(), LapTable::kMaxRows - 1);
  Select({1});
  InsertLine(sw);
  EXPECT_EQ(sw.Table().Count(), LapTable::kMaxRows - 1);
  EXPECT_EQ(host.messages.size(), 1u);
  sw.LapCapture(99999999);
  EXPECT_EQ(sw.Table().Count(), LapTable::kMaxRows);
  EXPECT_EQ(sw.State(), RunState::Stopped);
}

// The insert moves the running lap from row 3 to row 4, so the third lap is finished there and
// numbered 4: the number follows the row, not the count of laps driven.
TEST_F(LineEditingTest, NextCaptureAfterAnInsertIsNumberedByItsRow) {
  Run({1000, 2000});
  Select({1});
  InsertLine(sw);
  sw.LapCapture(3000);
  EXPECT_EQ(Row(4).lap, " 4");
  EXPECT_EQ(Row(5).lap, " 5");
  EXPECT_EQ(Row(5).time, "Running");
}

}  // namespace
}  // namespace corvalen
