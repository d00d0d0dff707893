/*
 * Fills a table with the kept runs and opens or deletes the chosen one through the session. Choose
 * empties the table, asks the session for the list and then runs the dialog; the RunsListed signal
 * brings the rows to Fill. Each row carries its run's id, which ChosenId reads back for the
 * buttons, Open and Delete. An id of 0 stands for no choice throughout.
 */
#include "ui/OpenRunDialog.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "text/LocalTime.h"
#include "session/RunSession.h"
#include "session/TickingMessages.h"
#include "text/LocalText.h"
#include "core/TimeText.h"

namespace corvalen {
namespace {

// Kept on column 0 only, so readers of the id must ask that column.
constexpr int kIdRole = Qt::UserRole;

QString Drivers(const std::vector<std::string>& drivers) {
  QStringList names;
  for (const std::string& d : drivers) names << Local(d);
  return names.join(QStringLiteral(", "));
}

}  // namespace

OpenRunDialog::OpenRunDialog(RunSession& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      list_(new QTreeWidget(this)),
      status_(new QLabel(this)),
      open_(new QPushButton(QStringLiteral("Open"), this)),
      delete_(new QPushButton(QStringLiteral("Delete..."), this)) {
  setWindowTitle(QStringLiteral("Open Run"));
  setObjectName(QStringLiteral("openRunDialog"));
  list_->setObjectName(QStringLiteral("runList"));
  list_->setRootIsDecorated(false);
  list_->setHeaderLabels({QStringLiteral("Date"), QStringLiteral("Start"), QStringLiteral("Laps"),
                          QStringLiteral("Best lap"), QStringLiteral("Drivers")});
  list_->header()->setStretchLastSection(true);
  open_->setDefault(true);
  delete_->setObjectName(QStringLiteral("deleteRun"));

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(open_, QDialogButtonBox::AcceptRole);
  buttons->addButton(delete_, QDialogButtonBox::ActionRole);
  buttons->addButton(QDialogButtonBox::Close);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  // The button box's accepted signal is left unconnected: only Open() decides whether the dialog
  // closes.
  connect(open_, &QPushButton::clicked, this, &OpenRunDialog::Open);
  connect(delete_, &QPushButton::clicked, this, &OpenRunDialog::Delete);
  connect(list_, &QTreeWidget::itemDoubleClicked, this, &OpenRunDialog::Open);
  connect(list_, &QTreeWidget::currentItemChanged, this, &OpenRunDialog::ShowButtons);
  connect(&session_, &RunSession::RunsListed, this, &OpenRunDialog::Fill);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(list_);
  layout->addWidget(status_);
  layout->addWidget(buttons);
  resize(620, 360);
}

void OpenRunDialog::Choose() {
  list_->clear();
  status_->setText(QStringLiteral("Reading the kept runs..."));
  // With the list just emptied ChosenId() gives 0, so both buttons stay disabled until rows
  // arrive.
  ShowButtons();
  session_.ListRuns();
  KeepTicking(session_, [this] { return exec(); });
}

void OpenRunDialog::Fill(const std::vector<RunSummary>& runs) {
  // Read before clear(), which destroys the items; the same run is chosen again below if it is
  // still listed.
  const int64_t chosen = ChosenId();
  list_->clear();
  for (const RunSummary& run : runs) {
    const QDateTime start = QDateTime::fromMSecsSinceEpoch(run.startedMs);
    auto* item = new QTreeWidgetItem(list_);
    // The locale's date, and the time as the lap list writes it.
    item->setText(0, Local(LocalDateText(start.date())));
    item->setText(1, Local(LongTimeText(start.time())));
    item->setText(2, QString::number(run.laps));
    // A negative best lap means there is none and leaves the cell empty; 0 would still be shown as
    // a time.
    item->setText(3, run.bestLapMs >= 0 ? Local(FormatDuration(run.bestLapMs)) : QString());
    item->setText(4, Drivers(run.drivers));
    item->setData(0, kIdRole, QVariant::fromValue<qint64>(run.id));
    if (run.id == session_.RunInWindow()) item->setToolTip(0, QStringLiteral("In the window"));
    if (run.id == chosen) list_->setCurrentItem(item);
  }
  // Columns 0 to 3 fit their contents; the last, Drivers, stretches over the remaining width.
  for (int c = 0; c < 4; ++c) list_->resizeColumnToContents(c);
  // On the first fill, or when the run chosen before is gone, the top row becomes the choice.
  if (!list_->currentItem() && list_->topLevelItemCount() > 0)
    list_->setCurrentItem(list_->topLevelItem(0));
  status_->setText(runs.empty() ? QStringLiteral("No run has been kept yet.") : QString());
  ShowButtons();
}

int64_t OpenRunDialog::ChosenId() const {
  const QTreeWidgetItem* item = list_->currentItem();
  return item ? item->data(0, kIdRole).toLongLong() : 0;
}

void OpenRunDialog::ShowButtons() {
  const int64_t id = ChosenId();
  open_->setEnabled(id != 0);
  // The run now in the window can be opened again but not deleted.
  delete_->setEnabled(id != 0 && id != session_.RunInWindow());
}

void OpenRunDialog::Open() {
  const int64_t id = ChosenId();
  // When OpenRun returns false the dialog stays open, with the choice unchanged.
  if (id != 0 && session_.OpenRun(id)) accept();
}

void OpenRunDialog::Delete() {
  const QTreeWidgetItem* item = list_->currentItem();
  if (!item) return;
  const QString question = QStringLiteral("Delete the run of %1 %2 (%3 laps) from the kept runs?")
                               .arg(item->text(0), item->text(1), item->text(2));
  QMessageBox box(QMessageBox::Question, QStringLiteral("Corvalen"), question,
                  QMessageBox::Yes | QMessageBox::No, this);
  // Enter pressed by habit answers No, so deleting takes a deliberate Yes.
  box.setDefaultButton(QMessageBox::No);
  if (KeepTicking(session_, [&] { return box.exec(); }) != QMessageBox::Yes) return;
  session_.DeleteRun(ChosenId());
}

}  // namespace corvalen
