/*
 * Shows the session's per-driver figures in a table and gives them out as text. Restore and
 * ShowByRacer both go through Open, which fills the table, places the window and shows it. After
 * that the session's row signals reach Follow, which refills the table when its revision differs
 * from shownRevision_, the revision the cells were last filled from.
 */
#include "ui/DriverSummary.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTableWidget>
#include <QVBoxLayout>

#include "session/RunSession.h"
#include "ui/WindowLook.h"
#include "core/TimeText.h"

namespace corvalen {
namespace {

// Show fills its cells in this order, and the constructor, Show and RowsText each repeat the count
// of six, so they change together.
const char* const kColumns[] = {"Driver", "Laps", "Best", "Average", "Last", "Gap"};

}  // namespace

DriverSummary::DriverSummary(RunSession& session, QAction* item, QWidget* parent)
    : QWidget(parent, Qt::Window), session_(session), item_(item) {
  setWindowTitle(QStringLiteral("Driver Summary"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(4, 4, 4, 4);
  table_ = new QTableWidget(0, 6, this);
  QStringList headers;
  for (const char* c : kColumns) headers << QLatin1String(c);
  table_->setHorizontalHeaderLabels(headers);
  table_->verticalHeader()->hide();
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionMode(QAbstractItemView::NoSelection);
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  // Has to follow the call for all columns, which would set this one back to its contents' width.
  table_->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
  layout->addWidget(table_);
  resize(560, 220);
  // The figures follow the rows only: the display tick and a click in the list reach nothing here.
  connect(&session_, &RunSession::RowsAppended, this, &DriverSummary::Follow);
  connect(&session_, &RunSession::RowsChanged, this, &DriverSummary::Follow);
  connect(this, &DriverSummary::Closed, item_, [this] { item_->setChecked(false); });
}

void DriverSummary::Restore() {
  {
    // Holds the item's signals back while it is checked, so that nothing connected to its toggling
    // runs.
    const QSignalBlocker quiet(item_);
    item_->setChecked(true);
  }
  Open();
}

void DriverSummary::ShowByRacer(bool shown) {
  if (shown) {
    Open();
    raise();
    activateWindow();
  } else if (isVisible()) {
    // The place is handed over while the window still shows; returning here keeps the call below
    // from following it with an empty rectangle.
    session_.ShowDriverSummary(false, geometry());
    hide();
    return;
  }
  session_.ShowDriverSummary(shown, QRect());
}

void DriverSummary::Open() {
  shownRevision_ = session_.Watch().Table().RowsRevision();
  Show(session_.DriverFiguresNow());
  // Where the racer last put it while that is on a screen still attached; else over the main
  // window.
  const QRect kept = session_.View().summaryPlace;
  // A default QRect is not valid and counts as no place kept. A window already visible without a
  // usable place stays where it is.
  if (kept.isValid() && IsOnAScreen(kept))
    setGeometry(kept);
  else if (!isVisible())
    PlaceOver(this, parentWidget() ? parentWidget()->window() : nullptr);
  show();
}

void DriverSummary::Follow() {
  // A hidden window can wait, as Open refills it before showing; a second signal for the same
  // revision stops here too.
  if (!isVisible() || session_.Watch().Table().RowsRevision() == shownRevision_) return;
  shownRevision_ = session_.Watch().Table().RowsRevision();
  Show(session_.DriverFiguresNow());
}

void DriverSummary::Show(const std::vector<DriverFigures>& figures) {
  table_->setRowCount(static_cast<int>(figures.size()));
  for (int r = 0; r < static_cast<int>(figures.size()); ++r) {
    const DriverFigures& f = figures[static_cast<std::size_t>(r)];
    const QString cells[] = {f.driver.empty() ? QStringLiteral("(no driver)") : Local(f.driver),
                             QString::number(f.laps),
                             Local(FormatDuration(f.best)),
                             Local(FormatDuration(f.average)),
                             Local(FormatDuration(f.last)),
                             Local(FormatDuration(f.gap))};
    for (int c = 0; c < 6; ++c) {
      auto* item = table_->item(r, c);
      // A row just added has no items yet. The table owns the ones set here, and later calls reuse
      // them.
      if (!item) table_->setItem(r, c, item = new QTableWidgetItem);
      item->setText(cells[c]);
      item->setTextAlignment(c == 0 ? Qt::AlignLeft | Qt::AlignVCenter
                                    : Qt::AlignRight | Qt::AlignVCenter);
    }
  }
}

QString DriverSummary::RowsText() const {
  QString text;
  for (int c = 0; c < 6; ++c)
    text += (c ? QStringLiteral("\t") : QString()) + QLatin1String(kColumns[c]);
  text += QStringLiteral("\r\n");
  for (int r = 0; r < table_->rowCount(); ++r) {
    // Show gives each row all six items, so item() is not null here.
    for (int c = 0; c < 6; ++c)
      text += (c ? QStringLiteral("\t") : QString()) + table_->item(r, c)->text();
    text += QStringLiteral("\r\n");
  }
  return text;
}

void DriverSummary::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(RowsText());
    return;
  }
  if (IsCloseKey(event)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void DriverSummary::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  // Qt hides the window only after this event, so a ShowByRacer(false) reached through the signal
  // still finds it visible and passes its geometry on.
  emit Closed();
}

}  // namespace corvalen
