// The driver summary, spoken lap times, the CSV export and the file that remembers the choices.
#include <QAction>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QtTest>

#include "ui/DriverSummary.h"
#include "ui/MainWindow.h"
#include "tests/support/WindowFixture.h"

using namespace corvalen;

class BeyondTheStopwatchTest : public QObject, test::WindowFixture {
  Q_OBJECT

  QString Cell(int row, int column) { return Summary()->Table()->item(row, column)->text(); }

 private slots:
  void init() {
    StartWindow([](Settings& s) { s.LapSoundMode = "0"; });
  }
  void cleanup() { StopWindow(); }

  void summaryFollowsTheTableLive() {
    SummaryItem()->trigger();
    QVERIFY(Summary()->isVisible());
    LapFor("Ann", 0);
    LapFor("Ann", 62000);
    LapFor("Bob", 123000);
    QTRY_COMPARE(Summary()->Table()->rowCount(), 2);  // at the next display tick
    QCOMPARE(Cell(0, 0), QStringLiteral("Bob"));      // 61.000 before Ann's 62.000
    QCOMPARE(Cell(0, 2), QStringLiteral("00:01:01.000"));
    QCOMPARE(Cell(1, 5), QStringLiteral("00:00:01.000"));

    // An edit of the driver moves the lap to another driver.
    Session().FocusRow(2);
    auto* box = main->findChildren<QComboBox*>().at(0);
    box->setEditText(QString());  // stored into the focused lap
    QCOMPARE(Cell(0, 0), QStringLiteral("(no driver)"));

    // A deleted lap leaves the figures.
    Session().FocusRow(1);
    Session().DeleteLines();
    QCOMPARE(Summary()->Table()->rowCount(), 1);
    QCOMPARE(Cell(0, 1), QStringLiteral("1"));
  }

  // Opened from the menu, the summary comes to the front with the keys; Ctrl+C copies all of it
  // whenever its window is active, wherever its focus is.
  void summaryCopiesWheneverItsWindowIsActive_data() {
    QTest::addColumn<QString>("focus");
    QTest::newRow("just opened from the View menu") << "opened";
    QTest::newRow("nothing focused") << "none";
    QTest::newRow("the table, no cell current") << "table";
    QTest::newRow("a cell clicked") << "cell";
  }
  void summaryCopiesWheneverItsWindowIsActive() {
    QFETCH(QString, focus);
    LapFor("Ann", 0);
    LapFor("Ann", 62000);
    SummaryItem()->trigger();
    DriverSummary* summary = Summary();
    QTRY_COMPARE(summary->Table()->rowCount(), 1);
    if (focus != QLatin1String("opened")) summary->activateWindow();
    QTRY_COMPARE(QApplication::activeWindow(), summary);
    QTableWidget* table = summary->Table();
    if (focus == QLatin1String("none") && summary->focusWidget())
      summary->focusWidget()->clearFocus();
    if (focus == QLatin1String("table")) {
      table->setCurrentIndex(QModelIndex());
      table->setFocus();
    }
    if (focus == QLatin1String("cell"))
      QTest::mouseClick(table->viewport(), Qt::LeftButton, {},
                        table->visualRect(table->model()->index(0, 1)).center());
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : summary;
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    QCOMPARE(QGuiApplication::clipboard()->text(), summary->RowsText());
  }

  void lapTimesAreSpokenOnlyWhenAskedFor() {
    LapFor("Ann", 0);
    LapFor("Ann", 83400);
    QVERIFY(speaker.said.isEmpty());        // off by default
    QTRY_VERIFY(SpeakItem()->isEnabled());  // once the engine has been found
    SpeakItem()->trigger();
    LapFor("", 128900);
    LapFor("Bob", 212300);
    QCOMPARE(speaker.said, (QStringList{QStringLiteral("forty-five point five"),
                                        QStringLiteral("Bob, one twenty-three point four")}));
  }

  void withoutAnEngineTheItemIsThereButDisabled() {
    StopWindow();
    speaker.available = false;
    speaker.why = QStringLiteral("No speech engine is installed.");
    StartWindow();
    QTRY_COMPARE(SpeakItem()->toolTip(), speaker.why);
    QVERIFY(!SpeakItem()->isEnabled());
    speaker.available = true;
  }

  void exportWritesTheFinishedLapsOrSaysWhy() {
    LapFor("Al \"Flash\" Diaz", 0);
    LapFor("Al \"Flash\" Diaz", 83456);
    Session().ExportCsv(dir->File("laps.csv"));
    const std::string csv = dir->Read("laps.csv");
    QVERIFY(csv.rfind("lap,time of day,split time,lap time,lap seconds,driver,comment\r\n", 0) ==
            0);
    QVERIFY(csv.find(",00:01:23.456,83.456,\"Al \"\"Flash\"\" Diaz\",\r\n") != std::string::npos);
    QVERIFY(messages.shown.empty());
    Session().ExportCsv(dir->File("missing/laps.csv"));
    QCOMPARE(messages.shown.size(), std::size_t{1});
  }

  // The choices live in "corvalen.ini" and come back at the next start; "lap.cfg" is untouched.
  void choicesAreRememberedApartFromLapCfg() {
    const std::string lapCfg = dir->Read("lap.cfg");
    SummaryItem()->trigger();
    QTRY_VERIFY(SpeakItem()->isEnabled());
    SpeakItem()->trigger();
    QVERIFY(dir->Exists("corvalen.ini"));
    QCOMPARE(dir->Read("lap.cfg"), lapCfg);
    main.reset();  // the folder stays
    main.Start(AppServices{&messages, &sound, dir->Path(), nullptr, &speaker});
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QVERIFY(SummaryItem()->isChecked());
    QVERIFY(Summary()->isVisible());
    QTRY_VERIFY(SpeakItem()->isChecked());

    dir->Write("corvalen.ini", "\x01\x02 not an ini [[[");
    main.reset();
    main.Start(AppServices{&messages, &sound, dir->Path(), nullptr, &speaker});
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    QVERIFY(!SpeakItem()->isChecked());  // a broken file: the defaults, silently
    QVERIFY(messages.shown.empty());
  }
};

QTEST_MAIN(BeyondTheStopwatchTest)
#include "BeyondTheStopwatchTest.moc"
