// The properties dialog: its fill and rules, OK and "Cansel", and the apply steps of the window.
#include <unistd.h>

#include <QCheckBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>
#include <functional>

#include "app/Unit1.h"
#include "base/TextLines.h"
#include "settings/ConfigFile.h"
#include "settings/Unit2.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakePortIo.h"
#include "tests/support/FakeSound.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace corvalen;

// The window, its folder, the messages and the starting settings come from WindowFixture. Each
// slot calls Start itself, because many need their own settings, and works on the dialog through
// RunDialog.
class PropertiesTest : public QObject, test::WindowFixture {
  Q_OBJECT

  test::FakePortIo io_;

  // The port object outlives the single test, so its log is cleared first. `adjust` runs after the
  // sound mode is set and may override it. Both COM names point at paths that do not exist, so
  // opening either one fails unless a test writes its own "ports.cfg".
  void Start(const std::function<void(Settings&)>& adjust = nullptr) {
    io_.Forget();
    StartWindow(
        [&](Settings& s) {
          s.LapSoundMode = "0";
          if (adjust) adjust(s);
        },
        "COM1=/nonexistent/1\nCOM2=/nonexistent/2\n", &io_);
  }
  TForm2* Dialog() { return main->Properties(); }
  // Runs the dialog from the menu; `inside` acts on it while it is open.
  void RunDialog(const std::function<void(TForm2*)>& inside) {
    // Queued before the menu call, because that call returns only once the dialog is closed; the
    // timer then fires inside the dialog's own event loop. `inside` is copied into the timer, but
    // what it captured by reference must live until RunDialog returns.
    QTimer::singleShot(0, this, [this, inside] {
      QTRY_VERIFY(Dialog()->isVisible());
      inside(Dialog());
      // A dialog that `inside` left open is cancelled here, so a test that never presses OK is a
      // test of cancelling.
      if (Dialog()->isVisible()) Dialog()->Button3->click();
    });
    main->PropatieP1Click();
  }
  // The index counts from 0 and includes the opening fence: 2 is the lap sound file, 6 the font, 8
  // the drivers file, 10 the port and 12 the save folder. It is not checked against the number of
  // lines.
  std::string CfgLine(int index) { return SplitLines(dir->Read("lap.cfg"))[index]; }

 private slots:
  // Enter presses the focused button: on "Cansel" it cancels; closing from the frame cancels too.
  void enterOnCanselAndTheFrameCancel() {
    Start();
    const std::string before = dir->Read("lap.cfg");
    // Starts as true, so the check after the dialog fails if the lambda never got as far as
    // reading the result.
    bool accepted = true;
    RunDialog([&](TForm2* d) {
      d->Edit3->setText(QStringLiteral("77"));
      d->Button3->setFocus();
      QTest::keyClick(d->Button3, Qt::Key_Return);
      accepted = d->result() == QDialog::Accepted;
    });
    QVERIFY(!accepted);
    // The 77 typed into the field never reached the settings, which still hold the 0 they started
    // with.
    QCOMPARE(main->Config().AlarmInterval, 0);
    RunDialog([&](TForm2* d) {
      d->Edit3->setText(QStringLiteral("77"));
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
    RunDialog([](TForm2* d) {
      d->Edit3->setText(QStringLiteral("12x"));
      // The events are sent by hand, because only their reason differs: a change of active window
      // leaves "12x" alone, while Tab cuts it to the leading number, "12".
      QFocusEvent toABox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
      QApplication::sendEvent(d->Edit3, &toABox);
      QCOMPARE(d->Edit3->text(), QStringLiteral("12x"));
      QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
      QApplication::sendEvent(d->Edit3, &tabbedAway);
      QCOMPARE(d->Edit3->text(), QStringLiteral("12"));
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
    RunDialog([](TForm2* d) {
      // The field shows the decoded text, while the file must get the original bytes back.
      // Encoding the shown text again as UTF-8 on OK would change all three lines checked below.
      QCOMPARE(d->Edit8->text(), QString::fromUtf8("ＭＳ 明朝"));
      d->Button2->click();
    });
    QCOMPARE(CfgLine(2), sound);
    QCOMPARE(CfgLine(6), font);
    QCOMPARE(CfgLine(8), std::string("\x83\x68.txt"));
  }

  // Qt Test calls this after each slot, also after a failed one, so the next Start finds no window
  // left over.
  void cleanup() { StopWindow(); }

  // The file name field depends on the run state as well as on the check box: while the watch is
  // stopped it shows "Counter Stop" and opens disabled even with AutoSave on.
  void fillByRunState() {
    Start([](Settings& s) { s.AutoSave = 1; });
    RunDialog([](TForm2* d) {
      QCOMPARE(d->Edit7->text(), QStringLiteral("Counter Stop"));
      QVERIFY(!d->Edit7->isEnabled());
      QVERIFY(!d->Button7->isEnabled());
      QVERIFY(d->CheckBox1->isChecked());
    });
    main->START1Click();
    RunDialog([this](TForm2* d) {
      QCOMPARE(d->Edit7->text().toStdString(), main->Config().SaveFileName);
      QVERIFY(d->Edit7->isEnabled());
      // AutoSave is 1, so the box is already checked and this click clears it, which disables the
      // field although the watch is running.
      d->CheckBox1->click();
      QVERIFY(!d->Edit7->isEnabled());
    });
    main->Stop1Click();
    RunDialog([](TForm2* d) {
      QCOMPARE(d->Edit7->text(), QStringLiteral("Counter Stop"));
      // Cleared first without a click, so that the click below is sure to end with the box
      // checked.
      d->CheckBox1->setChecked(false);
      d->CheckBox1->click();  // checked while Stopped: enabled, still "Counter Stop"
      QVERIFY(d->Edit7->isEnabled());
    });
  }

  // The ports lie in two radio groups, of which at most one may hold a real choice. The unknown
  // name "COM9" leaves both on their neutral buttons, 11 and 12. Choosing 8 keeps 12 checked, and
  // choosing 13 puts the first group back on 11.
  void radioRules() {
    Start([](Settings& s) { s.PortDesignator = "COM9"; });
    RunDialog([](TForm2* d) {
      QVERIFY(d->RadioButton11->isChecked());
      QVERIFY(d->RadioButton12->isChecked());
      d->RadioButton8->click();
      QVERIFY(d->RadioButton12->isChecked());
      d->RadioButton13->click();
      QVERIFY(d->RadioButton11->isChecked());
      QVERIFY(!d->RadioButton8->isChecked());
      d->RadioButton12->click();  // "Disable" changes nothing in the other group
      QVERIFY(d->RadioButton11->isChecked());
      QVERIFY(d->RadioButton1->isChecked());
      // Sound mode "0" had checked RadioButton1; merely giving the field a file name moves the
      // choice to RadioButton3.
      d->Edit1->setText(QStringLiteral("/snd/lap.wav"));
      QVERIFY(d->RadioButton3->isChecked());
    });
  }

  // A text without a leading number falls back to the last one read. "abc" gives the starting 0,
  // "45s" is read as 45, and the empty text then returns to 45, not to 0.
  void intervalFieldKeepsTheLastNumberRead() {
    Start();
    RunDialog([](TForm2* d) {
      d->Edit3->setText(QStringLiteral("abc"));
      d->Edit3Exit();
      QCOMPARE(d->Edit3->text(), QStringLiteral("0"));
      d->Edit3->setText(QStringLiteral("45s"));
      d->Edit3Exit();
      QCOMPARE(d->Edit3->text(), QStringLiteral("45"));
      d->Edit3->setText(QString());
      d->Edit3Exit();
      QCOMPARE(d->Edit3->text(), QStringLiteral("45"));
    });
  }

  // OK takes the fields one after another and stops at the first bad one. The interval 30
  // therefore stays in memory although the file is not written, and the cancel that follows in
  // RunDialog does not take it back.
  void badFontSizeKeepsTheDialogOpen() {
    Start();
    const std::string before = dir->Read("lap.cfg");
    RunDialog([this](TForm2* d) {
      d->Edit4->setText(QStringLiteral("12pt"));
      d->Edit3->setText(QStringLiteral("30"));
      d->Button2->click();
      QVERIFY(d->isVisible());
      QCOMPARE(messages.shown, std::vector<std::string>{"Corvalen: '12pt' は整数ではありません。"});
      QCOMPARE(main->Config().AlarmInterval, 30);  // taken before the failure
    });
    QCOMPARE(dir->Read("lap.cfg"), before);
  }

  void cancelStoresNothing() {
    Start();
    const std::string before = dir->Read("lap.cfg");
    // Neither button is pressed here: RunDialog cancels the dialog after these two edits.
    RunDialog([](TForm2* d) {
      d->RadioButton7->click();
      d->Edit5->setText(QStringLiteral("/elsewhere.txt"));
    });
    QCOMPARE(dir->Read("lap.cfg"), before);
    QCOMPARE(main->Config().PortDesignator, std::string());
    QCOMPARE(main->Config().DriversFile, std::string("Drivers.txt"));
    QVERIFY(messages.shown.empty());
  }

  void okWithoutChangesRewritesTheFileOnly() {
    Start();
    // Both files are changed behind the window's back. An emptied "lap.cfg" shows that OK writes
    // it even when no field changed, and a new "Drivers.txt" shows that the list is not read again
    // while its name is the same.
    dir->Write("lap.cfg", "");
    dir->Write("Drivers.txt", "New\r\n");
    RunDialog([](TForm2* d) { d->Button2->click(); });
    QCOMPARE(dir->Read("lap.cfg"), FormatParameters(initial));
    QVERIFY(main->Words().drivers.empty());  // not reloaded
    QVERIFY(io_.Writes().empty());
    QVERIFY(main->Devices().ComPort().Port() == nullptr);
  }

  void changingOnlyTheCommentFileReloadsBothLists() {
    Start();
    // The drivers file gets new content under its old name, so Kim and Lee can only appear if
    // changing the comment file reloads the drivers too.
    dir->Write("Drivers.txt", "Kim\r\nLee\r\n");
    dir->Write("c2.txt", "pit\r\n");
    const std::string comments = dir->File("c2.txt");
    RunDialog([&](TForm2* d) {
      d->Edit6->setText(QString::fromStdString(comments));
      d->Button2->click();
    });
    QCOMPARE(main->Words().drivers, (std::vector<std::string>{"Kim", "Lee"}));
    QCOMPARE(main->Words().comments, std::vector<std::string>{"pit"});
  }

  void emptyWordListFieldsFallBackToTheDefaultNames() {
    Start([](Settings& s) { s.DriversFile = "/x/d.txt"; });
    RunDialog([](TForm2* d) {
      // An emptied field stands for the default name and not for having no file, so the old
      // /x/d.txt is not kept either.
      d->Edit5->clear();
      d->Button2->click();
    });
    QCOMPARE(main->Config().DriversFile, std::string("Drivers.txt"));
  }

  // From the serial port on COM2 to the switch on COM1 and back.
  void switchingThePortWhileRunning() {
    test::PtyPair com2;
    Start([](Settings& s) { s.PortDesignator = "COM2"; });
    // Start has already tried COM2 on a path that does not exist. The window is taken down and
    // built again so that it opens its port with "ports.cfg" naming the pseudo terminal, and the
    // message of the first attempt is cleared.
    dir->Write("ports.cfg", "COM2=" + com2.path + "\nSW1=/nonexistent/sw1\n");
    main.reset();
    dir->Write("lap.cfg", FormatParameters(initial));  // the failed first open emptied nothing
    messages.shown.clear();
    main = std::make_unique<TLapMain>(AppServices{&messages, &sound, dir->Path(), &io_});
    main->show();
    QVERIFY(main->Devices().ComPort().Port() != nullptr);

    RunDialog([](TForm2* d) {
      QVERIFY(d->RadioButton8->isChecked());
      d->RadioButton13->click();
      d->Button2->click();
    });
    QVERIFY(main->Devices().ComPort().Port() == nullptr);
    // 0x3F8 is the 1016 in the log lines, and the one expected write goes to the address four
    // above it, 0x3FC. The write is polled for with QTRY_COMPARE, so it need not have happened
    // when the dialog returns.
    QCOMPARE(main->Devices().SwitchBase(), 0x3F8);
    QTRY_COMPARE(io_.Writes(), (std::vector<std::pair<int32_t, uint8_t>>{{0x3FC, 3}}));
    QCOMPARE(io_.Log(), std::vector<std::string>{"attach 1016 /nonexistent/sw1"});
    QCOMPARE(CfgLine(10), std::string("SW1"));
    QCOMPARE(main->Devices().Handoff().PrevDsr.load(), uint8_t{0});

    RunDialog([](TForm2* d) {
      d->RadioButton8->click();
      d->Button2->click();
    });
    QVERIFY(main->Devices().ComPort().Port() != nullptr);
    // Base 0 means that no switch is in use. The release must be the second log entry, after the
    // attach, and the serial port is open again.
    QCOMPARE(main->Devices().SwitchBase(), 0);
    QTRY_COMPARE(io_.Log().size(), std::size_t{2});
    QCOMPARE(io_.Log().back(), std::string("release 1016"));
    QCOMPARE(CfgLine(10), std::string("COM2"));
    QVERIFY(messages.shown.empty());
  }

  void unopenablePortIsReportedButKeptInTheFile() {
    Start();
    RunDialog([](TForm2* d) {
      d->RadioButton7->click();
      d->Button2->click();
    });
    QCOMPARE(messages.shown, std::vector<std::string>{"ERROR: Cannot open COM1!!"});
    // The setting in memory and the file differ on purpose here: memory holds no port, as none is
    // open, while the file keeps COM1 for a later start.
    QCOMPARE(main->Config().PortDesignator, std::string());
    QCOMPARE(CfgLine(10), std::string("COM1"));
  }

  void lapDataFileMovesWithTheField() {
    Start([](Settings& s) { s.AutoSave = 1; });
    main->START1Click();
    const std::string target = dir->Path() + "other/run.txt";
    RunDialog([&](TForm2* d) {
      d->Edit7->setText(QString::fromStdString(target));
      d->Button2->click();
    });
    QCOMPARE(main->Config().SaveFileName, target);
    QCOMPARE(main->Config().SaveFolder, dir->Path() + "other/");
    QCOMPARE(CfgLine(12), dir->Path() + "other/");
  }

  // A device starts the watch while the dialog is open: "Counter Stop" is no file name.
  void startedWhileOpenKeepsTheSaveFileName() {
    Start();
    RunDialog([this](TForm2* d) {
      // The capture starts the watch, but the open dialog does not refill its field. OK must
      // therefore not take the text for a file name just because the watch is running by then.
      main->Watch().LapCapture(1000);
      QCOMPARE(d->Edit7->text(), QStringLiteral("Counter Stop"));
      d->Button2->click();
    });
    QVERIFY(main->Config().SaveFileName != "Counter Stop");
    QVERIFY(!main->Config().SaveFileName.empty());
  }

  void escapeDoesNothing() {
    Start();
    RunDialog([](TForm2* d) {
      // A plain QDialog would be rejected by Escape; this one must stay open.
      QTest::keyClick(d, Qt::Key_Escape);
      QVERIFY(d->isVisible());
    });
  }
};

QTEST_MAIN(PropertiesTest)
#include "PropertiesTest.moc"
