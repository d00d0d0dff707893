/*
 * Paints a lap table as rows of equal height and turns mouse and key input into selection changes
 * on that table. The vertical scroll bar counts rows, not pixels, so its value is the first row
 * shown, and painting, hit testing and scrolling start from it. Left clicks and navigation keys
 * meet in ClickRow, which changes the table, refreshes the view and then emits the signal. Without
 * a table nothing is drawn and input is ignored.
 */
#include "list/LapListView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionFocusRect>

#include "base/DesignUi.h"

namespace corvalen {
namespace {

// The run's best lap stands out from the other rows, drivers' bests included.
const QColor kBestLapInk(0xB0, 0x10, 0x60);

}  // namespace
namespace {

// The index is the header's section number; anything outside 0 to 4 gives the comment.
const std::string& Column(const LapRecord& r, int c) {
  switch (c) {
    case 0:
      return r.lap;
    case 1:
      return r.time;
    case 2:
      return r.split;
    case 3:
      return r.lapTime;
    case 4:
      return r.driver;
    default:
      return r.comment;
  }
}

}  // namespace

LapListView::LapListView(QHeaderView* header, QWidget* parent)
    : QAbstractScrollArea(parent), header_(header) {
  setFrameStyle(QFrame::Box | QFrame::Plain);
  setLineWidth(1);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  setFocusPolicy(Qt::StrongFocus);
  viewport()->setBackgroundRole(QPalette::Base);
  viewport()->setAutoFillBackground(true);
  verticalScrollBar()->setSingleStep(1);
  // The bar's value decides which row stands where, so a scroll repaints the whole viewport.
  connect(verticalScrollBar(), &QScrollBar::valueChanged, viewport(),
          qOverload<>(&QWidget::update));
}

void LapListView::SetListFont(const QFont& font) {
  setFont(font);
  viewport()->setFont(font);
  // A row is as high as the font's size in pixels (points x pixels per inch / 72, rounded), not
  // the font's full line height.
  rowHeight_ = std::max(1, font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height());
  // A new row height changes how many rows fit. It is kept at 1 or more because VisibleRows and
  // RowAt divide by it.
  UpdateScrollRange();
  viewport()->update();
}

// Counts whole rows: 105 pixels at 20 a row give 5. The minimum of 1 keeps paging moving in a very
// low window.
int LapListView::VisibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

void LapListView::UpdateScrollRange() {
  const int count = table_ ? table_->Count() : 0;
  const int visible = VisibleRows();
  // With 12 rows and 5 visible the value runs from 0 to 7, so the last page shows rows 7 to 11.
  verticalScrollBar()->setRange(0, std::max(0, count - visible));
  verticalScrollBar()->setPageStep(visible);
}

void LapListView::Refresh() {
  UpdateScrollRange();
  // Scrolls only when the focus has moved since the last refresh, so other refreshes leave the
  // user's scroll position alone. The range is updated first because the bar clamps values to it.
  if (table_ && table_->Focus() != shownFocus_) {
    shownFocus_ = table_->Focus();
    if (shownFocus_ >= 0) EnsureVisible(shownFocus_);
  }
  viewport()->update();
}

// Scrolls no further than needed: with 5 rows visible from row 3, asking for row 8 sets the value
// to 4 and makes it the bottom row.
void LapListView::EnsureVisible(int row) {
  auto* bar = verticalScrollBar();
  if (row < bar->value())
    bar->setValue(row);
  else if (row >= bar->value() + VisibleRows())
    bar->setValue(row - VisibleRows() + 1);
}

int LapListView::RowAt(int y) const {
  if (!table_) return -1;
  // With row 3 at the top and 20 pixels a row, y = 45 gives 3 + 2 = 5.
  const int row = verticalScrollBar()->value() + y / rowHeight_;
  return row < table_->Count() ? row : -1;
}

void LapListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
}

void LapListView::paintEvent(QPaintEvent*) {
  if (!table_) return;
  QPainter painter(viewport());
  const int first = verticalScrollBar()->value();
  // Goes one row past the whole ones, so a row cut by the bottom edge is drawn too.
  const int last = std::min(table_->Count() - 1, first + VisibleRows());
  for (int row = first; row <= last; ++row) {
    const QRect rect(0, (row - first) * rowHeight_, viewport()->width(), rowHeight_);
    DrawRow(painter, row, rect);
  }
}

void LapListView::DrawRow(QPainter& painter, int row, const QRect& rect) {
  const bool selected = table_->IsSelected(row);
  const QPalette& pal = palette();
  const QColor background = selected ? pal.color(QPalette::Highlight) : pal.color(QPalette::Base);
  painter.fillRect(rect, background);
  const bool best = row == marks_.overall;
  QColor ink = selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text);
  // A selected best lap keeps the highlight's text colour and stands out by its bold font alone.
  if (best && !selected) ink = kBestLapInk;
  painter.setPen(ink);
  QFont font = painter.font();
  // The painter is shared by all rows, so bold must be switched off here as well as on.
  font.setBold(best || marks_.IsDriverBest(row));
  painter.setFont(font);

  const LapRecord& record = table_->Row(row);
  int x = rect.left();
  for (int c = 0; c < 6; ++c) {
    const int width = header_->sectionSize(c);
    if (width > 0) {
      // Left-aligned from the cell's edge, one pixel down, cut at the cell's right edge.
      const QRect cell(x, rect.top(), width, rect.height());
      // Undoes the clip and any scaling by DrawCellText before the next cell is placed.
      painter.save();
      painter.setClipRect(cell);
      DrawCellText(painter, cell.adjusted(0, 1, 0, 0), Local(Column(record, c)));
      painter.restore();
    }
    x += width;
  }

  if (row == table_->Focus() && hasFocus()) {
    QStyleOptionFocusRect option;
    option.initFrom(this);
    option.rect = rect;
    option.backgroundColor = background;
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
  }
}

// A text a little too wide for its cell (a five-digit lap number, a long time of day) is drawn
// condensed, down to three quarters of its width; what is wider still is cut at the cell's edge.
void LapListView::DrawCellText(QPainter& painter, const QRect& cell, const QString& text) {
  const qreal needed = painter.fontMetrics().horizontalAdvance(text);
  const qreal room = cell.width() - 1;
  if (needed <= room || room <= 0) {
    painter.drawText(cell, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
    return;
  }
  // Room for 90 pixels and a need of 100 give 0.9; a need of 200 stops at 0.75, still 150 wide,
  // and the caller's clip cuts the rest.
  const qreal squeeze = std::max<qreal>(0.75, room / needed);
  // The origin moves to the cell's left edge before scaling, so the text shrinks towards that edge
  // and not towards the viewport's.
  painter.translate(cell.left(), 0);
  painter.scale(squeeze, 1.0);
  painter.drawText(QRectF(0, cell.top(), needed, cell.height()),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// Needs a table and a valid row. Shift leaves the anchor where it is: from anchor 4, a Shift click
// on 2 selects 2 to 4, and a next one on 6 selects 4 to 6. Control is tested first, so it wins
// when both are held.
void LapListView::ClickRow(int row, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    table_->SetSelected(row, !table_->IsSelected(row));
    anchor_ = row;
  } else if (modifiers & Qt::ShiftModifier) {
    table_->DeselectAll();
    for (int i = std::min(anchor_, row); i <= std::max(anchor_, row); ++i)
      table_->SetSelected(i, true);
  } else {
    table_->FocusOnly(row);
    anchor_ = row;
  }
  // Must come before Refresh, which scrolls to the row by comparing the table's focus with the one
  // last shown.
  table_->SetFocus(row);
  Refresh();
  emit SelectionChangedByUser();
}

void LapListView::mousePressEvent(QMouseEvent* event) {
  if (!table_) return;
  if (event->button() == Qt::RightButton) {
    emit ContextMenuRequested(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const int row = RowAt(event->position().toPoint().y());
  if (row >= 0) ClickRow(row, event->modifiers());
}

void LapListView::keyPressEvent(QKeyEvent* event) {
  if (!table_ || table_->Count() == 0) return;
  // A table without a focused row counts as focused on row 0, so Down then goes to row 1.
  const int focus = std::max(0, table_->Focus());
  int target = focus;
  switch (event->key()) {
    case Qt::Key_Up:
      target = focus - 1;
      break;
    case Qt::Key_Down:
      target = focus + 1;
      break;
    case Qt::Key_PageUp:
      target = focus - VisibleRows();
      break;
    case Qt::Key_PageDown:
      target = focus + VisibleRows();
      break;
    case Qt::Key_Home:
      target = 0;
      break;
    case Qt::Key_End:
      target = table_->Last();
      break;
    default:
      QAbstractScrollArea::keyPressEvent(event);
      return;
  }
  // Up on the first row stays there but still runs ClickRow, so the signal is emitted even without
  // a move.
  target = std::clamp(target, 0, table_->Last());
  // Only Shift is passed on, so Control with an arrow moves like the arrow alone instead of
  // toggling the row.
  ClickRow(target, event->modifiers() & Qt::ShiftModifier);
}

}  // namespace corvalen
