/*
 * Carries the results sheet from the menu to the disk. Run() asks for a path and WriteTo() copies
 * the run on the calling thread, so the pool thread sees only a constant copy while the race goes
 * on changing the original. A watcher brings the outcome back as a notice or message, and then as
 * Written().
 */
#include "ui/ResultsSheetCommand.h"

#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <memory>

#include "core/Messages.h"
#include "core/PathText.h"
#include "session/RunSession.h"
#include "ui/NoticeBar.h"
#include "ui/ResultsSheet.h"
#include "ui/FileChoice.h"
#include "ui/WindowLook.h"

namespace corvalen {

ResultsSheetCommand::ResultsSheetCommand(RunSession& session, Messages& messages,
                                         NoticeBar* notices, QWidget* parent)
    : QObject(parent), session_(session), messages_(messages), notices_(notices), parent_(parent) {}

void ResultsSheetCommand::Run() {
  // The suggested name swaps the last extension: "race.v2.csv" becomes "race.v2.pdf". Without a
  // dot, rfind() gives npos and the whole name is kept.
  const std::string name = NamePart(session_.CurrentSettings().SaveFileName);
  if (const auto path = ChooseFileToWrite(
          parent_, QStringLiteral("Results Sheet"), QStringLiteral("PDF (*.pdf)"),
          QStringLiteral("pdf"), session_.DialogFolder(),
          Local(name.substr(0, name.rfind('.'))) + QStringLiteral(".pdf")))
    WriteTo(*path);
}

void ResultsSheetCommand::WriteTo(const std::string& path) {
  auto sheet = std::make_shared<const ResultsSheet>(ResultsSheet::Of(
      session_.Watch().Table(), session_.DriverFiguresNow(), book_,
      session_.Watch().State() != RunState::Running));
  auto* writing = new QFutureWatcher<bool>(this);
  // Connected before setFuture(), so that a job which ends at once is still reported.
  connect(writing, &QFutureWatcher<bool>::finished, this, [this, writing, path] {
    const bool ok = writing->result();
    // Deleted later because this runs inside the watcher's own signal.
    writing->deleteLater();
    if (ok && notices_)
      notices_->Show(QStringLiteral("Results sheet written: ") + Local(path));
    else if (!ok)
      messages_.Show("Can not write '" + path + "'.");
    emit Written(ok);
  });
  writing->setFuture(QtConcurrent::run([sheet, path] { return sheet->Write(path); }));
}

}  // namespace corvalen
