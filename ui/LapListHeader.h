#pragma once

#include <QHeaderView>
#include <array>

namespace corvalen {

class LapListView;

// The lap list's column header. It keeps the widths the racer chose and fits the
// columns to the list's width and to the widest text each shows.
class LapListHeader : public QHeaderView {
  Q_OBJECT

 public:
  explicit LapListHeader(QWidget* parent);

  // The list whose texts and width the columns follow; the rows' width changes with the list's
  // and when its scroll bar comes or goes.
  void Follow(const LapListView* list);
  void FitColumns() { Fit(-1); }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Fit(int resizedSection);

  const LapListView* list_ = nullptr;
  // The widths of the first five columns as designed or as the user last dragged them; a column
  // is never narrower than its widest text.
  std::array<int, 5> chosenWidths_{40, 60, 90, 90, 70};
};

}  // namespace corvalen
