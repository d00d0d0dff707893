#include "ui/LapListView.h"

#include <QGlyphRun>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QRawFont>
#include <QScrollBar>
#include <QStyleOptionFocusRect>
#include <QTextLayout>
#include <QtMath>

#include "ui/WindowLook.h"

namespace corvalen {
namespace {

// The run's best lap stands out from the other rows, drivers' bests included.
const QColor kBestLapInk(0xB0, 0x10, 0x60);

}  // namespace
namespace {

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
  connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] {
    MeasureShownRows();
    viewport()->update();
  });
}

void LapListView::SetListFont(const QFont& font) {
  setFont(font);
  viewport()->setFont(font);
  // A row is at least as high as the font's size in pixels (points x pixels per inch / 72,
  // rounded), not the font's full line height.
  fontPixels_ = std::max(1, font.pixelSize() > 0 ? font.pixelSize() : QFontMetrics(font).height());
  const QFontMetricsF metrics(font);
  widestDigit_ = '0';
  for (char d = '1'; d <= '9'; ++d)
    if (metrics.horizontalAdvance(QLatin1Char(d)) >
        metrics.horizontalAdvance(QLatin1Char(widestDigit_)))
      widestDigit_ = d;
  gap_ = std::max(3, qCeil(QFontMetricsF(font).horizontalAdvance(QLatin1Char(' '))));
  boxes_.clear();
  widest_ = {};
  above_ = below_ = 0;
  MeasureShownRows();
  UpdateScrollRange();
  viewport()->update();
}

const LapListView::TextBox& LapListView::Measure(const std::string& text, bool bold) {
  std::string shape = text;
  for (char& c : shape)
    if (c >= '0' && c <= '9') c = widestDigit_;
  shape += bold ? '\1' : '\0';
  // Typed texts pass through here keystroke by keystroke; a cache that has grown past any run's
  // need starts afresh.
  if (boxes_.size() > 100000) boxes_.clear();
  auto [at, fresh] = boxes_.try_emplace(shape);
  if (fresh) {
    shape.pop_back();
    QFont face = font();
    face.setBold(bold);
    const QFontMetricsF metrics(face);
    const QString local = Local(shape);
    const QRectF ink = metrics.tightBoundingRect(local);
    // Thai and Devanagari marks are drawn from a fallback face and stand above and below what
    // the list font's own metrics say: the row makes room for the full ascent and descent of
    // every face the text is shaped with, and for the ink of its glyphs.
    QTextLayout shaped(local, face);
    shaped.beginLayout();
    const QTextLine line = shaped.createLine();
    shaped.endLayout();
    qreal above = std::max(-ink.top(), line.ascent());
    qreal below = std::max(ink.bottom(), line.descent());
    const qreal baseline = line.ascent();  // the glyphs' positions are the layout's
    for (const QGlyphRun& run : shaped.glyphRuns()) {
      const QRawFont runFace = run.rawFont();
      above = std::max(above, runFace.ascent());
      below = std::max(below, runFace.descent());
      const QList<quint32> glyphs = run.glyphIndexes();
      const QList<QPointF> places = run.positions();
      for (qsizetype g = 0; g < glyphs.size() && g < places.size(); ++g) {
        const QRectF box = runFace.boundingRect(glyphs[g]).translated(places[g]);
        above = std::max(above, baseline - box.top());
        below = std::max(below, box.bottom() - baseline);
      }
    }
    at->second = {qCeil(std::max(metrics.horizontalAdvance(local), ink.right())), above, below};
  }
  return at->second;
}

// Widths and heights follow the texts in view, measured as rows come into view: a full table
// costs no more than a short one. They only grow during a run, so that the columns and rows stay
// put while the list scrolls, and start afresh with a new run and a new font.
void LapListView::MeasureShownRows() {
  if (!table_ || table_->Count() == 0) return;
  if (table_->Count() == 1) {
    widest_ = {};
    above_ = below_ = 0;
  }
  const int first = verticalScrollBar()->value();
  const int last = std::min(table_->Last(), first + VisibleRows());
  const auto measure = [this](int row) {
    const LapRecord& record = table_->Row(row);
    const bool bold = row == marks_.overall || marks_.IsDriverBest(row);
    for (int c = 0; c < 6; ++c) {
      const std::string& text = Column(record, c);
      if (text.empty()) continue;
      const TextBox& box = Measure(text, bold);
      auto& widest = widest_[static_cast<std::size_t>(c)];
      widest = std::max(widest, box.width);
      above_ = std::max(above_, box.above);
      below_ = std::max(below_, box.below);
    }
  };
  // The rows in view, and the current lap, which every new row starts as.
  for (int row = first; row <= last; ++row) measure(row);
  if (table_->Last() > last) measure(table_->Last());
  std::array<int, 6> widths{};
  for (std::size_t c = 0; c < widths.size(); ++c)
    if (widest_[c] > 0) widths[c] = widest_[c] + gap_;
  // The text's ink starts a pixel below the row's top, as the design draws it.
  const qreal baseline = 1 + qCeil(above_ > 0 ? above_ : QFontMetricsF(font()).ascent());
  const int height = std::max(fontPixels_, static_cast<int>(baseline) + qCeil(below_));
  if (widths == textWidths_ && height == rowHeight_ && baseline == baseline_) return;
  textWidths_ = widths;
  rowHeight_ = height;
  baseline_ = baseline;
  UpdateScrollRange();
  emit FitChanged();
}

int LapListView::VisibleRows() const { return std::max(1, viewport()->height() / rowHeight_); }

void LapListView::UpdateScrollRange() {
  const int count = table_ ? table_->Count() : 0;
  const int visible = VisibleRows();
  verticalScrollBar()->setRange(0, std::max(0, count - visible));
  verticalScrollBar()->setPageStep(visible);
}

void LapListView::Refresh() {
  UpdateScrollRange();
  if (table_ && table_->Focus() != shownFocus_) {
    shownFocus_ = table_->Focus();
    if (shownFocus_ >= 0) EnsureVisible(shownFocus_);
  }
  MeasureShownRows();
  viewport()->update();
}

void LapListView::EnsureVisible(int row) {
  auto* bar = verticalScrollBar();
  if (row < bar->value())
    bar->setValue(row);
  else if (row >= bar->value() + VisibleRows())
    bar->setValue(row - VisibleRows() + 1);
}

int LapListView::RowAt(int y) const {
  if (!table_) return -1;
  const int row = verticalScrollBar()->value() + y / rowHeight_;
  return row < table_->Count() ? row : -1;
}

void LapListView::resizeEvent(QResizeEvent* event) {
  QAbstractScrollArea::resizeEvent(event);
  UpdateScrollRange();
  MeasureShownRows();
}

void LapListView::paintEvent(QPaintEvent*) {
  if (!table_) return;
  QPainter painter(viewport());
  const int first = verticalScrollBar()->value();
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
  if (best && !selected) ink = kBestLapInk;
  painter.setPen(ink);
  QFont font = painter.font();
  font.setBold(best || marks_.IsDriverBest(row));
  painter.setFont(font);

  const LapRecord& record = table_->Row(row);
  int x = rect.left();
  for (int c = 0; c < 6; ++c) {
    const int width = header_->sectionSize(c);
    if (width > 0) {
      // Left-aligned from the cell's edge, cut a gap short of the next column.
      const QRect cell(x, rect.top(), width, rect.height());
      painter.save();
      painter.setClipRect(cell.adjusted(0, 0, -gap_, 0));
      DrawCellText(painter, cell, Local(Column(record, c)));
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

// Every text of the list stands on one baseline, low enough for the tallest glyph shown. A text a
// little too wide for its column is drawn condensed, down to three quarters of its width; what is
// wider still ends in an ellipsis a gap short of the next column, so a cut name reads as cut.
void LapListView::DrawCellText(QPainter& painter, const QRect& cell, const QString& text) const {
  constexpr qreal kMostCondensed = 0.75;
  const qreal y = cell.top() + baseline_;
  const qreal needed = painter.fontMetrics().horizontalAdvance(text);
  const qreal room = cell.width() - gap_;
  if (needed <= room || room <= 0) {
    painter.drawText(QPointF(cell.left(), y), text);
    return;
  }
  painter.translate(cell.left(), 0);
  const qreal squeeze = room / needed;
  painter.scale(std::max(kMostCondensed, squeeze), 1.0);
  if (squeeze >= kMostCondensed) {
    painter.drawText(QPointF(0, y), text);
    return;
  }
  const int condensedRoom = static_cast<int>(room / kMostCondensed);
  painter.drawText(QPointF(0, y),
                   painter.fontMetrics().elidedText(text, Qt::ElideRight, condensedRoom));
}

void LapListView::ClickRow(int row, Qt::KeyboardModifiers modifiers) {
  if (modifiers & Qt::ControlModifier) {
    selection_->ToggleRow(row);
    anchor_ = row;
  } else if (modifiers & Qt::ShiftModifier) {
    selection_->SelectRange(anchor_, row);
  } else {
    selection_->FocusRow(row);
    anchor_ = row;
  }
  Refresh();
}

void LapListView::mousePressEvent(QMouseEvent* event) {
  if (!table_ || !selection_) return;
  if (event->button() == Qt::RightButton) {
    emit ContextMenuRequested(event->globalPosition().toPoint());
    return;
  }
  if (event->button() != Qt::LeftButton) return;
  const int row = RowAt(event->position().toPoint().y());
  if (row >= 0) ClickRow(row, event->modifiers());
}

void LapListView::keyPressEvent(QKeyEvent* event) {
  if (!table_ || !selection_ || table_->Count() == 0) return;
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
  target = std::clamp(target, 0, table_->Last());
  ClickRow(target, event->modifiers() & Qt::ShiftModifier);
}

}  // namespace corvalen
