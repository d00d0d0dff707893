#pragma once

namespace corvalen {

// The commands that change which rows of the run are selected and which one has the focus. The
// lap list and the lap chart ask them of whoever owns the run; neither changes the table itself.
class RowSelection {
 public:
  virtual ~RowSelection() = default;
  // Selects a row or lets it go; the focus stays where it is.
  virtual void SetSelected(int row, bool on) = 0;
  // Flips whether a row is selected and gives it the focus (a Ctrl+click).
  virtual void ToggleRow(int row) = 0;
  // Selects exactly the rows from `from` to `to`, both included, and focuses `to` (a
  // Shift+click).
  virtual void SelectRange(int from, int to) = 0;
  // Focuses a row and selects it alone (a click), and shows it.
  virtual void FocusRow(int row) = 0;
};

}  // namespace corvalen
