#include "text/LocalTime.h"

#include "text/LocalText.h"

namespace corvalen {
namespace {

bool IsDayPeriod(QChar c) { return c == u'a' || c == u'A' || c == u'B'; }

// Punctuation (":", ".") parts minutes from seconds as well as hours from minutes; a word or a unit
// letter ("14 h 05") names the hours and cannot stand between minutes and seconds.
bool CanPartSeconds(const QString& separator) {
  for (QChar c : separator)
    if (c.isLetter()) return false;
  return true;
}

}  // namespace

// The short format is read rather than the long one: the long formats carry time zones, words
// and brackets ("H時mm分ss秒", "H:mm:ss (t)") where the short ones carry only the pieces needed.
TimeShape TimeShapeOf(const QLocale& locale) {
  const QString format = locale.timeFormat(QLocale::ShortFormat);
  TimeShape shape;
  int hourAt = -1;
  int dayPeriodAt = -1;
  bool inQuote = false;
  QString literal;  // what stands between the hour field and the minutes
  bool afterHour = false;
  for (int i = 0; i < format.size(); ++i) {
    const QChar c = format[i];
    if (c == u'\'') {
      inQuote = !inQuote;
      continue;
    }
    if (!inQuote && (c == u'h' || c == u'H') && hourAt < 0) {
      hourAt = i;
      shape.twelveHour = c == u'h';
      shape.twoDigitHour = i + 1 < format.size() && format[i + 1] == c;
      if (shape.twoDigitHour) ++i;
      afterHour = true;
      continue;
    }
    if (!inQuote && c == u'm' && afterHour) {
      const QString separator = literal.trimmed();
      if (!separator.isEmpty() && CanPartSeconds(separator)) shape.separator = separator;
      afterHour = false;
      continue;
    }
    if (!inQuote && IsDayPeriod(c) && dayPeriodAt < 0) dayPeriodAt = i;
    if (afterHour) literal += c;
  }
  if (shape.twelveHour)
    shape.designator = dayPeriodAt >= 0 && dayPeriodAt < hourAt ? TimeShape::Designator::Before
                                                                : TimeShape::Designator::After;
  return shape;
}

std::string LongTimeText(const QTime& time, const QLocale& locale) {
  const TimeShape shape = TimeShapeOf(locale);
  int hour = time.hour();
  if (shape.twelveHour) hour = hour % 12 == 0 ? 12 : hour % 12;
  const auto two = [](int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
  QString text = (shape.twoDigitHour ? two(hour) : QString::number(hour)) + shape.separator +
                 two(time.minute()) + shape.separator + two(time.second());
  const QString word = time.hour() < 12 ? locale.amText() : locale.pmText();
  if (shape.designator == TimeShape::Designator::Before)
    text = word + QLatin1Char(' ') + text;
  else if (shape.designator == TimeShape::Designator::After)
    text += QLatin1Char(' ') + word;
  return Bytes(text);
}

std::string LocalDateText(const QDate& date, const QLocale& locale) {
  return Bytes(locale.toString(date, QLocale::ShortFormat));
}

std::string StartedText(const QDateTime& started, const QDate& today, const QLocale& locale) {
  std::string text = LongTimeText(started.time(), locale);
  if (started.date() != today) text += " on " + LocalDateText(started.date(), locale);
  return text;
}

std::string FileStamp(const QDateTime& when) {
  return when.toString(QStringLiteral("yyMMdd_HHmmss")).toStdString();
}

}  // namespace corvalen
