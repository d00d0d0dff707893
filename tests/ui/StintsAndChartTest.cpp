// The windows an endurance team reads at a glance: the stint table, the lap chart and the results
// sheet, following the run as the racer drives it.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QLabel>
#include <QProcess>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

#include "core/LapChartPoints.h"
#include "ui/LapChartView.h"
#include "ui/LapChartWindow.h"
#include "ui/NoticeBar.h"
#include "ui/ResultsSheet.h"
#include "ui/ResultsSheetCommand.h"
#include "ui/StintsWindow.h"
#include "tests/support/WindowFixture.h"

using namespace corvalen;

class StintsAndChartTest : public QObject, test::WindowFixture {
  Q_OBJECT

  // Ann drives laps 1-2, Bob 3-4 (his first lap is the pit lap), Ann again 5.
  void DriveThreeStints() {
    LapFor("Ann", 0);
    LapFor("Ann", 62000);     // lap 1: 62.000
    LapFor("Ann", 123000);    // lap 2: 61.000
    LapFor("Bob", 213000);    // lap 3: 90.000, the pit lap
    LapFor("Bob", 273500);    // lap 4: 60.500
    LapFor("Ann", 336000);    // lap 5: 62.500, the pit lap again
  }
  StintsWindow* Stints() { return main->findChild<StintsWindow*>(); }
  LapChartWindow* Chart() { return main->findChild<LapChartWindow*>(); }
  QAction* Item(const char* name) { return main->findChild<QAction*>(QLatin1String(name)); }
  void Restart() {
    main.reset();  // the folder stays
    main.Start(AppServices{&messages, &sound, dir->Path(), nullptr, &speaker, &clock});
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
  }
  static QString Cells(const QTableWidget* table, int row) {
    QStringList cells;
    for (int c = 0; c < table->columnCount(); ++c) cells << table->item(row, c)->text();
    return cells.join(QLatin1Char('|'));
  }

 private slots:
  void init() {
    StartWindow([](Settings& s) { s.LapSoundMode = "0"; });
  }
  void cleanup() { StopWindow(); }

  void stintTableFollowsTheRunLive() {
    Item("stints")->trigger();
    QVERIFY(Stints()->isVisible());
    DriveThreeStints();
    QTableWidget* stints = Stints()->StintTable();
    QTableWidget* totals = Stints()->TotalsTable();
    QCOMPARE(stints->rowCount(), 3);
    QCOMPARE(Cells(stints, 0), QStringLiteral("Ann|1|2|2|00:02:03.000|00:01:01.000|00:01:01.500|||"));
    QCOMPARE(Cells(stints, 1).section(QLatin1Char('|'), 0, 4),
             QStringLiteral("Bob|3|4|2|00:02:30.500"));
    QCOMPARE(Cells(stints, 1).section(QLatin1Char('|'), 7, 8), QStringLiteral("3|00:01:30.000"));
    QCOMPARE(totals->rowCount(), 2);
    QCOMPARE(Cells(totals, 0).section(QLatin1Char('|'), 0, 3),
             QStringLiteral("Ann|2|3|00:03:05.500"));
    // Each driver in the colour the chart gives them.
    QCOMPARE(stints->item(1, 0)->data(Qt::DecorationRole).value<QColor>(),
             QColor::fromRgb(DriverColour(1)));
    QCOMPARE(totals->item(0, 0)->data(Qt::DecorationRole).value<QColor>(),
             QColor::fromRgb(DriverColour(0)));

    // A driver edited up the table re-forms the stints at once: Bob's pit lap becomes Ann's.
    Session().FocusRow(3);
    main->findChildren<QComboBox*>().at(0)->setEditText(QStringLiteral("Ann"));
    QCOMPARE(stints->rowCount(), 3);
    QCOMPARE(Cells(stints, 0).section(QLatin1Char('|'), 0, 3), QStringLiteral("Ann|1|3|3"));
    // A deleted lap leaves them: with Bob's only lap gone, Ann drove all four.
    Session().FocusRow(4);
    Session().DeleteLines();
    QCOMPARE(stints->rowCount(), 1);
    QCOMPARE(Cells(stints, 0).section(QLatin1Char('|'), 0, 3), QStringLiteral("Ann|1|4|4"));
    QCOMPARE(totals->rowCount(), 1);
  }

  // The rules mark a stint over the maximum, and a driver under the minimum once the run has
  // ended (during a race every driver starts under it), in words the copy keeps and in a tint.
  void rulesMarkTheStintsAndDrivers() {
    DriveThreeStints();
    Item("stints")->trigger();
    Stints()->SetRules(StintRules{.maxStintMs = 150000, .minDriveMs = 160000});
    QTableWidget* stints = Stints()->StintTable();
    QTableWidget* totals = Stints()->TotalsTable();
    QCOMPARE(stints->item(0, 9)->text(), QString());                       // 2:03
    QCOMPARE(stints->item(1, 9)->text(), QStringLiteral("over maximum"));  // 2:30.5
    QVERIFY(stints->item(1, 4)->background() != stints->item(0, 4)->background());
    QCOMPARE(totals->item(1, 6)->text(), QString());  // still running
    Session().Stop();
    QCOMPARE(totals->item(0, 6)->text(), QString());                        // Ann 3:05.5
    QCOMPARE(totals->item(1, 6)->text(), QStringLiteral("under minimum"));  // Bob 2:30.5
    Stints()->SetRules(StintRules{});
    QCOMPARE(stints->item(1, 9)->text(), QString());
  }

  void ctrlCCopiesBothTablesAsTabSeparatedRows() {
    DriveThreeStints();
    Item("stints")->trigger();
    QTRY_COMPARE(QApplication::activeWindow(), Stints());
    // Wherever the keys are in the window: here a cell clicked in the totals.
    QTableWidget* totals = Stints()->TotalsTable();
    QTest::mouseClick(totals->viewport(), Qt::LeftButton, {},
                      totals->visualRect(totals->model()->index(0, 1)).center());
    QGuiApplication::clipboard()->clear();
    QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : Stints();
    QTest::keyClick(target, Qt::Key_C, Qt::ControlModifier);
    const QStringList lines = QGuiApplication::clipboard()->text().split(QStringLiteral("\r\n"));
    QCOMPARE(lines.at(0), QStringLiteral("Driver\tFrom\tTo\tLaps\tDrive time\tBest\tAverage\tPit lap\t"
                                         "Pit time\tRules"));
    QCOMPARE(lines.at(1), QStringLiteral("Ann\t1\t2\t2\t00:02:03.000\t00:01:01.000\t00:01:01.500\t\t\t"));
    QCOMPARE(lines.at(4), QString());  // between the tables
    QCOMPARE(lines.at(5), QStringLiteral("Driver\tStints\tLaps\tDrive time\tBest\tAverage\tRules"));
    QCOMPARE(lines.size(), 9);  // ends with CR LF
    QCOMPARE(lines.last(), QString());
  }

  // Both windows come back at the next start where the racer left them; closed, they stay closed.
  void windowsAreKeptOpenAndPlacedAcrossStarts() {
    Item("stints")->trigger();
    Item("lapChart")->trigger();
    const QRect stintsPlace(60, 70, 640, 300), chartPlace(90, 120, 600, 380);
    Stints()->setGeometry(stintsPlace);
    Chart()->setGeometry(chartPlace);
    // Hidden and shown again by the racer: the place is written at the hiding.
    Item("stints")->trigger();
    Item("stints")->trigger();
    Item("lapChart")->trigger();
    Item("lapChart")->trigger();
    Restart();
    QVERIFY(Item("stints")->isChecked());
    QVERIFY(Item("lapChart")->isChecked());
    QVERIFY(Stints()->isVisible());
    QVERIFY(Chart()->isVisible());
    QCOMPARE(Stints()->geometry(), stintsPlace);
    QCOMPARE(Chart()->geometry(), chartPlace);

    Chart()->close();  // the window's own close button
    QVERIFY(!Item("lapChart")->isChecked());
    Restart();
    QVERIFY(Stints()->isVisible());
    QVERIFY(!Item("lapChart")->isChecked());
    QVERIFY(!Chart() || !Chart()->isVisible());
  }

  // The chart holds a point per counted lap in its driver's colour, names a lap under the pointer
  // and selects its row in the list on a click.
  void chartFollowsTheRunNamesAndSelectsLaps() {
    Item("lapChart")->trigger();
    DriveThreeStints();
    auto* chart = qobject_cast<LapChartView*>(Chart()->Chart()->Widget());
    QVERIFY(chart);
    QCOMPARE(chart->Shown().points.size(), std::size_t{5});
    QCOMPARE(chart->Shown().bands.size(), std::size_t{3});
    LapFor("Bob", 397000);  // lap 6: 61.000, live
    QCOMPARE(chart->Shown().points.size(), std::size_t{6});

    for (int i = 0; i < 6; ++i) {
      const QPoint at = chart->PlaceOf(i);
      QVERIFY2(chart->viewport()->rect().contains(at), qPrintable(QString::number(i)));
      QCOMPARE(chart->PointNear(at + QPoint(2, -2)), i);
    }
    QCOMPARE(chart->PointText(3), QStringLiteral("Lap 4  Bob  00:01:00.500  (best of the run)"));
    QCOMPARE(chart->PointText(0), QStringLiteral("Lap 1  Ann  00:01:02.000"));
    QCOMPARE(chart->PointNear(QPoint(2, 2)), -1);  // the corner, away from every lap

    QTest::mouseClick(chart->viewport(), Qt::LeftButton, {}, chart->PlaceOf(1));
    QCOMPARE(Watch().Table().Focus(), 2);
    QVERIFY(Watch().Table().IsSelected(2));
    QVERIFY(!Watch().Table().IsSelected(6));
    QCOMPARE(Watch().Fields().lapTime, Watch().Table().Row(2).lapTime);
  }

  void chartSavesAsPngOrSaysWhy() {
    DriveThreeStints();
    Item("lapChart")->trigger();
    QSignalSpy saved(Chart(), &LapChartWindow::Saved);
    Chart()->SavePng(dir->File("chart.png"));
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).at(0).toBool(), true);
    const QImage picture(QString::fromStdString(dir->File("chart.png")));
    QCOMPARE(picture.size(), Chart()->Chart()->Widget()->size());
    QVERIFY(messages.shown.empty());

    Chart()->SavePng(dir->File("missing/chart.png"));
    QTRY_COMPARE(saved.size(), 2);
    QCOMPARE(saved.at(1).at(0).toBool(), false);
    QCOMPARE(messages.shown.size(), std::size_t{1});
  }

  // Without a chart to be had (its module missing) the window says why, follows the run without
  // one and has nothing to save.
  void chartWindowWithoutAChartSaysWhy() {
    LapChartWindow window(Session(), Item("lapChart"), messages, nullptr, main.get());
    window.ShowByRacer(true);
    DriveThreeStints();
    QVERIFY(!window.Chart());
    auto* why = window.findChild<QLabel*>(QStringLiteral("lapChartMissing"));
    QVERIFY(why && why->isVisible());
    QCOMPARE(why->text(), QStringLiteral("The lap chart is not available."));
    QVERIFY(!window.findChild<QAction*>(QStringLiteral("savePng"))->isEnabled());
    QSignalSpy saved(&window, &LapChartWindow::Saved);
    window.SavePng(dir->File("chart.png"));
    QCOMPARE(saved.size(), 1);
    QCOMPARE(saved.at(0).at(0).toBool(), false);
  }

  // The sheet holds the figures as text a reader can find (and copy) in the PDF, in the window's
  // faces: a Japanese name too.
  void resultsSheetHoldsTheFigures() {
    LapFor("Ann", 0);
    LapFor("Ann", 62000);
    LapFor("山田", 123000);
    LapFor("山田", 183250);
    auto* command = main->findChild<ResultsSheetCommand*>();
    QSignalSpy written(command, &ResultsSheetCommand::Written);
    const std::string path = dir->File("sheet.pdf");
    command->WriteTo(path);
    QTRY_COMPARE(written.size(), 1);
    QCOMPARE(written.at(0).at(0).toBool(), true);
    QVERIFY(main->findChild<NoticeBar*>()->findChildren<QWidget*>().size() > 0);

    QProcess text;
    text.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QString::fromStdString(path),
                                             QStringLiteral("-")});
    QVERIFY(text.waitForFinished(20000));
    const QString pdf = QString::fromUtf8(text.readAllStandardOutput());
    for (const char* expected : {"Results", "Driver summary", "Stints", "Drivers' totals",
                                 "Lap chart", "Laps", "Ann", "山田", "00:01:02.000",
                                 "00:01:00.250", "00:01:01.000", "00:02:01.250"})
      QVERIFY2(pdf.contains(QString::fromUtf8(expected)), expected);

    command->WriteTo(dir->File("missing/sheet.pdf"));
    QTRY_COMPARE(written.size(), 2);
    QCOMPARE(written.at(1).at(0).toBool(), false);
    QCOMPARE(messages.shown.size(), std::size_t{1});
  }

  // The "Stints" page shows the rules "corvalen.ini" keeps and writes back only what was changed:
  // a maximum of 45.25 minutes is not cut to the field's one decimal by an OK.
  void stintsPageEditsTheRulesKeptInTheIni() {
    StopWindow();
    StartWindow([](Settings& s) { s.LapSoundMode = "0"; }, kNowherePorts, nullptr,
                {{"corvalen.ini", "[Stints]\nMaxStintMinutes=45.25\nMinDriveMinutes=0\n"}});
    DriveThreeStints();
    Session().Stop();
    Item("stints")->trigger();
    QCOMPARE(Stints()->TotalsTable()->item(1, 6)->text(), QString());
    QTimer::singleShot(0, this, [this] {
      QTRY_VERIFY(Properties() && Properties()->isVisible());
      QCOMPARE(Properties()->maxStint->text(), QStringLiteral("45.3 min"));
      QCOMPARE(Properties()->minDrive->text(), QStringLiteral("Off"));
      Properties()->minDrive->setValue(2.6);
      Properties()->okButton->click();
    });
    Trigger(QStringLiteral("Propaties(&P)"));
    const std::string ini = dir->Read("corvalen.ini");
    QVERIFY2(ini.find("MaxStintMinutes=45.25") != std::string::npos, ini.c_str());
    QVERIFY2(ini.find("MinDriveMinutes=2.6") != std::string::npos, ini.c_str());
    // The window marks by the new rule at once: Bob drove 2:30.5.
    QCOMPARE(Stints()->TotalsTable()->item(1, 6)->text(), QStringLiteral("under minimum"));
    QCOMPARE(Stints()->TotalsTable()->item(0, 6)->text(), QString());
  }

  void sheetIsLetterWhereTheLocaleMeasuresInInches_data() {
    QTest::addColumn<QString>("locale");
    QTest::addColumn<int>("page");
    QTest::newRow("United States") << "en_US" << int(QPageSize::Letter);
    QTest::newRow("United Kingdom") << "en_GB" << int(QPageSize::A4);
    QTest::newRow("Japan") << "ja_JP" << int(QPageSize::A4);
    QTest::newRow("Germany") << "de_DE" << int(QPageSize::A4);
  }
  void sheetIsLetterWhereTheLocaleMeasuresInInches() {
    QFETCH(QString, locale);
    QFETCH(int, page);
    QCOMPARE(int(ResultsSheet::PageSizeFor(QLocale(locale)).id()), page);
  }
};

QTEST_MAIN(StintsAndChartTest)
#include "StintsAndChartTest.moc"
