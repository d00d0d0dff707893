#include <unistd.h>

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <optional>

#include "core/RehearsalClock.h"
#include "program/FontWarmUp.h"
#include "program/LapChartModule.h"
#include "program/LiveTimingModule.h"
#include "program/Program.h"
#include "ui/MainWindow.h"
#include "ui/MessageBoxes.h"
#include "ui/PngIconStyle.h"
#include "program/ProgramFolder.h"
#include "program/QuitOnSignal.h"
#include "program/SingleInstance.h"
#include "program/VoiceModule.h"
#include "ui/WindowLook.h"

namespace {

// --version and --help answer on the terminal and end before anything needs a display.
void AnswerCommandLine(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  QCoreApplication::setApplicationName(QStringLiteral("corvalen"));
  QCoreApplication::setApplicationVersion(QStringLiteral(CORVALEN_VERSION));
  QCommandLineParser parser;
  // Where the files go, as FindProgramPlace decides it; root may write every folder.
  parser.setApplicationDescription(QStringLiteral(
      "Corvalen, a lap timer for circuit racing.\n"
      "\n"
      "Where its files go:\n"
      "  Installed (run from PREFIX/bin, with its menu entry in PREFIX/share/applications),\n"
      "  for every user and for root alike:\n"
      "    lap.cfg, Drivers.txt, Comments.txt, ports.cfg, corvalen.ini and the runs\n"
      "    (corvalen.db) in $XDG_CONFIG_HOME/corvalen/ (~/.config/corvalen/ when\n"
      "    XDG_CONFIG_HOME is not set or not an absolute path), made at the first start;\n"
      "    lap data files, while no save folder is set, in Corvalen/ in the documents\n"
      "    folder (~/Documents/Corvalen/), made when the first one is saved.\n"
      "  A copy in a folder the user may write (a build folder, an unpacked archive; for\n"
      "  root, any folder): all of those files beside the executable; lap data files,\n"
      "  while no save folder is set, in the folder it was started from.\n"
      "  A copy in a folder the user may not write: its files in $XDG_CONFIG_HOME/corvalen/\n"
      "  as above; lap data files in the folder it was started from."));
  parser.addHelpOption();
  parser.addVersionOption();
  parser.process(app);  // ends the process for --help, --version and unknown options
}

}  // namespace

int main(int argc, char* argv[]) {
  if (argc > 1) AnswerCommandLine(argc, argv);

  corvalen::FontWarmUp fonts;
  QApplication app(argc, argv);
  fonts.ApplicationMade();
  QApplication::setStyle(new corvalen::PngIconStyle);
  QApplication::setApplicationName(QStringLiteral("Corvalen"));
  QApplication::setApplicationVersion(QStringLiteral(CORVALEN_VERSION));
  // The window belongs to the menu entry: docks group them and show its icon.
  QGuiApplication::setDesktopFileName(QStringLiteral("org.corvalen.Corvalen"));

  corvalen::SingleInstance instance;
  if (!instance.Acquire()) {
    fonts.Finish();  // before the application goes
    corvalen::MessageBoxes().Show("２重起動はできません。");
    return 1;
  }
  corvalen::RegisterFontSubstitutes();

  corvalen::MessageBoxes messages;
  corvalen::VoiceModule voice(QCoreApplication::applicationDirPath());
  const corvalen::ProgramPlace place =
      corvalen::FindProgramPlace(corvalen::Bytes(QCoreApplication::applicationDirPath()));
  corvalen::AppServices services{&messages, &voice,  place.folder,    nullptr,
                                 &voice,    nullptr, place.installed, place.documentsFolder};
  services.keepRuns = true;
  // A rehearsal: CORVALEN_CLOCK_RATE=60 runs the run's clocks sixty times faster.
  std::optional<corvalen::RehearsalClock> rehearsal;
  if (const double rate = qEnvironmentVariable("CORVALEN_CLOCK_RATE").toDouble(); rate > 1) {
    rehearsal.emplace(rate);
    services.clock = &*rehearsal;
  }
  services.letNextStartIn = [&instance] { instance.Release(); };
  corvalen::LiveTimingModule live(QCoreApplication::applicationDirPath());
  services.liveKit = &live;
  corvalen::LapChartModule charts(QCoreApplication::applicationDirPath());
  corvalen::Program program(services, &charts);
  corvalen::MainWindow& main = program.Window();
  fonts.Finish();
  messages.SetParent(&main);
  // A session manager waits a few seconds after its SIGTERM before it kills.
  constexpr int kSignalQuitDeadlineMs = 4000;
  corvalen::QuitOnSignal quitOnSignal(&main, kSignalQuitDeadlineMs, [&instance] {
    instance.Release();
    ::_exit(0);
  });
  program.Start();
  try {
    app.exec();
  } catch (const std::exception& e) {
    messages.Show(e.what());
  }
  // Quit anyway: a writer may still be stuck in a disk operation on its own thread; what it has
  // not finished stays unwritten (the database's transaction rolls back, the save's temporary
  // file is kept by the next save), and the process ends here rather than unloading what it uses.
  if (program.Session().WritesAbandoned()) {
    instance.Release();
    ::_exit(0);
  }
  return 0;
}
