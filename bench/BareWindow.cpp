// The yardstick of the start-up benchmark: a bare Qt main window with one label, started the way
// the program starts (a QApplication, a QMainWindow shown, the event loop), and nothing else.
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QMainWindow window;
  window.setWindowTitle(QStringLiteral("Bare window"));
  window.setCentralWidget(new QLabel(QStringLiteral("00:00:00.000"), &window));
  window.resize(514, 430);
  window.show();
  return app.exec();
}
