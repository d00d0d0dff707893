#pragma once

#include <QString>

namespace corvalen {

// Where one of the program's own modules is: beside the program (a build folder), else where the
// package puts them beside bin/ (lib/<architecture>/corvalen); empty when it is in neither.
QString ProgramModulePath(const QString& programFolder, const char* fileName);

}  // namespace corvalen
