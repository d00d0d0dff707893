#pragma once

#include <QAbstractScrollArea>
#include <QHeaderView>

#include "engine/LapStats.h"
#include "engine/LapTable.h"

namespace corvalen {

// The lap list: draws the lap table it is given, one row per record in six cells that follow the
// header's sections, and turns clicks and keys into the table's selection and focus. It paints
// only the rows in view, so a full table of 32,767 rows scrolls as smoothly as a short one.
class LapListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  LapListView(QHeaderView* header, QWidget* parent = nullptr);

  void SetTable(LapTable* table) { table_ = table; }
  // The run's best lap and each driver's best are drawn bold, the run's best in a colour too; the
  // rows' texts do not change.
  void SetMarks(BestLaps marks) { marks_ = std::move(marks); }
  void SetListFont(const QFont& font);
  int RowHeight() const { return rowHeight_; }
  // The height of n whole rows with the frame.
  int HeightForRows(int rows) const { return rows * rowHeight_ + 2 * frameWidth(); }
  // Call after the table changed: repaints and brings a newly focused row into view.
  void Refresh();
  int RowAt(int y) const;

 signals:
  // The user changed the selection or the focused row.
  void SelectionChangedByUser();
  void ContextMenuRequested(const QPoint& globalPos);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void DrawRow(QPainter& painter, int row, const QRect& rect);
  static void DrawCellText(QPainter& painter, const QRect& cell, const QString& text);
  void UpdateScrollRange();
  void EnsureVisible(int row);
  void ClickRow(int row, Qt::KeyboardModifiers modifiers);
  int VisibleRows() const;

  QHeaderView* header_;
  LapTable* table_ = nullptr;
  BestLaps marks_;
  int rowHeight_ = 16;
  int anchor_ = 0;
  int shownFocus_ = -1;
};

}  // namespace corvalen
