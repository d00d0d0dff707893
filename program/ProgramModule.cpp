/*
 * Looks for a module file in two places and resolves one symbol from it, giving back either the
 * entry point or a readable reason.
 */
#include "program/ProgramModule.h"

#include <QFileInfo>
#include <QLibrary>
#include <QStringList>

namespace corvalen {

QFunctionPointer ProgramModuleEntry(const QString& programFolder, const char* fileName,
                                    const char* what, const char* symbol, QString& why) {
  const QString name = QLatin1String(fileName);
  for (const QString& place :
       {programFolder + QLatin1Char('/') + name,
        programFolder + QStringLiteral("/../" CORVALEN_MODULE_DIR "/") + name}) {
    // The first file found decides: if it fails to load or lacks the symbol, the second place is
    // not tried.
    if (!QFileInfo(place).isFile()) continue;
    // Destroying a QLibrary does not unload it, so the returned pointer outlives this local.
    QLibrary module(place);
    if (const QFunctionPointer entry = module.resolve(symbol)) return entry;
    why = QStringLiteral("The %1 module cannot be loaded: %2")
              .arg(QLatin1String(what), module.errorString());
    return nullptr;
  }
  why = QStringLiteral("The %1 module (%2) is not installed.").arg(QLatin1String(what), name);
  return nullptr;
}

}  // namespace corvalen
