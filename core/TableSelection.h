#pragma once

#include "core/LapTable.h"
#include "core/RowSelection.h"

namespace corvalen {

// The selection commands done on a lap table itself.
class TableSelection : public RowSelection {
 public:
  explicit TableSelection(LapTable& table) : table_(table) {}

  void SetSelected(int row, bool on) override { table_.SetSelected(row, on); }
  void ToggleRow(int row) override;
  void SelectRange(int from, int to) override;
  void FocusRow(int row) override { table_.FocusOnly(row); }

 private:
  LapTable& table_;
};

}  // namespace corvalen
