// The sound and speech module is found beside the program in a build folder and where the package
// puts it; without it, or with a file that is not the module, the program runs silent and says
// why where speech is offered.
#include <QtTest>
#include <filesystem>

#include "app/VoiceModule.h"
#include "tests/support/TempDir.h"

using namespace corvalen;

namespace {

const std::string kModule = "libcorvalen_voice.so";
const std::string kBuilt = std::string(CORVALEN_BUILD_DIR) + "/" + kModule;

}  // namespace

class VoiceModuleTest : public QObject {
  Q_OBJECT

 private slots:
  void findsTheModuleOrSaysWhy_data() {
    QTest::addColumn<QString>("layout");
    QTest::addColumn<QString>("why");  // empty: the module was loaded
    QTest::newRow("a build folder") << "build" << QString();
    QTest::newRow("installed") << "installed" << QString();
    QTest::newRow("missing") << "missing"
                             << "is not installed";
    QTest::newRow("not a library") << "damaged"
                                   << "cannot be loaded";
  }
  void findsTheModuleOrSaysWhy() {
    QFETCH(QString, layout);
    QFETCH(QString, why);
    const test::TempDir dir;
    namespace fs = std::filesystem;
    std::string program = dir.File("bin");
    fs::create_directories(program);
    if (layout == "build") fs::copy_file(kBuilt, program + "/" + kModule);
    if (layout == "damaged") dir.Write("bin/" + kModule, "not a shared object");
    if (layout == "installed") {
      const std::string modules = dir.File(CORVALEN_MODULE_DIR);
      fs::create_directories(modules);
      fs::copy_file(kBuilt, modules + "/" + kModule);
    }

    VoiceModule voice(QString::fromStdString(program));
    voice.Play("");  // never fails, whether or not it sounds
    QString said;
    const bool available = voice.Available(said);
    if (why.isEmpty()) {
      // Loaded: what is left to say is the speech engine's own answer, not the module's.
      QVERIFY2(!said.contains(QStringLiteral("module")), qPrintable(said));
      QCOMPARE(available, said.isEmpty());
    } else {
      QVERIFY(!available);
      QVERIFY2(said.contains(why), qPrintable(said));
    }
    voice.Say(QStringLiteral("1 minute 2 seconds"));  // never fails either
  }
};

QTEST_MAIN(VoiceModuleTest)
#include "VoiceModuleTest.moc"
