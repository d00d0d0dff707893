/*
 * Finds a module by probing two candidate paths in order; only a file or a link to one counts, not
 * a folder.
 */
#include "app/ProgramModule.h"

#include <QFileInfo>
#include <QStringList>

namespace corvalen {

QString ProgramModulePath(const QString& programFolder, const char* fileName) {
  const QString name = QLatin1String(fileName);
  for (const QString& place :
       {programFolder + QLatin1Char('/') + name,
        programFolder + QStringLiteral("/../" CORVALEN_MODULE_DIR "/") + name})
    if (QFileInfo(place).isFile()) return place;
  return {};
}

}  // namespace corvalen
