/*
 * Reads and writes the three view choices as one set; Save writes them all, whether or not they
 * changed since Load.
 */
#include "session/ViewSettings.h"

#include "session/ProgramIni.h"

namespace corvalen {
ViewSettings ViewSettings::Load(const std::string& programFolder) {
  const auto file = ProgramIni::ForReading(programFolder);
  ViewSettings view;
  if (file->status() != QSettings::NoError) return view;
  view.driverSummary = file->value(QStringLiteral("View/DriverSummary"), false).toBool();
  view.speakLapTimes = file->value(QStringLiteral("View/SpeakLapTimes"), false).toBool();
  view.summaryPlace = file->value(QStringLiteral("Summary/Place"), QRect()).toRect();
  // Every invalid rectangle becomes the same empty one, so operator== does not tell two unusable
  // places apart.
  if (!view.summaryPlace.isValid()) view.summaryPlace = QRect();
  return view;
}

void ViewSettings::Save(const std::string& programFolder) const {
  const auto file = ProgramIni::ForWriting(programFolder);
  file->setValue(QStringLiteral("View/DriverSummary"), driverSummary);
  file->setValue(QStringLiteral("View/SpeakLapTimes"), speakLapTimes);
  // Written even when empty, which replaces a place stored earlier.
  file->setValue(QStringLiteral("Summary/Place"), summaryPlace);
}

}  // namespace corvalen
