/*
 * Turns times into display text in the user's locale and into sortable file stamps.
 */
#include "app/LocalTime.h"

#include "base/DesignUi.h"

namespace corvalen {

QString LongTimeFormat(const QLocale& locale) {
  QString format = locale.timeFormat(QLocale::LongFormat);
  // Qt's 't' is the zone field; trimming drops the space it leaves.
  format.remove(QLatin1Char('t'));
  return format.trimmed();
}

std::string LongTimeText(const QTime& time, const QLocale& locale) {
  return Bytes(locale.toString(time, LongTimeFormat(locale)));
}

std::string FileStamp(const QDateTime& when) {
  return when.toString(QStringLiteral("yyMMdd_HHmmss")).toStdString();
}

}  // namespace corvalen
