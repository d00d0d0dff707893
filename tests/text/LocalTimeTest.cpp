// The long time of the Time column and the clock, in the locales racers use.
#include <gtest/gtest.h>

#include "text/LocalTime.h"

namespace corvalen {
namespace {

// Hour 14 tells a 24-hour clock from a 12-hour one, and hour 9 shows whether the hour is padded:
// "09" in C, "9" in ja_JP. Midnight and noon both read 12 in en_US, told apart by AM and PM.
TEST(LongTimeText, HoursSeparatorMinutesSecondsAndTheDayPeriodWhereTheLocaleUsesOne) {
  const struct {
    const char* locale;
    int hour;
    const char* text;
  } cases[] = {
      {"C", 14, "14:05:09"},        {"C", 9, "09:05:09"},          {"en_US", 14, "2:05:09 PM"},
      {"en_US", 0, "12:05:09 AM"},  {"en_US", 12, "12:05:09 PM"},  {"ja_JP", 14, "14:05:09"},
      {"ja_JP", 9, "9:05:09"},      {"es_ES", 14, "14:05:09"},     {"ko_KR", 14, "오후 2:05:09"},
      {"ko_KR", 9, "오전 9:05:09"}, {"zh_TW", 14, "下午 2:05:09"}, {"de_DE", 9, "09:05:09"},
      {"ar_EG", 14, "2:05:09 م"},   {"fi_FI", 14, "14.05.09"},     {"da_DK", 9, "09.05.09"},
      {"fr_CA", 14, "14:05:09"},    {"fr_CA", 9, "09:05:09"},      {"el_GR", 14, "2:05:09 μ.μ."},
      {"bg_BG", 14, "14:05:09"},
  };
  for (const auto& c : cases) {
    const QLocale locale(QString::fromLatin1(c.locale));
    // Minute 5 and second 9 are single digits, so each case also checks their zero padding.
    EXPECT_EQ(LongTimeText(QTime(c.hour, 5, 9), locale), c.text) << c.locale << " " << c.hour;
  }
}

// The resume question and File > Open Run name a run's start as the list names its times.
TEST(StartedText, TheListsTimeWithTheLocalesDateWhenNotToday) {
  // Day 16 cannot be a month, so 12/16/26 and 16/12/26 show which order the locale chose. Today is
  // passed in, which keeps the result independent of the real date.
  const QDateTime started(QDate(2026, 12, 16), QTime(15, 12, 2));
  const struct {
    const char* locale;
    QDate today;
    const char* text;
  } cases[] = {
      {"en_US", QDate(2026, 12, 16), "3:12:02 PM"},
      {"en_US", QDate(2026, 12, 17), "3:12:02 PM on 12/16/26"},
      {"el_GR", QDate(2026, 12, 17), "3:12:02 μ.μ. on 16/12/26"},
      {"C", QDate(2026, 12, 16), "15:12:02"},
  };
  for (const auto& c : cases) {
    const QLocale locale(QString::fromLatin1(c.locale));
    EXPECT_EQ(StartedText(started, c.today, locale), c.text) << c.locale;
  }
}

// Single-digit hour, minute and second prove the padding: 4:05:09 becomes 040509.
TEST(FileStamp, YearMonthDayUnderscoreTwentyFourHourTime) {
  EXPECT_EQ(FileStamp(QDateTime(QDate(2026, 12, 16), QTime(4, 5, 9))), "261216_040509");
}

}  // namespace
}  // namespace corvalen
