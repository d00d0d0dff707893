// The program's modules (sound and speech, live timing, the lap chart) are found beside the
// program in a build folder and where the package puts them; without one, or with a file that is not the module,
// the program runs without what it gives and says why where it is offered.
#include <QImage>
#include <QWidget>
#include <QtTest>
#include <filesystem>

#include "program/LapChartModule.h"
#include "program/LiveTimingModule.h"
#include "program/VoiceModule.h"
#include "ui/LapChart.h"
#include "tests/support/TempDir.h"

using namespace corvalen;

namespace {

const std::string kBuildDir = CORVALEN_BUILD_DIR;

// Asks the module what it is there for; the reason when it cannot be had, else empty.
QString UseVoice(const QString& program) {
  VoiceModule voice(program);
  voice.Play("");  // never fails, whether or not it sounds
  QString said;
  const bool available = voice.Available(said);
  voice.Say(QStringLiteral("1 minute 2 seconds"));  // never fails either
  // Loaded: what is left to say is the speech engine's own answer, not the module's.
  if (!said.contains(QStringLiteral("module"))) {
    if (available != said.isEmpty()) return QStringLiteral("available, yet it says: ") + said;
    return {};
  }
  return available ? QStringLiteral("available, yet it says: ") + said : said;
}

QString UseLiveTiming(const QString& program) {
  LiveTimingModule live(program);
  QString why;
  const bool available = live.Available(why);
  const bool served = live.MakeServer([] { return 0u; }, [](int) {}) != nullptr;
  const bool coded = !live.QrCode(QStringLiteral("http://127.0.0.1:8080/live/k"), 2).isNull();
  const bool hosted = !live.PageHost(QString()).isEmpty();
  if (available != served || served != coded || coded != hosted)
    return QStringLiteral("half there: %1%2%3%4").arg(available).arg(served).arg(coded).arg(hosted);
  return available ? QString() : why;
}

// A chart from the module takes the laps it is shown, as a child of the window it was made for.
QString UseLapChart(const QString& program) {
  LapChartModule charts(program);
  QWidget window;
  QString why;
  LapChart* chart = charts.MakeChart(&window, why);
  if (!chart) return why.isEmpty() ? QStringLiteral("no chart, and no reason") : why;
  if (chart->Widget()->parent() != &window) return QStringLiteral("not the window's child");
  LapChartPoints points;
  points.points.push_back({1, 61000, 0, false, false});
  points.firstRow = points.lastRow = 1;
  chart->Show(points);
  return chart->Shown().points.size() == 1 ? QString() : QStringLiteral("the lap was not kept");
}

}  // namespace

class ProgramModulesTest : public QObject {
  Q_OBJECT

 private slots:
  void findsTheModuleOrSaysWhy_data() {
    QTest::addColumn<QString>("module");
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("why");  // empty: the module was loaded
    for (const char* module :
         {"libcorvalen_voice.so", "libcorvalen_live.so", "libcorvalen_chart.so"}) {
      const QByteArray name(module);
      QTest::newRow(name + " in a build folder") << module << "build" << QString();
      QTest::newRow(name + " installed") << module << "installed" << QString();
      QTest::newRow(name + " missing") << module << "missing"
                                       << "is not installed";
      QTest::newRow(name + " not a library") << module << "damaged"
                                             << "cannot be loaded";
    }
  }
  void findsTheModuleOrSaysWhy() {
    QFETCH(QString, module);
    QFETCH(QString, layout);
    QFETCH(QString, why);
    const std::string name = module.toStdString();
    const std::string built = kBuildDir + "/" + name;
    const test::TempDir dir;
    namespace fs = std::filesystem;
    std::string program = dir.File("bin");
    fs::create_directories(program);
    if (layout == "build") fs::copy_file(built, program + "/" + name);
    if (layout == "damaged") dir.Write("bin/" + name, "not a shared object");
    if (layout == "installed") {
      const std::string modules = dir.File(CORVALEN_MODULE_DIR);
      fs::create_directories(modules);
      fs::copy_file(built, modules + "/" + name);
    }

    const QString folder = QString::fromStdString(program);
    const QString said = name == "libcorvalen_voice.so"  ? UseVoice(folder)
                         : name == "libcorvalen_live.so" ? UseLiveTiming(folder)
                                                         : UseLapChart(folder);
    if (why.isEmpty())
      QVERIFY2(said.isEmpty(), qPrintable(said));
    else
      QVERIFY2(said.contains(why), qPrintable(said));
  }
};

QTEST_MAIN(ProgramModulesTest)
#include "ProgramModulesTest.moc"
