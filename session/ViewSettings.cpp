#include "session/ViewSettings.h"

#include <QSettings>

#include "text/LocalText.h"
#include "core/PrivateFiles.h"

namespace corvalen {
namespace {

QString FileIn(const std::string& programFolder) {
  return Local(programFolder) + QStringLiteral("corvalen.ini");
}

}  // namespace

ViewSettings ViewSettings::Load(const std::string& programFolder) {
  QSettings file(FileIn(programFolder), QSettings::IniFormat);
  ViewSettings view;
  if (file.status() != QSettings::NoError) return view;
  view.driverSummary = file.value(QStringLiteral("View/DriverSummary"), false).toBool();
  view.speakLapTimes = file.value(QStringLiteral("View/SpeakLapTimes"), false).toBool();
  view.summaryPlace = file.value(QStringLiteral("Summary/Place"), QRect()).toRect();
  if (!view.summaryPlace.isValid()) view.summaryPlace = QRect();
  return view;
}

void ViewSettings::Save(const std::string& programFolder) const {
  // The same file keeps the live timing key: its user's alone.
  MakePrivateFile(Bytes(FileIn(programFolder)));
  QSettings file(FileIn(programFolder), QSettings::IniFormat);
  file.setValue(QStringLiteral("View/DriverSummary"), driverSummary);
  file.setValue(QStringLiteral("View/SpeakLapTimes"), speakLapTimes);
  file.setValue(QStringLiteral("Summary/Place"), summaryPlace);
}

}  // namespace corvalen
