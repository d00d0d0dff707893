#pragma once

#include <QString>

namespace corvalen {

// An entry point of one of the program's own modules, loaded from beside the program (a build
// folder), else from where the package puts them beside bin/ (lib/<architecture>/corvalen). Null,
// with the reason in `why`, when the module is in neither place or is not a module; `what` names
// it there ("sound and speech"). A module once loaded stays loaded to the end.
QFunctionPointer ProgramModuleEntry(const QString& programFolder, const char* fileName,
                                    const char* what, const char* symbol, QString& why);

}  // namespace corvalen
