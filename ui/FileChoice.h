#pragma once

#include <optional>
#include <string>

class QWidget;

namespace corvalen {

// The Save command's dialog: starts in the save folder (the current folder when there is none)
// with the run's file name proposed; an existing file is replaced without a question.
std::optional<std::string> ChooseLapFile(QWidget* parent, const std::string& saveFolder,
                                         const std::string& runFile);

// The CSV export's dialog: the run's own name as a spreadsheet file, in the save folder.
std::optional<std::string> ChooseCsvFile(QWidget* parent, const std::string& saveFolder,
                                         const std::string& runFile);

}  // namespace corvalen
