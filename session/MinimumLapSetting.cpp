/*
 * Converts the minimum lap between milliseconds in the program and seconds in the ini file, so
 * 1500 is stored as 1.5.
 */
#include "session/MinimumLapSetting.h"

#include <algorithm>
#include <cmath>

#include "session/ProgramIni.h"
#include "core/Settings.h"

namespace corvalen {
namespace {

const QString kKey = QStringLiteral("Device/MinimumLapSeconds");

}  // namespace

int32_t LoadMinimumLapMs(const std::string& programFolder) {
  const auto file = ProgramIni::ForReading(programFolder);
  bool number = false;
  const double seconds = file->value(kKey).toString().trimmed().toDouble(&number);
  // Infinity and NaN parse as numbers, so they need their own test.
  if (!number || !std::isfinite(seconds) || seconds <= 0) return 0;
  // Cut to the longest before rounding, so a huge entry never reaches the narrowing cast.
  return static_cast<int32_t>(
      std::lround(std::min(seconds * 1000.0, static_cast<double>(kLongestMinimumLapMs))));
}

void SaveMinimumLapMs(const std::string& programFolder, int32_t ms) {
  const auto file = ProgramIni::ForWriting(programFolder);
  file->setValue(kKey, QString::number(static_cast<double>(std::max(ms, 0)) / 1000.0));
}

}  // namespace corvalen
