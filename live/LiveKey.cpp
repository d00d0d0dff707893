/*
 * Makes, checks and compares the live page's keys; a key made here passes the check, since both
 * keep to the URL-safe base64 alphabet.
 */
#include "live/LiveKey.h"

#include <QByteArray>
#include <QRandomGenerator>
#include <array>

namespace corvalen {

QString NewLiveKey() {
  std::array<quint32, 4> bits{};
  QRandomGenerator::system()->fillRange(bits.data(), bits.size());
  const QByteArray raw(reinterpret_cast<const char*>(bits.data()), sizeof bits);
  // Sixteen bytes give 22 characters once the two padding signs are dropped, well inside the 16 to
  // 64 that IsUsableLiveKey accepts.
  return QString::fromLatin1(
      raw.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

bool IsUsableLiveKey(const QString& key) {
  if (key.size() < 16 || key.size() > 64) return false;
  for (const QChar c : key) {
    const bool ok = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
                    (c >= u'0' && c <= u'9') || c == u'-' || c == u'_';
    if (!ok) return false;
  }
  return true;
}

bool SameKey(const QString& a, const QString& b) {
  if (a.size() != b.size()) return false;
  char16_t diff = 0;
  for (qsizetype i = 0; i < a.size(); ++i) diff |= a[i].unicode() ^ b[i].unicode();
  return diff == 0;
}

}  // namespace corvalen
