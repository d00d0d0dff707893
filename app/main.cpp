#include <QApplication>

#include "Fonts.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvalen"));
  QApplication::setApplicationDisplayName(QStringLiteral("Corvalen"));
  corvalen::RegisterFontSubstitutes();

  corvalen::TLapMain main;
  main.show();
  return app.exec();
}
