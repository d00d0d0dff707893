#include "ui/WindowLook.h"

#include <QDir>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QStringList>
#include <algorithm>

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

QFont WindowFont(int pixels) {
  QFont font = FaceFont(QStringLiteral(u"ＭＳ Ｐゴシック"));
  font.setPixelSize(pixels);
  // Said outright, as CondenseToFit says it: a font that differs only in "any" and "normal" width
  // would be loaded once more.
  font.setStretch(QFont::Unstretched);
  return font;
}

void CondenseToFit(QWidget* widget, const QString& text, int room) {
  QFont font = widget->font();
  font.setStretch(QFont::Unstretched);
  const qreal needed = QFontMetricsF(font).horizontalAdvance(text);
  if (needed <= room || room <= 0) {
    widget->setFont(font);
    return;
  }
  // Stretch is a whole percentage; one less than the exact ratio keeps rounding inside the room.
  const int stretch = std::max(50, static_cast<int>(100.0 * room / needed) - 1);
  font.setStretch(stretch);
  widget->setFont(font);
}

QPixmap PngPicture(const QString& resource) {
  QImageReader reader(resource, "png");
  // Even told the format, a reader free to guess first asks every plugin whether it reads it.
  reader.setAutoDetectImageFormat(false);
  return QPixmap::fromImage(reader.read());
}

QIcon PngIcon(const QString& resource) { return QIcon(PngPicture(resource)); }

QLabel* MakeLabel(QWidget* parent, const QString& text, int pixels, int x, int y, int room) {
  auto* label = new QLabel(text, parent);
  label->setFont(WindowFont(pixels));
  if (room > 0) CondenseToFit(label, text, room);
  label->move(x, y);
  label->adjustSize();
  return label;
}

void PlaceOver(QWidget* window, const QWidget* over) {
  if (!over) return;
  const QRect frame = over->frameGeometry();
  QRect place = window->frameGeometry();
  place.moveCenter(frame.center());
  if (const QScreen* screen = over->screen()) {
    const QRect free = screen->availableGeometry();
    place.moveLeft(std::max(free.left(), std::min(place.left(), free.right() - place.width() + 1)));
    place.moveTop(std::max(free.top(), std::min(place.top(), free.bottom() - place.height() + 1)));
  }
  // move() places the frame's corner, as frameGeometry() reports it.
  window->move(place.topLeft());
}

bool IsCloseKey(const QKeyEvent* event) {
  return (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) ||
         event->matches(QKeySequence::Close);
}

bool IsOnAScreen(const QRect& place) {
  const qint64 area = qint64(place.width()) * place.height();
  if (area <= 0) return false;
  for (const QScreen* screen : QGuiApplication::screens()) {
    const QRect shared = screen->geometry().intersected(place);
    if (qint64(shared.width()) * shared.height() * 2 >= area) return true;
  }
  return false;
}

QString StartFolder(const std::string& folder) {
  return folder.empty() ? QDir::currentPath() : Local(folder);
}

}  // namespace corvalen
