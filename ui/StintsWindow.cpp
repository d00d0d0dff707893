/*
 * Shows the run's stints and the drivers' totals in two read-only tables and copies both as text.
 * FollowRun() decides whether anything shown could have changed, by the table's row revision and
 * whether the run is going, and only then lets Show() work the stints out and refill the tables.
 * SetRules() spoils the remembered revision to force that refill. Copying reads the cells as last
 * filled, so it gives what the window shows.
 */
#include "ui/StintsWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableWidget>
#include <QVBoxLayout>

#include "session/RunSession.h"
#include "ui/StintTableTexts.h"

namespace corvalen {
namespace {

// A mark the eye finds in a column of times: the cell that breaks a rule.
const QColor kBrokenRule(0xFF, 0xD8, 0xD0);

QTableWidget* MakeTable(const QStringList& headers, QWidget* parent) {
  auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
  table->setHorizontalHeaderLabels(headers);
  table->verticalHeader()->hide();
  // Neither editing nor selecting: the cells are rewritten as the run goes on, and a copy takes
  // whole tables.
  table->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table->setSelectionMode(QAbstractItemView::NoSelection);
  table->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
  table->horizontalHeader()->setStretchLastSection(true);
  return table;
}

// Fills `table` with `rows`, the driver's colour swatch in the first column and the rows that
// break a rule (their last cell says which) tinted.
void Fill(QTableWidget* table, const std::vector<QStringList>& rows,
          const std::vector<int>& colours) {
  const int columns = table->columnCount();
  // Rows that remain keep their items and surplus ones are deleted, so a refill creates items only
  // for new rows.
  table->setRowCount(static_cast<int>(rows.size()));
  for (int r = 0; r < static_cast<int>(rows.size()); ++r) {
    const QStringList& cells = rows[static_cast<std::size_t>(r)];
    // The last column is the Rules column in both tables, so any text there marks the row as
    // broken. Rows must have at least one cell.
    const bool broken = !cells.last().isEmpty();
    for (int c = 0; c < columns; ++c) {
      auto* item = table->item(r, c);
      if (!item) table->setItem(r, c, item = new QTableWidgetItem);
      item->setText(cells[c]);
      item->setTextAlignment(c == 0 || c == columns - 1 ? Qt::AlignLeft | Qt::AlignVCenter
                                                        : Qt::AlignRight | Qt::AlignVCenter);
      // The empty brush matters because items are reused: it takes the tint off a row that no
      // longer breaks a rule.
      item->setBackground(broken ? QBrush(kBrokenRule) : QBrush());
    }
    // `colours` must have an entry for each row; Show() builds both from the same list.
    table->item(r, 0)->setData(Qt::DecorationRole,
                               StintTableTexts::Colour(colours[static_cast<std::size_t>(r)]));
  }
}

// Tabs between cells and CR LF after lines let a spreadsheet paste it as a table. Each cell must
// have its item, which Fill() sees to.
void AddText(QString& text, const QStringList& headers, const QTableWidget* table) {
  text += headers.join(QLatin1Char('\t')) + QStringLiteral("\r\n");
  for (int r = 0; r < table->rowCount(); ++r) {
    for (int c = 0; c < table->columnCount(); ++c)
      text += (c ? QStringLiteral("\t") : QString()) + table->item(r, c)->text();
    text += QStringLiteral("\r\n");
  }
}

}  // namespace

StintsWindow::StintsWindow(RunSession& session, QAction* item, QWidget* parent)
    : ToolWindow(session, item, kName, parent) {
  setWindowTitle(QStringLiteral("Stints"));
  auto* client = new QWidget(this);
  auto* layout = new QVBoxLayout(client);
  layout->setContentsMargins(4, 4, 4, 4);
  stints_ = MakeTable(StintTableTexts::StintHeaders(), client);
  stints_->setObjectName(QStringLiteral("stintTable"));
  totals_ = MakeTable(StintTableTexts::TotalsHeaders(), client);
  totals_->setObjectName(QStringLiteral("driverTotals"));
  // Spare height is shared 3 to 1 between the stints and the totals.
  layout->addWidget(stints_, 3);
  layout->addWidget(new QLabel(QStringLiteral("Drivers"), client));
  layout->addWidget(totals_, 1);
  setCentralWidget(client);
  resize(760, 380);
}

void StintsWindow::SetRules(const StintRules& rules) {
  if (rules == book_.Rules()) return;
  book_.SetRules(rules);
  // The revision counts changes to the rows, not to the rules, so an unlikely value is stored to
  // make the next comparison fail. A hidden window keeps it and refills when it next follows the
  // run.
  shownRevision_ = ~uint64_t{0};
  if (isVisible()) FollowRun(false);
}

void StintsWindow::FollowRun(bool opening) {
  const uint64_t revision = session_.Watch().Table().RowsRevision();
  const bool running = session_.Watch().State() == RunState::Running;
  // The running state counts besides the revision, since the "under minimum" marks depend on it
  // and must appear when the run stops even if no row changed. Opening always refills.
  if (!opening && revision == shownRevision_ && running == shownRunning_) return;
  shownRevision_ = revision;
  shownRunning_ = running;
  Show();
}

void StintsWindow::Show() {
  const LapTable& table = session_.Watch().Table();
  const std::vector<Stint>& stints = book_.Stints(table);
  const std::vector<DriverTotals>& drivers = book_.Drivers(table);
  std::vector<int> stintColours;
  stintColours.reserve(stints.size());
  // Both tables take their colours from the place in `drivers`: if a driver is second there, that
  // driver's stints and total both get colour 1.
  for (const Stint& s : stints) stintColours.push_back(StintTableTexts::IndexOf(drivers, s.driver));
  std::vector<int> driverColours(drivers.size());
  for (std::size_t i = 0; i < drivers.size(); ++i) driverColours[i] = static_cast<int>(i);
  Fill(stints_, StintTableTexts::StintRows(stints), stintColours);
  Fill(totals_, StintTableTexts::TotalsRows(drivers, session_.Watch().State() != RunState::Running),
       driverColours);
  // The stint being driven is the one to see.
  if (stints_->rowCount() > 0) stints_->scrollToBottom();
}

QString StintsWindow::RowsText() const {
  QString text;
  AddText(text, StintTableTexts::StintHeaders(), stints_);
  text += QStringLiteral("\r\n");
  AddText(text, StintTableTexts::TotalsHeaders(), totals_);
  return text;
}

void StintsWindow::keyPressEvent(QKeyEvent* event) {
  // The copy key puts both tables on the clipboard and stops here; other keys go on to the base
  // window.
  if (event->matches(QKeySequence::Copy)) {
    QGuiApplication::clipboard()->setText(RowsText());
    return;
  }
  ToolWindow::keyPressEvent(event);
}

}  // namespace corvalen
