/*
 * Turns stored bytes into display text and back; bytes that fail both decodings still come back as
 * the UTF-8 attempt, with replacement characters, rather than as an error.
 */
#include "text/LocalText.h"

#include <QStringDecoder>

namespace corvalen {

QString Local(const std::string& bytes) {
  const QByteArray raw = QByteArray::fromStdString(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(raw);
  if (!utf8.hasError()) return text;
  QStringDecoder cp932("Shift_JIS");
  // Whether this codec exists depends on the Qt build.
  if (!cp932.isValid()) return text;
  const QString decoded = cp932(raw);
  return cp932.hasError() ? text : decoded;
}

std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

std::string BytesKeeping(const std::string& original, const QString& shown) {
  return Local(original) == shown ? original : Bytes(shown);
}

}  // namespace corvalen
