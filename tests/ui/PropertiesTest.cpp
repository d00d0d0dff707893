// The properties dialog: its fill and rules, OK and "Cansel", and the apply steps of the window.
#include <unistd.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QtTest>
#include <functional>

#include "ui/MainWindow.h"
#include "core/TextLines.h"
#include "core/ConfigFile.h"
#include "ui/PropertiesDialog.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSwitchLines.h"
#include "tests/support/FakeSound.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace corvalen;

class PropertiesTest : public QObject, test::WindowFixture {
  Q_OBJECT

  test::FakeSwitchLines io_;

  void Start(const std::function<void(Settings&)>& adjust = nullptr) {
    io_.Forget();
    StartWindow(
        [&](Settings& s) {
          s.LapSoundMode = "0";
          if (adjust) adjust(s);
        },
        "COM1=/nonexistent/1\nCOM2=/nonexistent/2\n", &io_);
  }
  PropertiesDialog* Dialog() { return Properties(); }
  // Runs the dialog from the menu; `inside` acts on it while it is open.
  void RunDialog(const std::function<void(PropertiesDialog*)>& inside) {
    QTimer::singleShot(0, this, [this, inside] {
      QTRY_VERIFY(Dialog()->isVisible());
      inside(Dialog());
      if (Dialog()->isVisible()) Dialog()->cancelButton->click();
    });
    Trigger(QStringLiteral("Propaties(&P)"));
  }
  std::string CfgLine(int index) { return SplitLines(dir->Read("lap.cfg"))[index]; }

 private slots:
  // Enter presses the focused button: on "Cansel" it cancels; closing from the frame cancels too.
  void enterOnCanselAndTheFrameCancel() {
    Start();
    const std::string before = dir->Read("lap.cfg");
    bool accepted = true;
    RunDialog([&](PropertiesDialog* d) {
      d->alarmInterval->setText(QStringLiteral("77"));
      d->cancelButton->setFocus();
      QTest::keyClick(d->cancelButton, Qt::Key_Return);
      accepted = d->result() == QDialog::Accepted;
    });
    QVERIFY(!accepted);
    QCOMPARE(Session().CurrentSettings().AlarmInterval, 0);
    RunDialog([&](PropertiesDialog* d) {
      d->alarmInterval->setText(QStringLiteral("77"));
      d->close();
      accepted = d->result() == QDialog::Accepted;
      QVERIFY(!d->isVisible());
    });
    QVERIFY(!accepted);
    QCOMPARE(dir->Read("lap.cfg"), before);
  }

  // The interval's leave rule runs when the focus moves inside the dialog, not when a message box
  // or another window takes it.
  void intervalLeaveRuleOnlyWithinTheDialog() {
    Start();
    RunDialog([](PropertiesDialog* d) {
      d->alarmInterval->setText(QStringLiteral("12x"));
      QFocusEvent toABox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(d->alarmInterval, &toABox);
      QCOMPARE(d->alarmInterval->text(), QStringLiteral("12x"));
      QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(d->alarmInterval, &tabbedAway);
      QCOMPARE(d->alarmInterval->text(), QStringLiteral("12"));
    });
  }

  // Texts of older systems (code page 932) go back into "lap.cfg" byte for byte when untouched.
  void untouchedTextsKeepTheirBytes() {
    const std::string sound = "C:\\\x83\x54\x83\x45\x83\x93\x83\x68.wav";  // サウンド
    const std::string font = "\x82\x6C\x82\x72 \x96\xBE\x92\xA9";          // ＭＳ 明朝
    Start([&](Settings& s) {
      s.LapSoundFile = sound;
      s.ListFontName = font;
      s.DriversFile = "\x83\x68.txt";
    });
    RunDialog([](PropertiesDialog* d) {
      QCOMPARE(d->listFontName->text(), QString::fromUtf8("ＭＳ 明朝"));
      d->okButton->click();
    });
    QCOMPARE(CfgLine(2), sound);
    QCOMPARE(CfgLine(6), font);
    QCOMPARE(CfgLine(8), std::string("\x83\x68.txt"));
  }

  void cleanup() { StopWindow(); }

  // The device of the checked port comes from the devices present or is typed; OK hands back the
  // ones that differ from "ports.cfg", and applying them writes the file and opens the device.
  void aDevicePickedForAPortIsMappedAndOpened() {
    Start();
    test::PtyPair adapter;
    const std::string link = dir->Path() + "usb-adapter";
    QVERIFY(::symlink(adapter.path.c_str(), link.c_str()) == 0);
    PropertiesDialog::RunView view{
        [] { return false; }, [] { return true; },
        [](const std::string& port) { return port == "COM2" ? "/nonexistent/2" : "/dev/ttyS0"; },
        [link] {
          return std::vector<std::pair<std::string, std::string>>{
              {"/dev/ttyS0", "Built-in serial port"}, {link, "Timing gate (A1)"}};
        }};
    PropertiesDialog dialog(view, messages);
    QTimer::singleShot(0, &dialog, [&dialog] {
      dialog.comPorts[1]->click();
      QCOMPARE(dialog.portDevice->currentText(), QStringLiteral("/nonexistent/2"));
      dialog.portDevice->setCurrentIndex(1);
      dialog.switchPorts[3]->click();  // another port, typed, then back: each keeps its own
      dialog.portDevice->setEditText(QStringLiteral("/dev/ttyUSB7"));
      dialog.comPorts[1]->click();
      QCOMPARE(dialog.portDevice->currentText(), QStringLiteral("Timing gate (A1)"));
      dialog.okButton->click();
    });
    Settings chosen = *dialog.Edit(Session().CurrentSettings());
    const std::map<std::string, std::string> taken{{"COM2", link}, {"SW4", "/dev/ttyUSB7"}};
    QCOMPARE(dialog.PortDevicesTaken(), taken);

    dir->Write("ports.cfg", "# the timing gate\nCOM2=/nonexistent/2\n");
    Session().ApplySettings(chosen, false, {{"COM2", link}});
    QCOMPARE(dir->Read("ports.cfg"), "# the timing gate\nCOM2=" + link + "\n");
    QCOMPARE(Session().Devices().Status().state, DeviceState::Connected);
    QVERIFY(messages.shown.empty());
  }

  void fillByRunState() {
    Start([](Settings& s) { s.AutoSave = 1; });
    RunDialog([](PropertiesDialog* d) {
      QCOMPARE(d->lapDataFile->text(), QStringLiteral("Counter Stop"));
      QVERIFY(!d->lapDataFile->isEnabled());
      QVERIFY(!d->setLapDataFile->isEnabled());
      QVERIFY(d->autoSave->isChecked());
    });
    Session().Start();
    RunDialog([this](PropertiesDialog* d) {
      QCOMPARE(d->lapDataFile->text().toStdString(), Session().CurrentSettings().SaveFileName);
      QVERIFY(d->lapDataFile->isEnabled());
      d->autoSave->click();
      QVERIFY(!d->lapDataFile->isEnabled());
    });
    Session().Stop();
    RunDialog([](PropertiesDialog* d) {
      QCOMPARE(d->lapDataFile->text(), QStringLiteral("Counter Stop"));
      d->autoSave->setChecked(false);
      d->autoSave->click();  // checked while Stopped: enabled, still "Counter Stop"
      QVERIFY(d->lapDataFile->isEnabled());
    });
  }

  void radioRules() {
    Start([](Settings& s) { s.PortDesignator = "COM9"; });
    RunDialog([](PropertiesDialog* d) {
      QVERIFY(d->comPortDisabled->isChecked());
      QVERIFY(d->switchDisabled->isChecked());
      d->comPorts[1]->click();
      QVERIFY(d->switchDisabled->isChecked());
      d->switchPorts[0]->click();
      QVERIFY(d->comPortDisabled->isChecked());
      QVERIFY(!d->comPorts[1]->isChecked());
      d->switchDisabled->click();  // "Disable" changes nothing in the other group
      QVERIFY(d->comPortDisabled->isChecked());
      QVERIFY(d->lapSoundNone->isChecked());
      d->lapSoundFile->setText(QStringLiteral("/snd/lap.wav"));
      QVERIFY(d->lapSoundUser->isChecked());
    });
  }

  void intervalFieldKeepsTheLastNumberRead() {
    Start();
    RunDialog([](PropertiesDialog* d) {
      d->alarmInterval->setText(QStringLiteral("abc"));
      d->AlarmIntervalLeft();
      QCOMPARE(d->alarmInterval->text(), QStringLiteral("0"));
      d->alarmInterval->setText(QStringLiteral("45s"));
      d->AlarmIntervalLeft();
      QCOMPARE(d->alarmInterval->text(), QStringLiteral("45"));
      d->alarmInterval->setText(QString());
      d->AlarmIntervalLeft();
      QCOMPARE(d->alarmInterval->text(), QStringLiteral("45"));
    });
  }

  void badFontSizeKeepsTheDialogOpen() {
    Start();
    const std::string before = dir->Read("lap.cfg");
    const int intervalBefore = Session().CurrentSettings().AlarmInterval;
    RunDialog([this, intervalBefore](PropertiesDialog* d) {
      d->listFontSize->setText(QStringLiteral("12pt"));
      d->alarmInterval->setText(QStringLiteral("30"));
      d->okButton->click();
      QVERIFY(d->isVisible());
      QCOMPARE(messages.shown, std::vector<std::string>{"Corvalen: '12pt' は整数ではありません。"});
      // Nothing of a refused OK reaches the run, not even the fields read before the bad one.
      QCOMPARE(Session().CurrentSettings().AlarmInterval, intervalBefore);
    });
    QCOMPARE(dir->Read("lap.cfg"), before);
  }

  void cancelStoresNothing() {
    Start();
    const std::string before = dir->Read("lap.cfg");
    RunDialog([](PropertiesDialog* d) {
      d->comPorts[0]->click();
      d->driversFile->setText(QStringLiteral("/elsewhere.txt"));
    });
    QCOMPARE(dir->Read("lap.cfg"), before);
    QCOMPARE(Session().CurrentSettings().PortDesignator, std::string());
    QCOMPARE(Session().CurrentSettings().DriversFile, std::string("Drivers.txt"));
    QVERIFY(messages.shown.empty());
  }

  // The minimum lap time on the "Com" page: "Off" at 0, seconds otherwise; OK keeps it in
  // "corvalen.ini", never in "lap.cfg", and the dialog shows it again next time.
  void theMinimumLapTimeIsSetOnTheComPage() {
    Start();
    const std::string lapCfg = dir->Read("lap.cfg");
    RunDialog([](PropertiesDialog* d) {
      QCOMPARE(d->minimumLap->text(), QStringLiteral("Off"));
      d->minimumLap->setValue(1.5);
      QCOMPARE(d->minimumLap->text(), QStringLiteral("1.5 s"));
      d->okButton->click();
    });
    QCOMPARE(Session().CurrentSettings().MinimumLapMs, 1500);
    QCOMPARE(dir->Read("lap.cfg"), lapCfg);
    QVERIFY(dir->Read("corvalen.ini").find("MinimumLapSeconds=1.5") != std::string::npos);
    RunDialog([](PropertiesDialog* d) {
      QCOMPARE(d->minimumLap->value(), 1.5);
      d->minimumLap->setValue(0);
      d->okButton->click();
    });
    QCOMPARE(Session().CurrentSettings().MinimumLapMs, 0);
    QVERIFY(dir->Read("corvalen.ini").find("MinimumLapSeconds=0") != std::string::npos);
  }

  void okWithoutChangesRewritesTheFileOnly() {
    Start();
    dir->Write("lap.cfg", "");
    dir->Write("Drivers.txt", "New\r\n");
    RunDialog([](PropertiesDialog* d) { d->okButton->click(); });
    QCOMPARE(dir->Read("lap.cfg"), FormatParameters(initial));
    QVERIFY(Session().Words().drivers.empty());  // not reloaded
    QVERIFY(io_.Log().empty());
    QVERIFY(!Session().Devices().SerialSelected());
  }

  void changingOnlyTheCommentFileReloadsBothLists() {
    Start();
    dir->Write("Drivers.txt", "Kim\r\nLee\r\n");
    dir->Write("c2.txt", "pit\r\n");
    const std::string comments = dir->File("c2.txt");
    RunDialog([&](PropertiesDialog* d) {
      d->commentsFile->setText(QString::fromStdString(comments));
      d->okButton->click();
    });
    QCOMPARE(Session().Words().drivers, (std::vector<std::string>{"Kim", "Lee"}));
    QCOMPARE(Session().Words().comments, std::vector<std::string>{"pit"});
  }

  void emptyWordListFieldsFallBackToTheDefaultNames() {
    Start([](Settings& s) { s.DriversFile = "/x/d.txt"; });
    RunDialog([](PropertiesDialog* d) {
      d->driversFile->clear();
      d->okButton->click();
    });
    QCOMPARE(Session().CurrentSettings().DriversFile, std::string("Drivers.txt"));
  }

  // From the serial port on COM2 to the switch on COM1 and back.
  void switchingThePortWhileRunning() {
    test::PtyPair com2;
    Start([](Settings& s) { s.PortDesignator = "COM2"; });
    dir->Write("ports.cfg", "COM2=" + com2.path + "\nSW1=/nonexistent/sw1\n");
    main.reset();
    dir->Write("lap.cfg", FormatParameters(initial));  // the failed first open emptied nothing
    messages.shown.clear();
    main.Start(AppServices{&messages, &sound, dir->Path(), &io_});
    QVERIFY(Session().Devices().SerialSelected());

    RunDialog([](PropertiesDialog* d) {
      QVERIFY(d->comPorts[1]->isChecked());
      d->switchPorts[0]->click();
      d->okButton->click();
    });
    QVERIFY(!Session().Devices().SerialSelected());
    QVERIFY(Session().Devices().SwitchSelected());
    QCOMPARE(io_.Log(), std::vector<std::string>{"open /nonexistent/sw1"});
    QCOMPARE(CfgLine(10), std::string("SW1"));

    RunDialog([](PropertiesDialog* d) {
      d->comPorts[1]->click();
      d->okButton->click();
    });
    QVERIFY(Session().Devices().SerialSelected());
    QVERIFY(!Session().Devices().SwitchSelected());
    QCOMPARE(io_.Log(), (std::vector<std::string>{"open /nonexistent/sw1", "close"}));
    QCOMPARE(CfgLine(10), std::string("COM2"));
    QVERIFY(messages.shown.empty());
  }

  // Chosen in the dialog, a path that cannot be a serial device is reported (the file keeps the
  // choice); a device that is not there yet is waited for without a word.
  void unopenablePortIsReportedButKeptInTheFile() {
    Start();
    dir->Write("ports.cfg", "COM1=/\n");
    RunDialog([](PropertiesDialog* d) {
      d->comPorts[0]->click();
      d->okButton->click();
    });
    QCOMPARE(messages.shown, std::vector<std::string>{"ERROR: Cannot open COM1!!"});
    QCOMPARE(Session().CurrentSettings().PortDesignator, std::string());
    QCOMPARE(CfgLine(10), std::string("COM1"));

    messages.shown.clear();
    dir->Write("ports.cfg", "COM1=/nonexistent/1\n");
    RunDialog([](PropertiesDialog* d) {
      d->comPorts[0]->click();
      d->okButton->click();
    });
    QVERIFY(messages.shown.empty());
    QCOMPARE(Session().CurrentSettings().PortDesignator, std::string("COM1"));
    QCOMPARE(Session().Devices().Status().state, DeviceState::Waiting);
  }

  void lapDataFileMovesWithTheField() {
    Start([](Settings& s) { s.AutoSave = 1; });
    Session().Start();
    const std::string target = dir->Path() + "other/run.txt";
    RunDialog([&](PropertiesDialog* d) {
      d->lapDataFile->setText(QString::fromStdString(target));
      d->okButton->click();
    });
    QCOMPARE(Session().CurrentSettings().SaveFileName, target);
    QCOMPARE(Session().CurrentSettings().SaveFolder, dir->Path() + "other/");
    QCOMPARE(CfgLine(12), dir->Path() + "other/");
  }

  // A device starts the watch while the dialog is open: "Counter Stop" is no file name.
  void startedWhileOpenKeepsTheSaveFileName() {
    Start();
    RunDialog([this](PropertiesDialog* d) {
      Session().TakeLap(1000);
      QCOMPARE(d->lapDataFile->text(), QStringLiteral("Counter Stop"));
      d->okButton->click();
    });
    QVERIFY(Session().CurrentSettings().SaveFileName != "Counter Stop");
    QVERIFY(!Session().CurrentSettings().SaveFileName.empty());
  }

  // Escape cancels, from the dialog or from a field: nothing typed is taken.
  void escapeCancels() {
    Start();
    for (const bool fromField : {false, true}) {
      bool accepted = true;
      RunDialog([&](PropertiesDialog* d) {
        d->alarmInterval->setText(QStringLiteral("77"));
        QTest::keyClick(fromField ? static_cast<QWidget*>(d->alarmInterval) : d, Qt::Key_Escape);
        QVERIFY(!d->isVisible());
        accepted = d->result() == QDialog::Accepted;
      });
      QVERIFY(!accepted);
      QCOMPARE(Session().CurrentSettings().AlarmInterval, 0);
    }
  }

  // Each showing opens over the main window, wherever that was moved, never at the corner.
  void opensOverTheMainWindowEveryTime() {
    Start();
    for (const QPoint at : {QPoint(300, 200), QPoint(40, 60), QPoint(500, 100)}) {
      main->move(at);
      QRect dialog;
      RunDialog([&](PropertiesDialog* d) { dialog = d->frameGeometry(); });
      const QPoint off = dialog.center() - main->frameGeometry().center();
      const QRect free = main->screen()->availableGeometry();
      QVERIFY2(free.contains(dialog), "inside the screen's free area");
      // Centred unless the screen's edge pushed it in.
      if (free.contains(dialog.translated(-off)))
        QVERIFY2(off.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1,%2").arg(off.x()).arg(off.y())));
    }
  }
};

QTEST_MAIN(PropertiesTest)
#include "PropertiesTest.moc"
