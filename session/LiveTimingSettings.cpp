/*
 * Carries the live timing choices between the struct and the ini file. Load starts from the
 * struct's defaults and replaces them with what it can read, so a damaged file or entry still
 * gives usable settings.
 */
#include "session/LiveTimingSettings.h"

#include "session/ProgramIni.h"

namespace corvalen {
LiveTimingSettings LiveTimingSettings::Load(const std::string& programFolder) {
  const auto file = ProgramIni::ForReading(programFolder);
  LiveTimingSettings live;
  if (file->status() != QSettings::NoError) return live;
  live.on = file->value(QStringLiteral("LiveTiming/On"), false).toBool();
  bool number = false;
  // Checked as a wide number before narrowing: 70000 cast straight to quint16 would become port
  // 4464. Text, 0 and numbers above 65535 leave the default port.
  const uint port = file->value(QStringLiteral("LiveTiming/Port")).toUInt(&number);
  if (number && port >= 1 && port <= 65535) live.port = static_cast<quint16>(port);
  live.key = file->value(QStringLiteral("LiveTiming/Key")).toString();
  live.address = file->value(QStringLiteral("LiveTiming/Address")).toString();
  return live;
}

// The values reach the disk at the latest when `file` is destroyed on return.
void LiveTimingSettings::Save(const std::string& programFolder) const {
  const auto file = ProgramIni::ForWriting(programFolder);
  file->setValue(QStringLiteral("LiveTiming/On"), on);
  file->setValue(QStringLiteral("LiveTiming/Port"), port);
  file->setValue(QStringLiteral("LiveTiming/Key"), key);
  // Written only when set, so the file shows the three entries a racer needs.
  if (address.isEmpty())
    file->remove(QStringLiteral("LiveTiming/Address"));
  else
    file->setValue(QStringLiteral("LiveTiming/Address"), address);
}

}  // namespace corvalen
