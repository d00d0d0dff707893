/*
 * Holds the end of the program back while the session still has lines to write. WaitForDisk()
 * first waits briefly with no window, then runs the dialog modally while a timer calls Refresh()
 * ten times a second. Refresh() rewrites both labels from the session and accepts the dialog once
 * nothing is left. Acceptance therefore has two causes, the finished disk and the button, and
 * notWaiting_ tells them apart.
 */
#include "ui/QuitWaitDialog.h"

#include <QDialogButtonBox>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "session/RunSession.h"
#include "text/LocalText.h"

namespace corvalen {

QuitWaitDialog::QuitWaitDialog(RunSession& session, QWidget* parent)
    : QDialog(parent),
      session_(session),
      writing_(new QLabel(this)),
      missing_(new QLabel(this)),
      quitAnyway_(new QPushButton(QStringLiteral("Quit anyway"), this)) {
  setWindowTitle(QStringLiteral("Corvalen"));
  setObjectName(QStringLiteral("quitWait"));
  writing_->setObjectName(QStringLiteral("stillWriting"));
  missing_->setObjectName(QStringLiteral("missingIfQuit"));
  quitAnyway_->setObjectName(QStringLiteral("quitAnyway"));
  writing_->setWordWrap(true);
  missing_->setWordWrap(true);
  missing_->setStyleSheet(QStringLiteral("color: #b00000;"));

  auto* buttons = new QDialogButtonBox(this);
  buttons->addButton(quitAnyway_, QDialogButtonBox::DestructiveRole);
  QPushButton* back = buttons->addButton(QStringLiteral("Back"), QDialogButtonBox::RejectRole);
  back->setDefault(true);
  connect(back, &QPushButton::clicked, this, &QDialog::reject);
  connect(quitAnyway_, &QPushButton::clicked, this, [this] {
    notWaiting_ = true;
    accept();
  });

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(writing_);
  layout->addWidget(missing_);
  layout->addWidget(buttons);
  setMinimumWidth(460);

  poll_.setInterval(100);
  connect(&poll_, &QTimer::timeout, this, &QuitWaitDialog::Refresh);
}

bool QuitWaitDialog::WaitForDisk() {
  waited_.start();
  // Cleared at the start of a wait, so a choice made in an earlier one cannot abandon writes now.
  notWaiting_ = false;
  // The last lap usually reaches the disk within moments: the dialog comes only when it does not.
  QElapsedTimer moment;
  moment.start();
  while (!session_.StillWriting().empty() && moment.elapsed() < 300) {
    // Runs an event loop for 10 ms rather than sleeping, so this thread's events are still handled
    // during the wait.
    QEventLoop loop;
    QTimer::singleShot(10, &loop, &QEventLoop::quit);
    loop.exec();
  }
  if (session_.StillWriting().empty()) return true;
  Refresh();
  poll_.start();
  const bool quit = exec() == QDialog::Accepted;
  poll_.stop();
  // Only the button's acceptance abandons writes; when Refresh() closed the dialog there was
  // nothing left to abandon.
  if (quit && notWaiting_) session_.AbandonWrites();
  return quit;
}

// Nothing is promised about how long it takes: the dialog shows how long it has waited and
// closes the moment the disk has everything.
void QuitWaitDialog::Refresh() {
  const std::vector<std::string> lines = session_.StillWriting();
  if (lines.empty()) {
    // WaitForDisk() calls this once before exec() shows the dialog. Accepting then would be lost,
    // as exec() starts with a fresh result, so the next timer tick closes it instead.
    if (isVisible()) accept();
    return;
  }
  QString text = QStringLiteral("Waiting for the disk (%1 s). Still being written:")
                     .arg(waited_.elapsed() / 1000);
  for (const std::string& line : lines) text += QStringLiteral("\n  ") + Local(line);
  writing_->setText(text);
  const std::string missing = session_.MissingIfQuitNow();
  missing_->setText(QStringLiteral("Quit anyway:\n") + Local(missing));
}

}  // namespace corvalen
