/*
 * Builds a small fixed-size modal dialog with a drawn picture, one line of question and two
 * buttons, each of which ends it with its own result code.
 */
#include "ui/ResetQuestion.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>

#include "ui/WindowLook.h"

namespace corvalen {
namespace {

// A blue question mark in a white speech bubble, 32 x 32.
QPixmap QuestionPicture() {
  QPixmap picture(32, 32);
  // A new pixmap's content is undefined, so it is cleared before the shapes are drawn.
  picture.fill(Qt::transparent);
  QPainter p(&picture);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(Qt::black, 1));
  p.setBrush(Qt::white);
  p.drawEllipse(QRectF(1, 1, 29, 24));
  const QPointF tail[] = {{8, 21}, {5, 31}, {15, 24}};
  p.drawPolygon(tail, 3);
  p.setPen(Qt::NoPen);
  // Still filled white but without an outline, this covers the line between bubble and tail so the
  // two read as one shape.
  p.drawRect(QRectF(8, 20, 6, 4));
  QFont font = p.font();
  font.setPixelSize(20);
  font.setBold(true);
  p.setFont(font);
  p.setPen(QColor(0, 0, 0xC0));
  p.drawText(QRectF(1, 1, 29, 24), Qt::AlignCenter, QStringLiteral("?"));
  return picture;
}

}  // namespace

ResetQuestion::ResetQuestion(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
  setWindowTitle(QStringLiteral(u"確認"));
  setFixedSize(261, 89);
  setModal(true);

  auto* picture = new QLabel(this);
  picture->setPixmap(QuestionPicture());
  picture->setGeometry(8, 8, 32, 32);

  auto* question = new QLabel(QStringLiteral(u"ストップウォッチをリセットしていいですか？"), this);
  question->setGeometry(48, 16, 205, 16);
  CondenseToFit(question, question->text(), 205);

  auto* yes = new QPushButton(QStringLiteral(u"はい(&Y)"), this);
  yes->setGeometry(48, 52, 75, 25);
  auto* no = new QPushButton(QStringLiteral(u"いいえ(&N)"), this);
  no->setGeometry(136, 52, 75, 25);
  no->setDefault(true);
  // A focused push button in a dialog takes Enter itself, so No needs the focus as well as being
  // the default.
  no->setFocus();

  // Escape goes through reject() and gives 0, neither of the two codes, so only a result equal to
  // kYes is a yes.
  connect(yes, &QPushButton::clicked, this, [this] { done(kYes); });
  connect(no, &QPushButton::clicked, this, [this] { done(kNo); });
}

}  // namespace corvalen
