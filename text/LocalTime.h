#pragma once

#include <QDateTime>
#include <QLocale>
#include <string>

namespace corvalen {

// How the user's locale writes a time of day, read off its short time format: the hour field
// (with or without a leading zero, 0-23 or 1-12), the separator, and where the morning or
// afternoon word stands in a 12-hour locale. A separator that cannot stand between minutes and
// seconds (the "h" of "14 h 05") gives way to ":".
struct TimeShape {
  enum class Designator { None, Before, After };
  bool twoDigitHour = false;
  bool twelveHour = false;
  QString separator = QStringLiteral(":");
  Designator designator = Designator::None;
};
TimeShape TimeShapeOf(const QLocale& locale);

// The long time of the Time column and the clock: hours, the separator, two-digit minutes, the
// separator, two-digit seconds; the locale's morning or afternoon word before or after it, one
// space apart, where the locale uses a 12-hour clock. Digits are always 0-9.
std::string LongTimeText(const QTime& time, const QLocale& locale = QLocale::system());

// A date as the user's locale writes it short ("12/17/26" in en_US, "17/12/26" in el_GR).
std::string LocalDateText(const QDate& date, const QLocale& locale = QLocale::system());

// When a kept run started, in the list's own time text, with the locale's date when that was
// not today: "3:12:02 PM", "3:12:02 PM on 12/16/26".
std::string StartedText(const QDateTime& started, const QDate& today,
                        const QLocale& locale = QLocale::system());

// "yymmdd_hhmmss", the name of a run's lap data file.
std::string FileStamp(const QDateTime& when);

}  // namespace corvalen
