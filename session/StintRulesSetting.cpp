/*
 * Converts the stint limits between minutes, as text in the ini file, and the milliseconds the
 * rules hold.
 */
#include "session/StintRulesSetting.h"

#include <algorithm>
#include <cmath>

#include "session/ProgramIni.h"

namespace corvalen {
namespace {

const QString kMaxStint = QStringLiteral("Stints/MaxStintMinutes");
const QString kMinDrive = QStringLiteral("Stints/MinDriveMinutes");
// The longest a time text shows (hours of two digits).
constexpr double kLongestMinutes = 100.0 * 60.0;

int64_t MsOf(const QSettings& file, const QString& key) {
  bool number = false;
  const double minutes = file.value(key).toString().trimmed().toDouble(&number);
  if (!number || !std::isfinite(minutes) || minutes <= 0) return 0;
  // Capped before scaling, so llround stays in range: "1.5" gives 90000, "7000" is cut to 6000
  // minutes, 360000000 ms.
  return std::llround(std::min(minutes, kLongestMinutes) * 60000.0);
}

// A negative limit is written as 0. Six significant digits are kept: 100000 ms becomes "1.66667",
// which reads back as 100000.
QString MinutesOf(int64_t ms) {
  return QString::number(static_cast<double>(std::max<int64_t>(ms, 0)) / 60000.0);
}

}  // namespace

StintRules LoadStintRules(const std::string& programFolder) {
  const auto file = ProgramIni::ForReading(programFolder);
  return {.maxStintMs = MsOf(*file, kMaxStint), .minDriveMs = MsOf(*file, kMinDrive)};
}

void SaveStintRules(const std::string& programFolder, const StintRules& rules) {
  const auto file = ProgramIni::ForWriting(programFolder);
  file->setValue(kMaxStint, MinutesOf(rules.maxStintMs));
  file->setValue(kMinDrive, MinutesOf(rules.minDriveMs));
}

}  // namespace corvalen
