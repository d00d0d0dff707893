/*
 * Turns away a second running copy, then builds the services and the main window and runs the
 * event loop until it ends.
 */
#include <QApplication>
#include <QDir>

#include "app/MessageBoxes.h"
#include "app/SingleInstance.h"
#include "app/Sound.h"
#include "app/Speaker.h"
#include "app/Unit1.h"
#include "base/DesignUi.h"

int main(int argc, char* argv[]) {
  QApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("Corvalen"));

  corvalen::SingleInstance instance;
  if (!instance.Acquire()) {
    corvalen::MessageBoxes().Show("２重起動はできません。");
    return 1;
  }
  corvalen::RegisterFontSubstitutes();

  // The services are declared before the window that is given pointers to them, so they are
  // destroyed after it.
  corvalen::MessageBoxes messages;
  corvalen::SoundEffects sound;
  corvalen::SpeechEngine speech;
  corvalen::AppServices services{&messages, &sound,
                                 corvalen::Bytes(QCoreApplication::applicationDirPath()) + "/",
                                 nullptr, &speech};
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
