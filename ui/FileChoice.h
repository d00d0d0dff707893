#pragma once

#include <QString>
#include <optional>
#include <string>

class QWidget;

namespace corvalen {

// The Save command's dialog: starts in the save folder (the current folder when there is none)
// with the run's file name proposed; an existing file is replaced without a question.
std::optional<std::string> ChooseLapFile(QWidget* parent, const std::string& saveFolder,
                                         const std::string& runFile);

// A dialog for a file to write of one kind: its `title`, its `filter` ("PDF (*.pdf)") and the
// `suffix` added to a name typed without one; it starts in `folder` (the current folder when
// empty) with `name` proposed.
std::optional<std::string> ChooseFileToWrite(QWidget* parent, const QString& title,
                                             const QString& filter, const QString& suffix,
                                             const std::string& folder, const QString& name);

// The CSV export's dialog: the run's own name as a spreadsheet file, in the save folder.
std::optional<std::string> ChooseCsvFile(QWidget* parent, const std::string& saveFolder,
                                         const std::string& runFile);

}  // namespace corvalen
