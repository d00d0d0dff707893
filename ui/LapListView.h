#pragma once

#include <QAbstractScrollArea>
#include <QHeaderView>
#include <array>
#include <string>
#include <unordered_map>

#include "core/LapStats.h"
#include "core/LapTable.h"
#include "core/RowSelection.h"

namespace corvalen {

// The lap list: draws the lap table it is given, one row per record in six cells that follow the
// header's sections, and turns clicks and keys into selection commands, which whoever owns the
// run carries out: the list never changes the table itself. It paints only the rows in view, so
// a full table of 32,767 rows scrolls as smoothly as a short one.
// It measures the texts it shows: the width each column needs and the height that the tallest
// glyphs need (a Hangul or CJK glyph from a fallback face stands taller than the list font's own).
class LapListView : public QAbstractScrollArea {
  Q_OBJECT

 public:
  LapListView(QHeaderView* header, QWidget* parent = nullptr);

  // What the list shows, and where its clicks and keys go.
  void SetTable(const LapTable* table, RowSelection* selection) {
    table_ = table;
    selection_ = selection;
  }
  // The run's best lap and each driver's best are drawn bold, the run's best in a colour too; the
  // rows' texts do not change.
  void SetMarks(BestLaps marks) { marks_ = std::move(marks); }
  void SetListFont(const QFont& font);
  // The list font's size in pixels, or more where the texts' glyphs need it.
  int RowHeight() const { return rowHeight_; }
  // Per column, the width its widest text shown in this run needs, a gap to the next column
  // included.
  const std::array<int, 6>& TextWidths() const { return textWidths_; }
  // The height of n whole rows with the frame.
  int HeightForRows(int rows) const { return rows * rowHeight_ + 2 * frameWidth(); }
  // Call after the table changed: repaints and brings a newly focused row into view.
  void Refresh();
  int RowAt(int y) const;

 signals:
  void ContextMenuRequested(const QPoint& globalPos);
  // The texts' widths or the row height changed: the columns and the list's height follow.
  void FitChanged();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  // A text's advance and the height of its ink above and below the baseline, in the face the
  // list draws it in.
  struct TextBox {
    int width = 0;
    qreal above = 0;
    qreal below = 0;
  };
  const TextBox& Measure(const std::string& text, bool bold);
  void MeasureShownRows();
  void DrawRow(QPainter& painter, int row, const QRect& rect);
  void DrawCellText(QPainter& painter, const QRect& cell, const QString& text) const;
  void UpdateScrollRange();
  void EnsureVisible(int row);
  void ClickRow(int row, Qt::KeyboardModifiers modifiers);
  int VisibleRows() const;

  QHeaderView* header_;
  const LapTable* table_ = nullptr;
  RowSelection* selection_ = nullptr;
  BestLaps marks_;
  int rowHeight_ = 16;
  int fontPixels_ = 16;
  int gap_ = 4;          // between a text and the next column
  qreal baseline_ = 13;  // from a row's top
  std::array<int, 6> textWidths_{};
  // Texts with their digits turned into the face's widest digit, so that every time of day or
  // lap time of one shape is measured once.
  std::unordered_map<std::string, TextBox> boxes_;
  char widestDigit_ = '0';
  std::array<int, 6> widest_{};  // the widest text of each column seen in this run
  qreal above_ = 0;              // the tallest ink above and below the baseline seen
  qreal below_ = 0;
  int anchor_ = 0;
  int shownFocus_ = -1;
};

}  // namespace corvalen
