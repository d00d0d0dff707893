#include "ui/LapListHeader.h"

#include <QResizeEvent>
#include <QSignalBlocker>
#include <QStandardItemModel>
#include <algorithm>

#include "ui/LapListView.h"

namespace corvalen {

LapListHeader::LapListHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent) {
  setObjectName(QStringLiteral("lapListHeader"));
  // A seventh, empty section takes what the six leave, so that the header runs to the list's
  // right edge.
  auto* columns = new QStandardItemModel(0, 7, this);
  columns->setHorizontalHeaderLabels(
      {QStringLiteral("Lap"), QStringLiteral("Time"), QStringLiteral("Split Time"),
       QStringLiteral("Lap Time"), QStringLiteral("Driver"), QStringLiteral("Comment"), QString()});
  setModel(columns);
  setMinimumSectionSize(0);
  setSectionsClickable(false);
  setSectionsMovable(false);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  setSectionResizeMode(QHeaderView::Interactive);
  setStretchLastSection(false);
  for (int i = 0; i < 5; ++i) resizeSection(i, chosenWidths_[static_cast<std::size_t>(i)]);
  resizeSection(5, 120);
  connect(this, &QHeaderView::sectionResized, this,
          [this](int section, int, int) { Fit(section); });
}

void LapListHeader::Follow(const LapListView* list) {
  list_ = list;
  list->viewport()->installEventFilter(this);
}

bool LapListHeader::eventFilter(QObject* watched, QEvent* event) {
  if (list_ && watched == list_->viewport() && event->type() == QEvent::Resize &&
      static_cast<QResizeEvent*>(event)->oldSize().width() !=
          static_cast<QResizeEvent*>(event)->size().width())
    Fit(-1);
  return QHeaderView::eventFilter(watched, event);
}

// "Comment" takes the rest of the rows' width, not less than its designed 120 while the driver
// can give way; "Lap" never goes below 30. The other columns keep the width designed or dragged,
// widened where their widest text needs more. When the times' columns take so much (a 12-hour
// locale's "10:55:10 PM" or "10:55:10 μ.μ.", a dragged column) that the driver and the comment
// cannot both have their widths, the driver gives way only down to its fair share of what is left
// for the two, in the ratio of their widths as designed or dragged: a name is then cut with an
// ellipsis, but still reads as a name, and the comment keeps the larger part.
void LapListHeader::Fit(int resizedSection) {
  constexpr int kCommentWidth = 120;
  constexpr int kNarrowestDriver = 30;
  if (!list_) return;
  const QSignalBlocker quiet(this);
  if (resizedSection >= 0 && resizedSection < 5)
    chosenWidths_[static_cast<std::size_t>(resizedSection)] =
        std::max(sectionSize(resizedSection), resizedSection == 0 ? 30 : 0);
  const std::array<int, 6>& needed = list_->TextWidths();
  const int rows = list_->viewport()->width();
  int used = 0;
  for (int i = 0; i < 5; ++i) {
    const auto c = static_cast<std::size_t>(i);
    int width = std::max(chosenWidths_[c], needed[c]);
    if (i == 4) {
      const int room = rows - used;  // for the driver and the comment
      const int share = room * chosenWidths_[c] / std::max(1, chosenWidths_[c] + kCommentWidth);
      width = std::max(std::min(width, room - kCommentWidth),
                       std::min(width, std::max(share, kNarrowestDriver)));
    }
    if (sectionSize(i) != width) resizeSection(i, width);
    used += width;
  }
  // What is left: the designed 120 or more, or the larger share when the two cannot both have
  // theirs, or nothing when even a 30-pixel driver does not fit; it ends at the rows' edge, its
  // text cut there with an ellipsis.
  const int comment = std::max(0, rows - used);
  resizeSection(5, comment);
  // Under the list's scroll bar and frame: an empty section, so the header runs to its edge.
  resizeSection(6, std::max(0, width() - used - comment));
  list_->viewport()->update();
}

}  // namespace corvalen
