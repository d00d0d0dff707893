#include <QApplication>
#include <QDir>

#include "Fonts.h"
#include "MessageBoxes.h"
#include "SingleInstance.h"
#include "Sound.h"
#include "Unit1.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvalen"));

  corvalen::SingleInstance instance;
  if (!instance.Acquire()) {
    corvalen::MessageBoxes().Show("２重起動はできません。");
    return 1;
  }
  corvalen::RegisterFontSubstitutes();

  corvalen::MessageBoxes messages;
  corvalen::SoundEffects sound;
  corvalen::AppServices services{
      &messages, &sound, QCoreApplication::applicationDirPath().toLocal8Bit().toStdString() + "/"};
  corvalen::TLapMain main(services);
  messages.SetParent(&main);
  main.show();
  try {
    app.exec();
  } catch (const std::exception& e) {
    messages.Show(e.what());
  }
  return 0;
}
