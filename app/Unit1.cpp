#include "Unit1.h"

#include <QCoreApplication>
#include <QDir>

#include "ConfigFile.h"

namespace corvalen {

TLapMain::TLapMain(QWidget* parent) : QMainWindow(parent) {
  setWindowTitle(QStringLiteral("Corvalen"));
  resize(514, 404);
}

void TLapMain::showEvent(QShowEvent* event) {
  FormShow();
  QMainWindow::showEvent(event);
}

void TLapMain::FormShow() {
  if (!StartupDone) {
    StartUp();
    StartupDone = true;
  }
}

void TLapMain::StartUp() {
  settings_.ProgramFolder = QDir::toNativeSeparators(QCoreApplication::applicationDirPath()).toLocal8Bit().toStdString() + "/";
  settings_.AutoSave = 0;
  settings_.SaveFileName = "laptime.txt";
  LoadParameters(settings_, messages_);
  LoadWords(settings_, words_);
}

}  // namespace corvalen
