// Start-up's choice of device input and the window's side of the devices: the serial port's
// failure message, the port switch through a fake PortIo, and the tick chain reaching the list.
#include <QtTest>

#include "app/Unit1.h"
#include "settings/ConfigFile.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakePortIo.h"
#include "tests/support/FakeSound.h"
#include "tests/support/TempDir.h"

using namespace corvalen;

// Each case picks a port name and passes it to Start, which writes the two config files into a
// fresh temporary directory and shows a real TLapMain built on the fakes. The case then reads the
// outcome from the window's settings, devices and lap table, while cleanup tears the window down
// between cases and data rows.
class DeviceStartUpTest : public QObject {
  Q_OBJECT

  std::unique_ptr<test::TempDir> dir_;
  test::FakeMessages messages_;
  test::FakeSound sound_;
  test::FakePortIo lines_;
  // Declared after the fakes, so it is destroyed before them: the window is given their addresses.
  std::unique_ptr<TLapMain> main_;

  void Start(const std::string& port, const std::string& portsCfg = "") {
    dir_ = std::make_unique<test::TempDir>();
    Settings s;
    DefaultParameters(s);
    s.PortDesignator = port;
    s.LapSoundMode = "0";
    dir_->Write("lap.cfg", FormatParameters(s));
    // Never a machine port: every name points somewhere harmless.
    dir_->Write("ports.cfg", portsCfg.empty() ? "COM1=/nonexistent/a\nCOM2=/nonexistent/b\n"
                                                "COM3=/nonexistent/c\nCOM4=/nonexistent/d\n"
                                              : portsCfg);
    // Cleared before the window is made, so messages raised while it starts are kept for the case
    // to check.
    messages_.shown.clear();
    main_ = std::make_unique<TLapMain>(AppServices{&messages_, &sound_, dir_->Path(), &lines_});
    main_->show();
    QVERIFY(QTest::qWaitForWindowExposed(main_.get()));
  }

 private slots:
  void cleanup() {
    // The window goes first, while its directory still exists.
    main_.reset();
    dir_.reset();
  }

  void unknownDesignatorsSelectNoInput_data() {
    QTest::addColumn<QString>("port");
    QTest::newRow("COM5") << QStringLiteral("COM5");
    QTest::newRow("lower case") << QStringLiteral("com1");
    QTest::newRow("empty") << QString();
  }
  void unknownDesignatorsSelectNoInput() {
    QFETCH(QString, port);
    Start(port.toStdString());
    QCOMPARE(main_->Config().PortDesignator, std::string());
    QCOMPARE(main_->Devices().SwitchBase(), 0);
    QVERIFY(main_->Devices().ComPort().Port() == nullptr);
    QVERIFY(messages_.shown.empty());
  }

  void missingSerialDeviceIsReportedAndForgotten() {
    Start("COM2");
    // COM2 maps to /nonexistent/b, so opening fails; the message carries the port name, not the
    // path.
    QCOMPARE(messages_.shown, std::vector<std::string>{"ERROR: Cannot open COM2!!"});
    QCOMPARE(main_->Config().PortDesignator, std::string());
    QVERIFY(main_->Devices().ComPort().Port() == nullptr);
  }

  // SW2 with the contact closed at start: no lap until it opens and closes again.
  void portSwitchSeededFromTheLinesAtStartUp() {
    // Set before Start, so the closed contact is already there when the window first reads the
    // lines.
    lines_.Lines(true, false);
    Start("SW2");
    QCOMPARE(main_->Devices().SwitchBase(), 0x2F8);
    // 0x2FC is the switch base 0x2F8 plus 4.
    QCOMPARE(lines_.writes.back(), (std::pair<int32_t, uint8_t>{0x2FC, 3}));
    QTest::qWait(300);
    QCOMPARE(main_->Watch().Table().Count(), 1);

    lines_.Lines(false, false);
    // Lets the event loop see the open contact; without this wait the lines could close again
    // unnoticed and no second row would come.
    QTest::qWait(50);
    lines_.Lines(true, false);
    QTRY_COMPARE(main_->Watch().Table().Count(), 2);
    QCOMPARE(main_->Watch().State(), RunState::Running);
  }

  void timerRunsAndStopsWithTheWindow() {
    Start("");
    QCOMPARE(main_->Devices().Timer().State, 1);
    QCOMPARE(main_->Devices().Timer().Period, 1u);
    QElapsedTimer clock;
    clock.start();
    // Destroyed here to be timed; the reset in cleanup then finds null and does nothing.
    main_.reset();
    QVERIFY2(clock.elapsed() < 500, "shutdown must be prompt");
  }
};

QTEST_MAIN(DeviceStartUpTest)
#include "DeviceStartUpTest.moc"
