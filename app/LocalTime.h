#pragma once

#include <QDateTime>
#include <QLocale>
#include <string>

namespace corvalen {

// The user's long time format without its time-zone part: hours, separator, two-digit minutes and
// seconds, and the morning/afternoon designator where the locale uses a 12-hour clock.
QString LongTimeFormat(const QLocale& locale);
std::string LongTimeText(const QTime& time, const QLocale& locale = QLocale::system());
// "yymmdd_hhmmss", the name of a run's lap data file.
std::string FileStamp(const QDateTime& when);

}  // namespace corvalen
