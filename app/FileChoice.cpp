/*
 * Runs the modal save dialogs that ask where a lap file or a CSV export should go. Both choosers
 * fill a dialog from the save folder and the run file's name, then hand it to Chosen, which gives
 * the picked path as bytes, or nullopt on cancel. Nothing is written to disk here.
 */
#include "app/FileChoice.h"

#include <QFileDialog>

#include "base/DesignUi.h"
#include "base/PathText.h"

namespace corvalen {
namespace {

std::optional<std::string> Chosen(QFileDialog& dialog) {
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return std::nullopt;
  return Bytes(dialog.selectedFiles().first());
}

}  // namespace

std::optional<std::string> ChooseLapFile(QWidget* parent, const std::string& saveFolder,
                                         const std::string& runFile) {
  QFileDialog dialog(parent);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  // The name of an existing file is accepted without a question.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDirectory(StartFolder(saveFolder));
  dialog.selectFile(Local(NamePart(runFile)));
  return Chosen(dialog);
}

std::optional<std::string> ChooseCsvFile(QWidget* parent, const std::string& saveFolder,
                                         const std::string& runFile) {
  QFileDialog dialog(parent, QStringLiteral("Export CSV"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("CSV (*.csv)"));
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.setDirectory(StartFolder(saveFolder));
  const std::string name = NamePart(runFile);
  // "lap.01.txt" is offered as "lap.01.csv"; without a dot, rfind gives npos and substr keeps the
  // whole name.
  dialog.selectFile(Local(name.substr(0, name.rfind('.'))) + QStringLiteral(".csv"));
  return Chosen(dialog);
}

}  // namespace corvalen
