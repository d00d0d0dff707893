// Start-up's choice of device input and the window's side of the devices: the serial port's
// failure message, the port switch through fake contacts, and the device thread reaching the list.
#include <QLabel>
#include <QtTest>

#include "ui/MainWindow.h"
#include "ui/ElidedLabel.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/FakeSwitchLines.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace corvalen;

class DeviceStartUpTest : public QObject, test::WindowFixture {
  Q_OBJECT

  test::FakeSwitchLines lines_;

  void Start(const std::string& port, const std::string& portsCfg = kNowherePorts) {
    StartWindow(
        [&](Settings& s) {
          s.PortDesignator = port;
          s.LapSoundMode = "0";
        },
        portsCfg, &lines_);
  }

 private slots:
  void cleanup() { StopWindow(); }

  void unknownDesignatorsSelectNoInput_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("COM5") << QStringLiteral("COM5");
    QTest::newRow("lower case") << QStringLiteral("com1");
    QTest::newRow("empty") << QString();
  }
  void unknownDesignatorsSelectNoInput() {
    QFETCH(QString, port);
    Start(port.toStdString());
    QCOMPARE(Session().CurrentSettings().PortDesignator, std::string());
    QVERIFY(!Session().Devices().SwitchSelected());
    QVERIFY(!Session().Devices().SerialSelected());
    QVERIFY(messages.shown.empty());
  }

  // A device that is not there yet is waited for, and the status line says so; a path that
  // cannot be a serial device is reported and the port forgotten.
  void aMissingDeviceIsWaitedForAndANonDeviceReported_data() {
    QTest::addColumn<QString>("device");
    QTest::addColumn<bool>("waited");
    QTest::newRow("missing") << QStringLiteral("/nonexistent/2") << true;
    QTest::newRow("a folder") << QStringLiteral("/") << false;
    QTest::newRow("a file") << QStringLiteral("/proc/version") << false;
  }
  void aMissingDeviceIsWaitedForAndANonDeviceReported() {
    QFETCH(QString, device);
    QFETCH(bool, waited);
    Start("COM2", "COM2=" + device.toStdString() + "\n");
    const std::string kept = waited ? "COM2" : "";
    QCOMPARE(Session().CurrentSettings().PortDesignator, kept);
    if (!waited) {
      QCOMPARE(messages.shown, std::vector<std::string>{"ERROR: Cannot open COM2!!"});
      QVERIFY(!Session().Devices().SerialSelected());
      return;
    }
    QVERIFY(messages.shown.empty());
    QCOMPARE(Session().Devices().Status().state, DeviceState::Waiting);
    auto* status = main->findChild<ElidedLabel*>(QStringLiteral("deviceStatus"));
    QTRY_COMPARE(status->FullText(),
                 QStringLiteral("COM2 \u2192 /nonexistent/2: waiting for the device"));
    QVERIFY(status->isVisible());
  }

  // A long device name is cut in the middle of the status line, which keeps the window's width;
  // the tooltip holds the whole line.
  void aLongDeviceNameKeepsTheWindowsWidth() {
    Start("");
    const int width = main->width();
    main.reset();
    const std::string device =
        "/dev/serial/by-id/usb-Silicon_Labs_CP2102N_USB_to_UART_Bridge_Controller_"
        "8a3f21b9c0d4e511-if00-port0";
    Start("COM2", "COM2=" + device + "\n");
    auto* status = main->findChild<ElidedLabel*>(QStringLiteral("deviceStatus"));
    QTRY_VERIFY(status->FullText().contains(QString::fromStdString(device)));
    QTRY_VERIFY(status->isVisible());
    QApplication::processEvents();
    QCOMPARE(main->width(), width);
    QVERIFY2(status->text().contains(QChar(0x2026)), qPrintable(status->text()));
    QCOMPARE(status->toolTip(), status->FullText());
  }

  // SW2 with the contact closed at start: no lap until it opens and closes again.
  void portSwitchSeededFromTheLinesAtStartUp() {
    lines_.Forget();
    lines_.Lines(true, false);
    Start("SW2");
    QVERIFY(Session().Devices().SwitchSelected());
    const std::string opened = "open " + Session().Devices().DeviceFor("SW2");
    QCOMPARE(lines_.Log(), std::vector<std::string>{opened});
    QCOMPARE(Session().Devices().Status().state, DeviceState::Connected);
    QTest::qWait(300);
    QCOMPARE(Watch().Table().Count(), 1);

    lines_.Lines(false, false);
    QTest::qWait(50);
    lines_.Lines(true, false);
    QTRY_COMPARE(Watch().Table().Count(), 2);
    QCOMPARE(Watch().State(), RunState::Running);
  }

  void deviceThreadRunsAndStopsWithTheWindow() {
    Start("");
    QVERIFY(Session().Devices().Running());
    QElapsedTimer clock;
    clock.start();
    main.reset();
    QVERIFY2(clock.elapsed() < 500, "shutdown must be prompt");
  }
};

QTEST_MAIN(DeviceStartUpTest)
#include "DeviceStartUpTest.moc"
