/*
 * Feeds the chart from the session's lap table: FollowRun turns the table and its stints into
 * points and hands them over when the row revision has moved. Clicks go the other way, as a row
 * for the session to focus. Saving grabs the chart widget on the window's thread, encodes and
 * writes on a pool thread, and ends in Saved.
 */
#include "ui/LapChartWindow.h"

#include <QBuffer>
#include <QFutureWatcher>
#include <QLabel>
#include <QMenuBar>
#include <QtConcurrent/QtConcurrentRun>

#include "core/AtomicFile.h"
#include "core/LapChartPoints.h"
#include "core/Messages.h"
#include "session/RunSession.h"
#include "ui/FileChoice.h"
#include "ui/LapChart.h"
#include "ui/LapChartKit.h"

namespace corvalen {

LapChartWindow::LapChartWindow(RunSession& session, QAction* item, Messages& messages,
                               LapChartKit* kit, QWidget* parent)
    : ToolWindow(session, item, kName, parent), messages_(messages) {
  setWindowTitle(QStringLiteral("Lap Chart"));
  QString why = QStringLiteral("The lap chart is not available.");
  // Without a kit, chart_ stays null and `why` keeps its default text; FollowRun and SavePng test
  // chart_ before using it.
  if (kit) chart_ = kit->MakeChart(this, why);
  QMenu* file = menuBar()->addMenu(QStringLiteral("File(&F)"));
  QAction* save = file->addAction(QStringLiteral("Save as PNG..."));
  save->setObjectName(QStringLiteral("savePng"));
  if (chart_) {
    chart_->Widget()->setObjectName(QStringLiteral("lapChart"));
    setCentralWidget(chart_->Widget());
    connect(save, &QAction::triggered, this, &LapChartWindow::ChooseAndSave);
    chart_->OnRowClicked([this](int row) { session_.FocusRow(row); });
  } else {
    auto* missing = new QLabel(why, this);
    missing->setObjectName(QStringLiteral("lapChartMissing"));
    missing->setAlignment(Qt::AlignCenter);
    missing->setWordWrap(true);
    setCentralWidget(missing);
    save->setEnabled(false);
  }
  resize(720, 420);
}

void LapChartWindow::FollowRun(bool opening) {
  if (!chart_) return;
  const LapTable& table = session_.Watch().Table();
  // An unchanged revision skips the rebuild, except when `opening` asks for a draw regardless.
  if (!opening && table.RowsRevision() == shownRevision_) return;
  shownRevision_ = table.RowsRevision();
  chart_->Show(points_.Chart(table, book_.Stints(table)));
}

void LapChartWindow::ChooseAndSave() {
  if (const auto path = ChooseFileToWrite(this, QStringLiteral("Save as PNG"),
                                          QStringLiteral("PNG (*.png)"), QStringLiteral("png"),
                                          session_.DialogFolder(), QStringLiteral("lap-chart.png")))
    SavePng(*path);
}

// The picture is taken here, as the racer sees it; encoding and writing it wait on the disk, so
// they run on a pool thread, and the outcome comes back here.
void LapChartWindow::SavePng(const std::string& path) {
  if (!chart_) {
    emit Saved(false);
    return;
  }
  // A QPixmap belongs to the GUI thread, while a QImage can be encoded on another.
  const QImage picture = chart_->Widget()->grab().toImage();
  auto* saving = new QFutureWatcher<bool>(this);
  // Connected before setFuture, so that a quick write cannot finish unheard. The window is the
  // connection's context: once it is destroyed, this no longer runs.
  connect(saving, &QFutureWatcher<bool>::finished, this, [this, saving, path] {
    const bool ok = saving->result();
    saving->deleteLater();
    if (!ok) messages_.Show("Can not write '" + path + "'.");
    emit Saved(ok);
  });
  // The task has its own copies of picture and path and touches no member, so it does not depend
  // on the window still existing.
  saving->setFuture(QtConcurrent::run([picture, path] {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!picture.save(&buffer, "PNG")) return false;
    return WriteFileAtomically(path, std::string_view(bytes.constData(), bytes.size()));
  }));
}

}  // namespace corvalen
