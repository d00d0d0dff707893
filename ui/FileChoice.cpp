#include "ui/FileChoice.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "ui/WindowLook.h"
#include "core/PathText.h"

namespace corvalen {
namespace {

// A folder not made yet (the documents folder's Corvalen before the first save) is not made for a
// dialog that may be cancelled: the dialog opens in the nearest folder above it, with the folders
// still to be made written before the proposed name; the save makes them.
void StartIn(QFileDialog& dialog, const std::string& folder, const QString& name) {
  QString start = StartFolder(folder);
  QString below;
  while (!QFileInfo(start).isDir()) {
    const QFileInfo place(QDir::cleanPath(start));
    if (place.path() == place.filePath()) break;  // the root: nothing above
    below = place.fileName() + QLatin1Char('/') + below;
    start = place.path();
  }
  dialog.setDirectory(start);
  dialog.selectFile(below + name);
}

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
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  StartIn(dialog, saveFolder, Local(NamePart(runFile)));
  return Chosen(dialog);
}

std::optional<std::string> ChooseFileToWrite(QWidget* parent, const QString& title,
                                             const QString& filter, const QString& suffix,
                                             const std::string& folder, const QString& name) {
  QFileDialog dialog(parent, title);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(filter);
  dialog.setDefaultSuffix(suffix);
  StartIn(dialog, folder, name);
  return Chosen(dialog);
}

std::optional<std::string> ChooseCsvFile(QWidget* parent, const std::string& saveFolder,
                                         const std::string& runFile) {
  const std::string name = NamePart(runFile);
  return ChooseFileToWrite(parent, QStringLiteral("Export CSV"), QStringLiteral("CSV (*.csv)"),
                           QStringLiteral("csv"), saveFolder,
                           Local(name.substr(0, name.rfind('.'))) + QStringLiteral(".csv"));
}

}  // namespace corvalen
