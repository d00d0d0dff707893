/*
 * Lays out a fixed-size dialog by hand: a sunken panel with icon, name and version, then two
 * notice lines and the OK button. Positions are plain pixels with no layout manager, so a longer
 * text or a larger font needs its rectangle checked again.
 */
#include "ui/AboutBox.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "ui/WindowLook.h"

namespace corvalen {

// CustomizeWindowHint drops the default title bar hints, which leaves just the title and the close
// button named here.
AboutBox::AboutBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint) {
  setWindowTitle(QStringLiteral(u"ﾊﾞｰｼﾞｮﾝ情報"));
  setFixedSize(298, 213);
  const QFont base = WindowFont(12);
  setFont(base);

  auto* panel = new QFrame(this);
  panel->setGeometry(8, 8, 281, 129);
  panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel->setLineWidth(2);

  auto* icon = new QLabel(panel);
  icon->setGeometry(16, 24, 65, 57);
  icon->setPixmap(PngPicture(QStringLiteral(":/icons/corvalen.png")));
  icon->setScaledContents(true);

  auto* product = new QLabel(QStringLiteral("Corvalen"), panel);
  QFont bold = base;
  bold.setPixelSize(32);
  bold.setBold(true);
  product->setFont(bold);
  product->move(104, 24);
  // No layout sizes this label, so it takes the size its text needs; the 32-pixel font has to be
  // set before this.
  product->adjustSize();

  auto* version = new QLabel(QStringLiteral("Version " CORVALEN_VERSION), panel);
  QFont small = base;
  small.setPixelSize(15);
  version->setFont(small);
  version->setGeometry(168, 64, 97, 15);
  CondenseToFit(version, version->text(), 97);

  // The GPL asks an interactive program to show its copyright, that it has no warranty and
  // that it is free to share under the licence.
  const QString notices[] = {
      QStringLiteral(u"Copyright \u00a9 2026 Corvalen developers"),
      QStringLiteral("Free software under the " CORVALEN_LICENSE " licence, with NO WARRANTY.")};
  // The rows start at y 140 and 156, so the second ends at 171, above the button at 176.
  for (int line = 0; line < 2; ++line) {
    auto* notice = new QLabel(notices[line], this);
    notice->setObjectName(line == 0 ? QStringLiteral("copyright") : QStringLiteral("licence"));
    notice->setGeometry(8, 140 + line * 16, 281, 15);
    notice->setAlignment(Qt::AlignCenter);
    CondenseToFit(notice, notices[line], 281);
  }

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(111, 176, 75, 25);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
}

// Runs at every show, so a reopened box is placed by where the parent's window is then.
void AboutBox::showEvent(QShowEvent* event) {
  if (parentWidget()) PlaceOver(this, parentWidget()->window());
  QDialog::showEvent(event);
}

}  // namespace corvalen
