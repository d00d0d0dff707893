#include "live/LiveTimingSettings.h"

#include <QSettings>

#include "text/LocalText.h"
#include "core/PrivateFiles.h"

namespace corvalen {
namespace {

QString FileIn(const std::string& programFolder) {
  return Local(programFolder) + QStringLiteral("corvalen.ini");
}

}  // namespace

LiveTimingSettings LiveTimingSettings::Load(const std::string& programFolder) {
  QSettings file(FileIn(programFolder), QSettings::IniFormat);
  LiveTimingSettings live;
  if (file.status() != QSettings::NoError) return live;
  live.on = file.value(QStringLiteral("LiveTiming/On"), false).toBool();
  bool number = false;
  const uint port = file.value(QStringLiteral("LiveTiming/Port")).toUInt(&number);
  if (number && port >= 1 && port <= 65535) live.port = static_cast<quint16>(port);
  live.key = file.value(QStringLiteral("LiveTiming/Key")).toString();
  live.address = file.value(QStringLiteral("LiveTiming/Address")).toString();
  return live;
}

void LiveTimingSettings::Save(const std::string& programFolder) const {
  // The key opens the live page: the file is its user's alone.
  MakePrivateFile(Bytes(FileIn(programFolder)));
  QSettings file(FileIn(programFolder), QSettings::IniFormat);
  file.setValue(QStringLiteral("LiveTiming/On"), on);
  file.setValue(QStringLiteral("LiveTiming/Port"), port);
  file.setValue(QStringLiteral("LiveTiming/Key"), key);
  // Written only when set, so the file shows the three entries a racer needs.
  if (address.isEmpty())
    file.remove(QStringLiteral("LiveTiming/Address"));
  else
    file.setValue(QStringLiteral("LiveTiming/Address"), address);
}

}  // namespace corvalen
