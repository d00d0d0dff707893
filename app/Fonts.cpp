/*
 * Maps full-width Japanese face names to substitute fonts and builds fonts through that table.
 * RegisterFontSubstitutes has to run before FaceFont, which copies the substitutes into the font's
 * family list at the time of the call.
 */
#include "Fonts.h"

#include <QFont>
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

}  // namespace corvalen

namespace corvalen {

QFont FaceFont(const QString& name) {
  QFont font;
  // The asked-for face comes first, so it wins wherever it is installed.
  font.setFamilies(QStringList{name} + QFont::substitutes(name));
  return font;
}

}  // namespace corvalen
