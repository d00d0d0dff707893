/*
 * Checks where driver and comment edits land, how the focus fills the edit fields, and what a copy
 * contains. Edits follow the focus and not the selection: a finished row takes them itself, while
 * on the current lap they go to CurrentDriver and PendingComment for the next capture. Copies use
 * display texts stored earlier, so RenumberRows must run before an edit shows in one.
 */
#include "ClipboardCopy.h"
#include "LineEditing.h"
#include "ListFixture.h"
#include "RecordEditing.h"

namespace corvalen {
namespace {

using EditingTest = test::ListFixture;

TEST_F(EditingTest, EditsGoToTheFocusedRowOnly) {
  Run({1000, 2000, 3000});
  Select({1, 2});
  sw.table.SetFocus(2);
  StoreDriver(sw, "Lee");
  EXPECT_EQ(Row(2).driver, "Lee");
  EXPECT_EQ(Row(1).driver, "");
  // The focused row deselected with Ctrl+click, others still selected: still the focused row.
  sw.table.SetSelected(2, false);
  StoreComment(sw, "oil");
  EXPECT_EQ(Row(2).comment, "oil");
  EXPECT_EQ(sw.CurrentDriver, "");
}

TEST_F(EditingTest, TheCurrentLapStandsForTheNextCapture) {
  Run({1000});
  // After one lap, rows 0 and 1 are finished and row 2 is the current lap.
  Select({2});
  StoreDriver(sw, "Kim");
  StoreComment(sw, "wet");
  EXPECT_EQ(sw.CurrentDriver, "Kim");
  EXPECT_EQ(sw.PendingComment, "wet");
  sw.LapCapture(2000);
  EXPECT_EQ(Row(2).driver, "Kim");
  EXPECT_EQ(Row(2).comment, "wet");
  // The comment is used up by one capture, while the driver carries over to row 3.
  EXPECT_EQ(sw.PendingComment, "");
  EXPECT_EQ(Row(3).driver, "Kim");
}

TEST_F(EditingTest, WithNoRowSelected) {
  sw.table.DeselectAll();
  StoreDriver(sw, "Ana");
  EXPECT_EQ(sw.CurrentDriver, "Ana") << "before the first start the driver is taken";
  // Before the start the driver goes into the base row as well as into CurrentDriver.
  EXPECT_EQ(Row(0).driver, "Ana");

  Run({1000});
  sw.table.DeselectAll();
  StoreDriver(sw, "Bo");
  StoreComment(sw, "x");
  EXPECT_EQ(sw.CurrentDriver, "Ana") << "while running nothing is stored";
  EXPECT_EQ(sw.PendingComment, "");
  EXPECT_EQ(sw.fields.driver, "Bo") << "the text stays in the field";
}

TEST_F(EditingTest, ShowFocusedRowAndLast) {
  sw.CurrentDriver = "Kim";
  Run({1000, 2000});
  sw.PendingComment = "next";
  // Written straight into the row and different from CurrentDriver, so the field can show it only
  // if it is filled from the row.
  sw.table.Row(1).driver = "Lee";
  Select({1});
  ShowFocusedRow(sw);
  EXPECT_EQ(sw.fields.lap, " 1");
  EXPECT_EQ(sw.fields.split, "00:00:01.000");
  EXPECT_EQ(sw.fields.driver, "Lee");

  MoveToLast(sw);
  EXPECT_EQ(sw.table.Focus(), 3);
  EXPECT_TRUE(sw.table.IsSelected(3));
  EXPECT_FALSE(sw.table.IsSelected(1));
  // Row 3 is the current lap, so the fields now come from CurrentDriver and PendingComment.
  EXPECT_EQ(sw.fields.driver, "Kim");
  EXPECT_EQ(sw.fields.comment, "next");
}

TEST_F(EditingTest, SelectAllFocusesTheLastRowWithoutRefillingTheFields) {
  Run({1000, 2000});
  Select({1});
  ShowFocusedRow(sw);
  SelectAll(sw);
  for (int i = 0; i < sw.table.Count(); ++i) EXPECT_TRUE(sw.table.IsSelected(i));
  EXPECT_EQ(sw.table.Focus(), 3);
  // The field still shows lap 1 although the focus is on row 3; the edit below follows the focus.
  EXPECT_EQ(sw.fields.lap, " 1");
  StoreDriver(sw, "Zed");
  EXPECT_EQ(sw.CurrentDriver, "Zed");
}

TEST_F(EditingTest, LastOnTheBaseRowAlone) {
  sw.table.DeselectAll();
  MoveToLast(sw);
  EXPECT_EQ(sw.table.Focus(), 0);
  EXPECT_TRUE(sw.table.IsSelected(0));
}

TEST_F(EditingTest, CopyTakesStoredDisplayRowsInTableOrder) {
  host.clock = "10:00:00";
  sw.CurrentDriver = "Kim";
  Run({1000, 2500});
  sw.table.DeselectAll();
  EXPECT_FALSE(CopyText(sw.table).has_value()) << "nothing selected: the clipboard is left alone";

  Select({2, 0});
  StoreDriver(sw, "Edited");  // shows in the list, not in the copy until a rebuild
  EXPECT_EQ(*CopyText(sw.table),
            "  0\t10:00:00\t00:00:00.000\t00:00:00.000\tKim\t\r\n"
            "  2\t10:00:00\t00:00:02.500\t00:00:01.500\tKim\t\r\n");

  SelectAll(sw);
  // The last finished row ends in one CRLF and the empty line of the current lap adds the second.
  EXPECT_EQ(CopyText(sw.table)->substr(CopyText(sw.table)->size() - 4), "\r\n\r\n")
      << "the current lap copies as an empty line";

  // Rebuilds the stored texts: row 2 picks up the edited driver and the current lap gets its
  // Running text.
  RenumberRows(sw.table);
  Select({2, 3});
  EXPECT_EQ(*CopyText(sw.table),
            "  2\t10:00:00\t00:00:02.500\t00:00:01.500\tEdited\t\r\n"
            "  3\tRunning\t\t\tKim\t\r\n");
}

}  // namespace
}  // namespace corvalen
