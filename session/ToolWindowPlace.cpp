/*
 * Moves one window's two keys between the struct and the settings file, which is asked of
 * ProgramIni again on each call.
 */
#include "session/ToolWindowPlace.h"

#include "session/ProgramIni.h"

namespace corvalen {

ToolWindowPlace ToolWindowPlace::Load(const std::string& programFolder, const QString& name) {
  const auto file = ProgramIni::ForReading(programFolder);
  ToolWindowPlace kept;
  if (file->status() != QSettings::NoError) return kept;
  kept.shown = file->value(QStringLiteral("View/") + name, false).toBool();
  kept.place = file->value(name + QStringLiteral("/Place"), QRect()).toRect();
  if (!kept.place.isValid()) kept.place = QRect();
  return kept;
}

void ToolWindowPlace::Save(const std::string& programFolder, const QString& name) const {
  const auto file = ProgramIni::ForWriting(programFolder);
  file->setValue(QStringLiteral("View/") + name, shown);
  // An invalid rectangle is not written, so a place stored earlier stays in the file and the next
  // Load returns it.
  if (place.isValid()) file->setValue(name + QStringLiteral("/Place"), place);
}

}  // namespace corvalen
