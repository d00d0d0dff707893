#include <algorithm>

#include "core/ClipboardCopy.h"
#include "core/LapFile.h"
#include "core/LineEditing.h"
#include "core/RecordEditing.h"
#include "tests/core/ListFixture.h"

namespace corvalen {
namespace {

using EditingTest = test::ListFixture;

TEST_F(EditingTest, EditsGoToTheFocusedRowOnly) {
  Run({1000, 2000, 3000});
  Select({1, 2});
  sw.Selection().SetFocus(2);
  StoreDriver(sw, "Lee");
  EXPECT_EQ(Row(2).driver, "Lee");
  EXPECT_EQ(Row(1).driver, "");
  // The focused row deselected with Ctrl+click, others still selected: still the focused row.
  sw.Selection().SetSelected(2, false);
  StoreComment(sw, "oil");
  EXPECT_EQ(Row(2).comment, "oil");
  EXPECT_EQ(sw.CurrentDriver(), "");
}

TEST_F(EditingTest, TheCurrentLapStandsForTheNextCapture) {
  Run({1000});
  Select({2});
  StoreDriver(sw, "Kim");
  StoreComment(sw, "wet");
  EXPECT_EQ(sw.CurrentDriver(), "Kim");
  EXPECT_EQ(sw.PendingComment(), "wet");
  sw.LapCapture(2000);
  EXPECT_EQ(Row(2).driver, "Kim");
  EXPECT_EQ(Row(2).comment, "wet");
  EXPECT_EQ(sw.PendingComment(), "");
  EXPECT_EQ(Row(3).driver, "Kim");
}

TEST_F(EditingTest, WithNoRowSelected) {
  sw.Selection().DeselectAll();
  StoreDriver(sw, "Ana");
  EXPECT_EQ(sw.CurrentDriver(), "Ana") << "before the first start the driver is taken";
  EXPECT_EQ(Row(0).driver, "Ana");

  Run({1000});
  sw.Selection().DeselectAll();
  StoreDriver(sw, "Bo");
  StoreComment(sw, "x");
  EXPECT_EQ(sw.CurrentDriver(), "Ana") << "while running nothing is stored";
  EXPECT_EQ(sw.PendingComment(), "");
  EXPECT_EQ(sw.Fields().driver, "Bo") << "the text stays in the field";
}

TEST_F(EditingTest, ShowFocusedRowAndLast) {
  sw.SetCurrentDriver("Kim");
  Run({1000, 2000});
  sw.SetPendingComment("next");
  sw.SetDriverOf(1, "Lee");
  Select({1});
  ShowFocusedRow(sw);
  EXPECT_EQ(sw.Fields().lap, " 1");
  EXPECT_EQ(sw.Fields().split, "00:00:01.000");
  EXPECT_EQ(sw.Fields().driver, "Lee");

  MoveToLast(sw);
  EXPECT_EQ(sw.Table().Focus(), 3);
  EXPECT_TRUE(sw.Table().IsSelected(3));
  EXPECT_FALSE(sw.Table().IsSelected(1));
  EXPECT_EQ(sw.Fields().driver, "Kim");
  EXPECT_EQ(sw.Fields().comment, "next");
}

TEST_F(EditingTest, SelectAllFocusesTheLastRowWithoutRefillingTheFields) {
  Run({1000, 2000});
  Select({1});
  ShowFocusedRow(sw);
  SelectAll(sw);
  for (int i = 0; i < sw.Table().Count(); ++i) EXPECT_TRUE(sw.Table().IsSelected(i));
  EXPECT_EQ(sw.Table().Focus(), 3);
  EXPECT_EQ(sw.Fields().lap, " 1");
  StoreDriver(sw, "Zed");
  EXPECT_EQ(sw.CurrentDriver(), "Zed");
}

TEST_F(EditingTest, LastOnTheBaseRowAlone) {
  sw.Selection().DeselectAll();
  MoveToLast(sw);
  EXPECT_EQ(sw.Table().Focus(), 0);
  EXPECT_TRUE(sw.Table().IsSelected(0));
}

// The copy holds what the list shows: edits made in Data Edit since a row was finished, the
// current lap and the stop mark, while running and after Stop, whatever the order of selection.
TEST_F(EditingTest, CopyHoldsWhatTheListShowsInTableOrder) {
  host.clock = "10:00:00";
  sw.SetCurrentDriver("Kim");
  Run({1000, 2500});
  sw.Selection().DeselectAll();
  EXPECT_FALSE(CopyText(sw.Table()).has_value()) << "nothing selected: the clipboard is left alone";

  Select({2, 0});
  StoreDriver(sw, "Edited");
  EXPECT_EQ(*CopyText(sw.Table()),
            "  0\t10:00:00\t00:00:00.000\t00:00:00.000\tKim\t\r\n"
            "  2\t10:00:00\t00:00:02.500\t00:00:01.500\tEdited\t\r\n");

  SelectAll(sw);
  const std::string all = *CopyText(sw.Table());
  EXPECT_EQ(all.substr(all.rfind("  3\t")), "  3\tRunning\t\t\tKim\t\r\n")
      << "the current lap as the list shows it";

  host.tick = 4000;
  sw.Stop();
  Select({3});
  StoreComment(sw, "(Stop) wet");
  Select({4, 3});
  EXPECT_EQ(*CopyText(sw.Table()),
            "  3\t10:00:00\t00:00:04.000\t00:00:01.500\tKim\t(Stop) wet\r\n"
            "  4\tEnd\t\t\t\t\r\n");

  Select({0});
  StoreDriver(sw, "Lee");  // after Stop too
  EXPECT_EQ(*CopyText(sw.Table()), "  0\t10:00:00\t00:00:00.000\t00:00:00.000\tLee\t\r\n");
}

// A pasted TAB, CR or LF in a driver or comment would shift the copy's columns or split a row
// into two lines of the copy and the lap data file: each control character becomes a space, in
// the field too, for a finished row and for the current lap alike.
TEST_F(EditingTest, ControlCharactersBecomeSpaces) {
  const struct {
    const char* name;
    std::string typed;
    std::string stored;
  } cases[] = {
      {"a line feed", "line1\nline2", "line1 line2"},
      {"CR LF", "line1\r\nline2", "line1  line2"},
      {"a leading TAB", "\tKim", " Kim"},
      {"DEL and the other controls",
       std::string("a\x7f\x01\x1f"
                   "b"),
       "a   b"},
      {"UTF-8 untouched", "\u0e2a\u0e21\u0e0a\u0e32\u0e22 \u0e1b\u0e39\u0e48",
       "\u0e2a\u0e21\u0e0a\u0e32\u0e22 \u0e1b\u0e39\u0e48"},
      {"Shift-JIS untouched", "\x83\x5c\x83\x74\x83\x67", "\x83\x5c\x83\x74\x83\x67"},
  };
  Run({1000});
  const int current = sw.Table().Last();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Select({1});
    StoreDriver(sw, c.typed);
    StoreComment(sw, c.typed);
    EXPECT_EQ(Row(1).driver, c.stored);
    EXPECT_EQ(Row(1).comment, c.stored);
    EXPECT_EQ(sw.Fields().driver, c.stored) << "the field shows what is kept";
    Select({current});
    StoreDriver(sw, c.typed);
    StoreComment(sw, c.typed);
    EXPECT_EQ(sw.CurrentDriver(), c.stored);
    EXPECT_EQ(sw.PendingComment(), c.stored);
    Select({1});
    const std::string copy = *CopyText(sw.Table());
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\n'), 1) << copy;
    EXPECT_EQ(std::count(copy.begin(), copy.end(), '\t'), 5) << copy;
    const std::string file = FormatLapFile(sw.Table());
    EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), current) << "a line per finished row";
  }
}

}  // namespace
}  // namespace corvalen
