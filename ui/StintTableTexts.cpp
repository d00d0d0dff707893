/*
 * Turns stints and driver totals into rows of display text, and maps drivers to colours. The
 * header lists and the row builders must keep the same column order, because callers address cells
 * by number and take a text in the last one to mean a broken rule. Each row follows its input's
 * order, which lets callers pair rows with colour indexes.
 */
#include "ui/StintTableTexts.h"

#include <algorithm>
#include <limits>

#include "core/LapChartPoints.h"
#include "core/TimeText.h"
#include "text/LocalText.h"

namespace corvalen {
namespace {

QString Time(int32_t ms) { return Local(FormatDuration(ms)); }

// Rows count from the start row, as the Lap column shows them.
QString Lap(int row) { return row < 0 ? QString() : QString::number(row); }

}  // namespace

QStringList StintTableTexts::StintHeaders() {
  return {QStringLiteral("Driver"),  QStringLiteral("From"),    QStringLiteral("To"),
          QStringLiteral("Laps"),    QStringLiteral("Drive time"), QStringLiteral("Best"),
          QStringLiteral("Average"), QStringLiteral("Pit lap"), QStringLiteral("Pit time"),
          QStringLiteral("Rules")};
}

QStringList StintTableTexts::TotalsHeaders() {
  return {QStringLiteral("Driver"),     QStringLiteral("Stints"), QStringLiteral("Laps"),
          QStringLiteral("Drive time"), QStringLiteral("Best"),   QStringLiteral("Average"),
          QStringLiteral("Rules")};
}

// A stint without a pit stop has a negative pitRow; its pit lap and pit time are then blank rather
// than zero.
std::vector<QStringList> StintTableTexts::StintRows(const std::vector<Stint>& stints) {
  std::vector<QStringList> rows;
  rows.reserve(stints.size());
  for (const Stint& s : stints)
    rows.push_back({DriverName(s.driver), Lap(s.firstRow), Lap(s.lastRow), QString::number(s.laps),
                    DriveTime(s.driveMs), Time(s.best), Time(s.average), Lap(s.pitRow),
                    s.pitRow < 0 ? QString() : Time(s.pitMs),
                    s.overMaximum ? QStringLiteral("over maximum") : QString()});
  return rows;
}

std::vector<QStringList> StintTableTexts::TotalsRows(const std::vector<DriverTotals>& drivers,
                                                     bool ended) {
  std::vector<QStringList> rows;
  rows.reserve(drivers.size());
  for (const DriverTotals& d : drivers)
    rows.push_back({DriverName(d.driver), QString::number(d.stints), QString::number(d.laps),
                    DriveTime(d.driveMs), Time(d.best), Time(d.average),
                    ended && d.underMinimum ? QStringLiteral("under minimum") : QString()});
  return rows;
}

// FormatDuration() is given 32 bits here, so the value is clamped before the cast instead of
// wrapping to a negative time. The ceiling is 2,147,483,647 ms, nearly 24 days 21 hours: 30 days
// show as that, and a negative time shows as zero.
QString StintTableTexts::DriveTime(int64_t ms) {
  return Time(static_cast<int32_t>(std::clamp<int64_t>(ms, 0, std::numeric_limits<int32_t>::max())));
}

QString StintTableTexts::DriverName(const std::string& driver) {
  return driver.empty() ? QStringLiteral("(no driver)") : Local(driver);
}

QColor StintTableTexts::Colour(int driverIndex) {
  // fromRgb() ignores the alpha bits, so the colour is opaque whatever DriverColour() puts there.
  return QColor::fromRgb(static_cast<QRgb>(DriverColour(driverIndex)));
}

int StintTableTexts::IndexOf(const std::vector<DriverTotals>& drivers, const std::string& driver) {
  const auto found = std::find_if(drivers.begin(), drivers.end(),
                                  [&](const DriverTotals& d) { return d.driver == driver; });
  // With drivers A, B and C, "C" gives 2. An absent driver gives 0, the same as the first, so the
  // result cannot tell whether the driver was found.
  return found == drivers.end() ? 0 : static_cast<int>(found - drivers.begin());
}

}  // namespace corvalen
