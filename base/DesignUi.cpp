/*
 * Supplies fonts and labels for the windows and converts between stored bytes and widget text. The
 * substitutes have to be registered before FaceFont can find them, since it copies the current
 * list into the font's families.
 */
#include "base/DesignUi.h"

#include <QDir>
#include <QLabel>
#include <QStringDecoder>
#include <QStringList>

namespace corvalen {
namespace {

void Substitute(const QString& designFace, const char* face, const char* fallback) {
  QFont::insertSubstitutions(designFace,
                             QStringList{QString::fromLatin1(face), QString::fromLatin1(fallback)});
}

}  // namespace

void RegisterFontSubstitutes() {
  Substitute(QStringLiteral(u"ＭＳ Ｐゴシック"), "IPAPGothic", "Noto Sans CJK JP");
  Substitute(QStringLiteral(u"ＭＳ ゴシック"), "IPAGothic", "Noto Sans CJK JP");
  Substitute(QStringLiteral(u"ＭＳ 明朝"), "IPAMincho", "Noto Serif CJK JP");
  Substitute(QStringLiteral(u"ＭＳ Ｐ明朝"), "IPAPMincho", "Noto Serif CJK JP");
}

QFont FaceFont(const QString& name) {
  QFont font;
  font.setFamilies(QStringList{name} + QFont::substitutes(name));
  return font;
}

QFont DesignFont(int pixels) {
  QFont font = FaceFont(QStringLiteral(u"ＭＳ Ｐゴシック"));
  font.setPixelSize(pixels);
  return font;
}

QLabel* MakeLabel(QWidget* parent, const QString& text, int pixels, int x, int y) {
  auto* label = new QLabel(text, parent);
  label->setFont(DesignFont(pixels));
  label->move(x, y);
  label->adjustSize();
  return label;
}

QString Local(const std::string& bytes) {
  const QByteArray raw = QByteArray::fromStdString(bytes);
  QStringDecoder utf8(QStringDecoder::Utf8);
  const QString text = utf8(raw);
  if (!utf8.hasError()) return text;
  // Reached only when the bytes are not valid UTF-8: 82 A0, for example, fails there and decodes
  // here as あ.
  QStringDecoder cp932("Shift_JIS");
  if (!cp932.isValid()) return text;
  const QString decoded = cp932(raw);
  // When neither decoding works, the UTF-8 reading is shown, with replacement characters for the
  // bad bytes.
  return cp932.hasError() ? text : decoded;
}

QString StartFolder(const std::string& folder) {
  return folder.empty() ? QDir::currentPath() : Local(folder);
}

std::string Bytes(const QString& text) { return text.toUtf8().toStdString(); }

std::string BytesKeeping(const std::string& original, const QString& shown) {
  // The comparison is made on decoded text: an unedited 82 A0 goes back as those two bytes, where
  // Bytes would store E3 81 82.
  return Local(original) == shown ? original : Bytes(shown);
}

}  // namespace corvalen
