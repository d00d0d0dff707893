// The main window under Qt Test: LAP button and key semantics, captions, the reset question while
// the display tick runs, and the layout rule.
#include <QClipboard>
#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QStatusBar>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <filesystem>

#include "ui/MainWindow.h"
#include "ui/ResetQuestion.h"
#include "ui/ElidedLabel.h"
#include "text/LocalText.h"
#include "core/TickCount.h"
#include "core/LapStats.h"
#include "core/TimeText.h"
#include "ui/LapListView.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/TempDir.h"
#include "tests/support/WindowFixture.h"

using namespace corvalen;

class MainWindowTest : public QObject, test::WindowFixture {
  Q_OBJECT

 private:
  QLabel* Find(const char* hint) {
    for (auto* label : main->findChildren<QLabel*>())
      if (label->toolTip() == QLatin1String(hint)) return label;
    return nullptr;
  }
  // Runs the event loop until the reset question is open, then answers it with a button.
  void AnswerResetLater(const char* buttonText, int afterMs) {
    QTimer::singleShot(afterMs, this, [this, buttonText] {
      for (auto* b : Question()->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8(buttonText)) b->click();
    });
  }

 private slots:
  void init() { StartWindow(); }
  void cleanup() { StopWindow(); }

  void startUpShowsTheBaseRowAndNoMessage() {
    QVERIFY(messages.shown.empty());
    QCOMPARE(Rows(), 1);
    QCOMPARE(Watch().Table().Row(0).time, std::string("Ready"));
    QCOMPARE(LapButton()->text(), QStringLiteral("START"));
    QVERIFY(Session().Ticking());
  }

  void anyMouseButtonTakesTheLapAtThePress() {
    QPushButton* lap = LapButton();
    QTest::mousePress(lap, Qt::RightButton);
    QCOMPARE(Rows(), 2);
    QTest::mouseRelease(lap, Qt::RightButton);
    QTest::mouseClick(lap, Qt::LeftButton);
    QCOMPARE(Rows(), 3);  // the click at the release is not a second lap
  }

  void enterAfterAMouseLapWaitsForAKeyReleaseOnLap() {
    QPushButton* lap = LapButton();
    QTest::mouseClick(lap, Qt::LeftButton);
    QCOMPARE(Rows(), 2);
    lap->setFocus();
    QTest::keyPress(lap, Qt::Key_Return);
    QCOMPARE(Rows(), 2);  // Enter right after a mouse lap is ignored
    QTest::keyRelease(lap, Qt::Key_Return);
    QTest::keyClick(lap, Qt::Key_Return);
    QCOMPARE(Rows(), 3);
  }

  // A held key is one press: the automatic repeats of Enter, and their releases, take no lap;
  // Space on LAP takes its one lap at the real release.
  void aHeldKeyTakesOneLap_data() {
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("flagged");  // whether Qt found each repeat's press queued in time
    QTest::newRow("Enter") << int(Qt::Key_Return) << true;
    QTest::newRow("Enter, repeats not flagged") << int(Qt::Key_Return) << false;
    QTest::newRow("keypad Enter") << int(Qt::Key_Enter) << true;
    QTest::newRow("Space") << int(Qt::Key_Space) << true;
  }
  void aHeldKeyTakesOneLap() {
    QFETCH(int, key);
    QPushButton* lap = LapButton();
    lap->setFocus();
    QFETCH(bool, flagged);
    quint64 now = 1000;
    const auto send = [&](QEvent::Type type, bool repeat) {
      const QString text = key == Qt::Key_Space ? QStringLiteral(" ") : QString();
      QKeyEvent event(type, key, Qt::NoModifier, text, repeat && flagged);
      event.setTimestamp(now);
      QApplication::sendEvent(lap, &event);
    };
    send(QEvent::KeyPress, false);
    // As a system repeats a key held for a second: a release and a press with one time stamp,
    // every 40 ms.
    for (int repeat = 0; repeat < 20; ++repeat) {
      now += 40;
      send(QEvent::KeyRelease, true);
      send(QEvent::KeyPress, true);
    }
    now += 30;
    send(QEvent::KeyRelease, false);
    QCOMPARE(Rows(), 2);
    now += 200;
    send(QEvent::KeyPress, false);  // the next press is a lap again
    now += 80;
    send(QEvent::KeyRelease, false);
    QCOMPARE(Rows(), 3);
  }

  void enterInTheDriverFieldNeedsEscAfterAMouseLap() {
    QTest::mouseClick(LapButton(), Qt::LeftButton);
    QCOMPARE(Rows(), 2);
    auto* driver = main->findChildren<QComboBox*>().first();
    driver->lineEdit()->setFocus();
    QTest::keyClick(driver->lineEdit(), Qt::Key_Return);
    QCOMPARE(Rows(), 2);
    // Esc moves the focus to LAP, so its release arrives there.
    QTest::keyPress(driver->lineEdit(), Qt::Key_Escape);
    QCOMPARE(QApplication::focusWidget(), LapButton());
    QTest::keyRelease(LapButton(), Qt::Key_Escape);
    QTest::keyClick(LapButton(), Qt::Key_Return);
    QCOMPARE(Rows(), 3);
  }

  void spaceOnLapTakesOneLapAtTheRelease() {
    QPushButton* lap = LapButton();
    lap->setFocus();
    QTest::keyPress(lap, Qt::Key_Space);
    QCOMPARE(Rows(), 1);
    QTest::keyRelease(lap, Qt::Key_Space);
    QCOMPARE(Rows(), 2);
  }

  // Each tool bar button's hint names what it does.
  void toolBarHints() {
    QStringList hints;
    for (auto* bar : main->findChildren<QToolBar*>())
      for (auto* action : bar->actions())
        if (!action->isSeparator()) hints << action->toolTip();
    QCOMPARE(hints, QStringList({QStringLiteral("New"), QStringLiteral("Save"),
                                 QStringLiteral("Copy Data"), QStringLiteral("Insert Line"),
                                 QStringLiteral("Delete Line"), QStringLiteral("Start"),
                                 QStringLiteral("Stop"), QStringLiteral("Clear"),
                                 QStringLiteral("About")}));
  }

  void captionsFollowTheState() {
    auto startItem = [this] {
      QMenu* execute = nullptr;
      for (auto* m : main->menuBar()->actions())
        if (m->text() == QStringLiteral("Execute(&X)")) execute = m->menu();
      for (auto* a : execute->actions())
        if (a->text().contains(QStringLiteral("(&L)"))) return a->text();
      return QString();
    };
    QCOMPARE(startItem(), QStringLiteral("Start(&L)"));
    Session().Start();
    QCOMPARE(LapButton()->text(), QStringLiteral("LAP"));
    QCOMPARE(startItem(), QStringLiteral("Lap(&L)"));
    Session().Stop();
    QCOMPARE(LapButton()->text(), QStringLiteral("START"));
    QCOMPARE(startItem(), QStringLiteral("Start(&L)"));
    QCOMPARE(Watch().Table().Row(Rows() - 1).time, std::string("End"));
  }

  void clearAnsweredNoWhileTheTickKeepsCounting() {
    Session().Start();
    QLabel* total = Find("Total time");
    QVERIFY(total);
    clock.tick += 1500;
    QString shownUnderTheQuestion;
    QTimer::singleShot(250, this, [&] {
      shownUnderTheQuestion = total->text();
      for (auto* b : Question()->findChildren<QPushButton*>())
        if (b->text() == QString::fromUtf8("いいえ(&N)")) b->click();
    });
    Session().Clear();
    // The display tick ran while the question was open.
    QCOMPARE(shownUnderTheQuestion, QStringLiteral("00:00:01.500"));
    QCOMPARE(Watch().State(), RunState::Running);
    QCOMPARE(Rows(), 2);
  }

  void clearAnsweredYesEmptiesTheRun() {
    Session().Start();
    Session().Start();
    AnswerResetLater("はい(&Y)", 250);
    Session().Clear();
    QCOMPARE(Watch().State(), RunState::Ready);
    QCOMPARE(Rows(), 1);
    Session().DisplayTick();
    QCOMPARE(Find("Total time")->text(), QStringLiteral("00:00:00.000"));
    QTRY_COMPARE(main->focusWidget(), LapButton());
  }

  void ctrlAndEscKeys() {
    Session().Start();
    Session().Start();
    Session().Start();
    QWidget* list = List();
    list->setFocus();
    QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_A, Qt::ControlModifier);
    for (int i = 0; i < Rows(); ++i) QVERIFY(Watch().Table().IsSelected(i));
    QTest::keyRelease(list, Qt::Key_Control);
    Session().DeselectAll();
    QTest::keyClick(list, Qt::Key_A);  // A without Ctrl held selects nothing
    QVERIFY(!Watch().Table().IsSelected(0));
    // Ctrl pressed here and released while another window had the keys: the window never sees
    // the release, and A alone still selects nothing.
    QTest::keyPress(list, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(list, Qt::Key_A);
    QVERIFY(!Watch().Table().IsSelected(0));

    QTest::keyClick(list, Qt::Key_Escape);
    QVERIFY(Watch().Table().IsSelected(Rows() - 1));
    QVERIFY(!Watch().Table().IsSelected(0));
    QCOMPARE(Watch().Table().Focus(), Rows() - 1);
    QCOMPARE(QApplication::focusWidget(), LapButton());
  }

  // In a text field Ctrl+A, C, V and X work on the field's text, and the rows stay as they were;
  // elsewhere Ctrl+A selects every row and Ctrl+C copies the selected ones.
  void ctrlKeysBelongToTheTextFieldWithTheFocus_data() {
    QTest::addColumn<QString>("target");
    QTest::addColumn<int>("key");
    QTest::addColumn<bool>("allRowsSelected");
    QTest::addColumn<QString>("clipboard");
    QTest::addColumn<QString>("driverOfRow1");
    QTest::addColumn<QString>("commentOfRow1");
    const QString before = QStringLiteral("before");
    const QString row1 = QStringLiteral("  1\t");  // the start of row 1's copied line
    QTest::newRow("Ctrl+A in Driver") << "driver" << int(Qt::Key_A) << false << before << "Lee"
                                      << "";
    QTest::newRow("Ctrl+C in Driver") << "driver" << int(Qt::Key_C) << false << "Lee"
                                      << "Lee"
                                      << "";
    QTest::newRow("Ctrl+X in Driver") << "driver" << int(Qt::Key_X) << false << "Lee"
                                      << ""
                                      << "";
    QTest::newRow("Ctrl+V in Comment") << "comment" << int(Qt::Key_V) << false << before << "Lee"
                                       << "before";
    QTest::newRow("Ctrl+A in Comment") << "comment" << int(Qt::Key_A) << false << before << "Lee"
                                       << "";
    QTest::newRow("Ctrl+A on the list") << "list" << int(Qt::Key_A) << true << before << "Lee"
                                        << "";
    QTest::newRow("Ctrl+C on the list") << "list" << int(Qt::Key_C) << false << row1 << "Lee"
                                        << "";
    QTest::newRow("Ctrl+C on LAP") << "lap" << int(Qt::Key_C) << false << row1 << "Lee"
                                   << "";
  }
  void ctrlKeysBelongToTheTextFieldWithTheFocus() {
    QFETCH(QString, target);
    QFETCH(int, key);
    QFETCH(bool, allRowsSelected);
    QFETCH(QString, clipboard);
    QFETCH(QString, driverOfRow1);
    QFETCH(QString, commentOfRow1);
    Session().Start();
    Session().Start();
    Session().Start();
    Session().FocusRow(1);
    auto boxes = main->findChildren<QComboBox*>();
    QComboBox* driver = boxes.at(0);
    driver->setFocus();
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Lee"));
    QCOMPARE(Watch().Table().Row(1).driver, std::string("Lee"));
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));

    QWidget* widget = target == QLatin1String("driver")    ? static_cast<QWidget*>(driver)
                      : target == QLatin1String("comment") ? static_cast<QWidget*>(boxes.at(1))
                      : target == QLatin1String("list")    ? static_cast<QWidget*>(List())
                                                           : static_cast<QWidget*>(LapButton());
    widget->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), widget);
    if (auto* box = qobject_cast<QComboBox*>(widget)) box->lineEdit()->selectAll();
    QTest::keyPress(widget, Qt::Key_Control, Qt::ControlModifier);
    QTest::keyClick(widget, Qt::Key(key), Qt::ControlModifier);
    QTest::keyRelease(widget, Qt::Key_Control);

    bool all = true;
    for (int i = 0; i < Rows(); ++i) all = all && Watch().Table().IsSelected(i);
    QCOMPARE(all, allRowsSelected);
    QVERIFY2(QGuiApplication::clipboard()->text().startsWith(clipboard),
             qPrintable(QGuiApplication::clipboard()->text()));
    QCOMPARE(QString::fromStdString(Watch().Table().Row(1).driver), driverOfRow1);
    QCOMPARE(QString::fromStdString(Watch().Table().Row(1).comment), commentOfRow1);
    if (key == Qt::Key_A && qobject_cast<QComboBox*>(widget)) {
      auto* edit = qobject_cast<QComboBox*>(widget)->lineEdit();
      QCOMPARE(edit->selectedText(), edit->text());
    }
  }

  void wideningTheWindowWidensTheStretchingControls() {
    QHeaderView* header = Header();
    QWidget* list = List();
    auto* group = main->findChild<QGroupBox*>();
    auto* driver = main->findChildren<QComboBox*>().first();
    QPushButton* lap = LapButton();
    const int listWidth = list->width(), comment = header->sectionSize(5);
    const int groupWidth = group->width(), driverWidth = driver->width(), lapWidth = lap->width();
    QCOMPARE(listWidth, main->centralWidget()->width() + 8 - 30);
    int firstFive = 0;
    const int designed[] = {40, 60, 90, 90, 70};
    for (int i = 0; i < 5; ++i) {
      QVERIFY(header->sectionSize(i) >= designed[i]);
      firstFive += header->sectionSize(i);
    }
    // The comment runs to the rows' right edge; the header to the list's.
    QCOMPARE(comment, List()->viewport()->width() - firstFive);
    QCOMPARE(header->sectionViewportPosition(6) + header->sectionSize(6), header->width());

    const int n = 37;
    main->resize(main->width() + n, main->height());
    QTRY_COMPARE(list->width(), listWidth + n);
    QCOMPARE(header->width(), listWidth + n);
    QCOMPARE(header->sectionSize(5), comment + n);
    QCOMPARE(group->width(), groupWidth + n);
    QCOMPARE(driver->width(), driverWidth + n);
    QCOMPARE(lap->width(), lapWidth + n);
  }

  void aLowWindowKeepsAFiftyPixelList() {
    main->resize(main->width(), 300);
    QTRY_VERIFY(List()->height() <= 50);
    QVERIFY(List()->height() > 50 - List()->RowHeight());
    auto* group = main->findChild<QGroupBox*>();
    QCOMPARE(group->y(), List()->y() + List()->height() + 1);
  }

  // The comment takes the rest of the rows' width, its designed 120 or more while the driver can
  // give way: a wider Time column (a locale's "10:55:10 μ.μ.") or a dragged one narrows the
  // driver, which cuts its names with an ellipsis. With too little room for both, the two share
  // it in the ratio of their widths, so that neither is cut to nothing.
  void headerResizeKeepsCommentAtTheRemainder() {
    QHeaderView* header = Header();
    const auto firstFive = [header] {
      int sum = 0;
      for (int i = 0; i < 5; ++i) sum += header->sectionSize(i);
      return sum;
    };
    const int rows = List()->viewport()->width();
    QVERIFY(rows - firstFive() > 135);
    const int comment = header->sectionSize(5);
    header->resizeSection(4, header->sectionSize(4) + 15);
    QCOMPARE(header->sectionSize(5), comment - 15);
    header->resizeSection(5, 500);
    QCOMPARE(header->sectionSize(5), comment - 15);  // the Comment section cannot be dragged
    header->resizeSection(0, 10);
    QCOMPARE(header->sectionSize(0), 30);
    const int driver = header->sectionSize(4);
    const int room = rows - firstFive() + driver;  // for the driver and the comment
    // Only 150 pixels for the two: each keeps its part, as their widths stand to each other.
    header->resizeSection(1, header->sectionSize(1) + room - 150);
    QCOMPARE(header->sectionSize(4), 150 * driver / (driver + 120));
    QCOMPARE(header->sectionSize(5), 150 - header->sectionSize(4));
    QCOMPARE(firstFive() + header->sectionSize(5), rows);
    header->resizeSection(1, 2000);
    QCOMPARE(header->sectionSize(4), 30);
    QCOMPARE(header->sectionSize(5), 0);  // nothing left, and nothing beyond the rows' edge
  }

  // Every text in view fits its column with room to spare before the next one, and its glyphs fit
  // the row: drivers in Hangul and Greek, bold best laps, a column dragged too narrow.
  void columnsAndRowsFitTheirTexts() {
    auto* driver = main->findChildren<QComboBox*>().at(0);
    QHeaderView* header = Header();
    const QString longName = QStringLiteral(u"Αλέξανδρος Παπαδόπουλος-Νικολαΐδης");
    const auto fits = [&](bool driverFits) {
      Session().DisplayTick();
      const QFont font = List()->font();
      QFont bold = font;
      bold.setBold(true);
      const BestLaps best = FindBestLaps(Watch().Table());
      const int first = List()->RowAt(0);
      int last = List()->RowAt(List()->viewport()->height() - 1);
      if (last < 0) last = Rows() - 1;
      QVERIFY(first >= 0);
      for (int row = first; row <= last; ++row) {
        const LapRecord& r = Watch().Table().Row(row);
        const QFontMetricsF metrics(row == best.overall || best.IsDriverBest(row) ? bold : font);
        const std::string* texts[] = {&r.lap, &r.time, &r.split, &r.lapTime, &r.driver, &r.comment};
        for (int c = 0; c < 6; ++c) {
          const QString text = Local(*texts[c]);
          if (text.isEmpty()) continue;
          const QString where = QStringLiteral("row %1 column %2: ").arg(row).arg(c) + text;
          QVERIFY2(metrics.tightBoundingRect(text).height() + 1 <= List()->RowHeight(),
                   qPrintable(where));
          if (c < 4 || (c == 4 && driverFits))
            QVERIFY2(metrics.horizontalAdvance(text) + 3 <= header->sectionSize(c),
                     qPrintable(where));
        }
      }
    };
    const auto lap = [&] {
      clock.tick += 61234;
      Session().Start();
    };
    lap();
    driver->setFocus();
    driver->lineEdit()->insert(QStringLiteral(u"김민준"));
    lap();
    lap();
    fits(true);

    // A column dragged narrower than its text springs back to the text; wider stays wider.
    header->resizeSection(1, 20);
    fits(true);
    header->resizeSection(1, 150);
    QCOMPARE(header->sectionSize(1), 150);
    header->resizeSection(1, 60);

    // A long driver takes no room from the comment's designed width, or from its part of the
    // room when there is not enough for the designed widths of both...
    driver->lineEdit()->insert(longName);
    lap();
    fits(false);
    const int room = header->sectionSize(4) + header->sectionSize(5);
    QCOMPARE(header->sectionSize(5), room >= 70 + 120 ? 120 : room - room * 70 / 190);
    // ...and fits once the window is wide enough.
    main->resize(main->width() + 400, main->height());
    QTRY_VERIFY(header->sectionSize(5) >= 120);
    fits(true);
  }

  // Tab and Shift+Tab leave a pick list whose list is open as they leave a closed one: the list
  // closes, the typed text stays, the focus moves on.
  void tabMovesOnFromAnOpenPickList_data() {
    QTest::addColumn<int>("box");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("focusedBox");  // -1: neither box
    QTest::newRow("Tab from Driver") << 0 << int(Qt::Key_Tab) << 1;
    QTest::newRow("Shift+Tab from Comment") << 1 << int(Qt::Key_Backtab) << 0;
  }
  void tabMovesOnFromAnOpenPickList() {
    QFETCH(int, box);
    QFETCH(int, key);
    QFETCH(int, focusedBox);
    StopWindow();
    StartWindow(nullptr, kNowherePorts, nullptr,
                {{"Drivers.txt", "Ann\r\nBob\r\n"}, {"Comments.txt", "wet\r\ndry\r\n"}});
    auto boxes = main->findChildren<QComboBox*>();
    QComboBox* field = boxes.at(box);
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("x"));
    field->showPopup();
    QTRY_VERIFY(field->view()->isVisible());
    QTest::keyClick(field->view(), Qt::Key(key),
                    key == Qt::Key_Backtab ? Qt::ShiftModifier : Qt::NoModifier);
    QTRY_VERIFY(!field->view()->isVisible());
    QCOMPARE(field->currentText(), QStringLiteral("x"));
    QTRY_COMPARE(QApplication::focusWidget(), boxes.at(focusedBox));
  }

  // The program's picture is drawn whole: nothing of it touches the picture's edges, where the
  // about box would cut it.
  void programIconIsWholeInsideItsPicture() {
    const QImage icon =
        QImage(QStringLiteral(":/icons/corvalen.png")).convertToFormat(QImage::Format_ARGB32);
    QVERIFY(!icon.isNull());
    for (int i = 0; i < icon.width(); ++i) {
      QCOMPARE(qAlpha(icon.pixel(i, icon.height() - 1)), 0);
      QCOMPARE(qAlpha(icon.pixel(0, i)), 0);
      QCOMPARE(qAlpha(icon.pixel(icon.width() - 1, i)), 0);
    }
  }

  void typingInTheDataEditGroupStoresIntoTheFocusedRow() {
    Session().Start();
    Session().Start();
    auto boxes = main->findChildren<QComboBox*>();
    QComboBox* driver = boxes.at(0);
    QComboBox* comment = boxes.at(1);
    Session().FocusRow(1);
    QTest::keyClicks(driver->lineEdit(), QStringLiteral("Lee"));
    QCOMPARE(Watch().Table().Row(1).driver, std::string("Lee"));
    QCOMPARE(Watch().CurrentDriver(), std::string(""));

    Session().MoveToLast();  // Last: the current lap, shown by the program, stores nothing
    QCOMPARE(driver->currentText(), QString());
    QCOMPARE(Watch().Table().Row(1).driver, std::string("Lee"));
    QTest::keyClicks(comment->lineEdit(), QStringLiteral("pit"));
    QCOMPARE(Watch().PendingComment(), std::string("pit"));
  }

  void copyPutsTheSelectedRowsOnTheClipboard() {
    Session().Start();
    QGuiApplication::clipboard()->setText(QStringLiteral("before"));
    Session().DeselectAll();
    Trigger(QStringLiteral("Copy(&C)"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("before"));
    Session().SelectAll();
    Trigger(QStringLiteral("Copy(&C)"));
    const QString text = QGuiApplication::clipboard()->text();
    QVERIFY(text.startsWith(QStringLiteral("  0\t")));
    QVERIFY(text.endsWith(QStringLiteral("\r\n  1\tRunning\t\t\t\t\r\n")));
  }

  void insertAndDeleteFromTheMenus() {
    Session().Start();
    Session().Start();
    Session().Start();
    Session().FocusRow(1);
    Session().InsertLine();
    QCOMPARE(Rows(), 5);
    QCOMPARE(Watch().Table().Row(1).comment, std::string("(added record)"));
    Session().FocusRow(1);
    Session().DeleteLines();
    QCOMPARE(Rows(), 4);
    QCOMPARE(Watch().Table().Row(1).comment, std::string("(calculated Lap)"));
  }

  // Save proposes the run's file name in the save folder and writes where the user says.
  void saveCommandWritesTheChosenFile() {
    Adjust([this](Settings& s) { s.SaveFolder = dir->Path(); });
    Session().Start();
    Session().Start();
    const std::string proposed =
        Session().CurrentSettings().SaveFileName.substr(dir->Path().size());
    const QString target = QString::fromStdString(dir->File("chosen.txt"));
    QString shownName, shownFolder;
    QTimer::singleShot(0, this, [&] {
      QFileDialog* dialog = nullptr;
      QTRY_VERIFY((dialog = main->findChild<QFileDialog*>()) && dialog->isVisible());
      shownFolder = dialog->directory().absolutePath() + QLatin1Char('/');
      shownName = QFileInfo(dialog->selectedFiles().value(0)).fileName();
      dialog->selectFile(target);
      QMetaObject::invokeMethod(dialog, "accept");
    });
    Trigger(QStringLiteral("Save(&S)"));
    QVERIFY(Session().WaitForLapFiles(std::chrono::seconds(5)));
    QCOMPARE(shownFolder.toStdString(), dir->Path());
    QCOMPARE(shownName.toStdString(), proposed);
    QCOMPARE(dir->Read("chosen.txt").substr(0, 3), std::string(" 0,"));
    QCOMPARE(Session().CurrentSettings().SaveFileName.substr(dir->Path().size()), proposed);
  }

  // The pick lists offer their entries but never change what is typed: no completion into the
  // box, no change of case, and a prefix of an entry can be entered.
  void pickListsKeepWhatWasTyped() {
    StopWindow();
    StartWindow(nullptr, kNowherePorts, nullptr, {{"Drivers.txt", "Bob Smith\r\nAnn\r\n"}});
    auto* driver = main->findChildren<QComboBox*>().at(0);
    QCOMPARE(driver->toolTip(), QStringLiteral("Driver name"));
    QCOMPARE(driver->count(), 2);
    const struct { const char* typed; } cases[] = {{"bob"}, {"Bo"}, {"Bob Smith"}, {"ann smith"}};
    for (const auto& c : cases) {
      driver->lineEdit()->setFocus();
      driver->lineEdit()->clear();
      QTest::keyClicks(driver->lineEdit(), QString::fromUtf8(c.typed));
      QCOMPARE(Watch().CurrentDriver(), std::string(c.typed));
      LapButton()->setFocus();  // leaving the field stores what it shows
      QApplication::processEvents();
      QCOMPARE(Watch().CurrentDriver(), std::string(c.typed));
      QCOMPARE(driver->currentText(), QString::fromUtf8(c.typed));
    }
  }

  // Text from older systems is code page 932: it shows decoded and is stored byte for byte.
  void codePage932EntriesAreShownAndKeptByteForByte() {
    const std::string a = "\x82\xA0";  // "あ" in code page 932
    StopWindow();
    StartWindow(nullptr, kNowherePorts, nullptr, {{"Comments.txt", a + "\r\n"}});
    auto* comment = main->findChildren<QComboBox*>().at(1);
    QCOMPARE(comment->itemText(0), QString::fromUtf8("あ"));
    comment->setCurrentIndex(0);
    emit comment->activated(0);
    QCOMPARE(Watch().PendingComment(), a);
    comment->lineEdit()->setFocus();
    LapButton()->setFocus();
    QApplication::processEvents();
    QCOMPARE(Watch().PendingComment(), a);  // leaving it unchanged keeps the bytes
  }

  // An installed program's documents folder is made by the first save, never by a Save dialog
  // that is cancelled: until then the dialog opens above it with the folder's name proposed.
  void documentsFolderMadeByTheFirstSave() {
    StopWindow();
    test::TempDir home;
    documentsFolder = home.File("Documents/Corvalen/");
    std::filesystem::create_directory(home.File("Documents"));
    StartWindow([](Settings& s) { s.SaveFolder.clear(); });
    documentsFolder.clear();
    Session().Start();
    Session().TakeLap(clock.tick + 1000);
    for (const bool accept : {false, true}) {
      QString shownFolder, shownName;
      QTimer::singleShot(0, this, [&] {
        QFileDialog* dialog = nullptr;
        QTRY_VERIFY((dialog = main->findChild<QFileDialog*>()) && dialog->isVisible());
        shownFolder = dialog->directory().absolutePath();
        shownName = dialog->selectedFiles().value(0);
        if (accept)
          QMetaObject::invokeMethod(dialog, "accept");
        else
          dialog->reject();
      });
      Trigger(QStringLiteral("Save(&S)"));
      QVERIFY(Session().WaitForLapFiles(std::chrono::seconds(5)));
      QCOMPARE(shownFolder, QString::fromStdString(home.File("Documents")));
      QVERIFY2(shownName.startsWith(QString::fromStdString(home.File("Documents/Corvalen/"))),
               qPrintable(shownName));
      QCOMPARE(std::filesystem::exists(home.File("Documents/Corvalen")), accept);
    }
    const auto saved = std::filesystem::directory_iterator(home.File("Documents/Corvalen"));
    QVERIFY(saved != std::filesystem::directory_iterator());
    StopWindow();
    StartWindow();  // for the cleanup
  }

  // With no save folder, the Save dialog starts where automatic saving writes: the current folder.
  void saveDialogStartsInTheCurrentFolderWithoutASaveFolder() {
    Adjust([](Settings& s) { s.SaveFolder.clear(); });
    QString shownFolder;
    QTimer::singleShot(0, this, [&] {
      QFileDialog* dialog = nullptr;
      QTRY_VERIFY((dialog = main->findChild<QFileDialog*>()) && dialog->isVisible());
      shownFolder = dialog->directory().absolutePath();
      dialog->reject();
    });
    Trigger(QStringLiteral("Save(&S)"));
    QCOMPARE(shownFolder, QDir::currentPath());
  }

  // A press handled late still counts from the moment the system saw it; a stamp that cannot be
  // trusted (over a second old) counts as now.
  void pressesTakeTheTimeOfTheirEvent() {
    QPushButton* lap = LapButton();
    lap->setFocus();
    const uint32_t now = clock.tick;
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(5, 5), lap->mapToGlobal(QPointF(5, 5)),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    press.setTimestamp(now - 500);
    QApplication::sendEvent(lap, &press);
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_Shift, Qt::NoModifier);
    QApplication::sendEvent(lap, &release);  // makes Enter take laps again
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    enter.setTimestamp(now - 200);
    QApplication::sendEvent(lap, &enter);
    QCOMPARE(Watch().Table().Row(1).lapTime, std::string("00:00:00.300"));

    QKeyEvent stale(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    stale.setTimestamp(now - 5000);
    QApplication::sendEvent(lap, &stale);
    QCOMPARE(Watch().Table().Row(2).lapTime, std::string("00:00:00.200"));  // taken at now
  }

  // With every automatic save failing, the failures are said in the notice line, the newest in
  // place of the one before, and never in a box: every press meanwhile is a lap.
  void failedAutomaticSavesAreNoticesAndPressesGoOn() {
    StopWindow();
    StartWindow([](Settings& s) {
      s.AutoSave = 1;
      s.LapSoundMode = "0";
    });
    Adjust([this](Settings& s) { s.SaveFolder = dir->Path() + "missing/"; });
    QStatusBar* notice = main->findChild<QStatusBar*>(QStringLiteral("notice"));
    QVERIFY(notice && notice->isHidden());
    const int width = main->width();
    LapButton()->setFocus();
    for (int press = 0; press < 4; ++press) {
      QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
      enter.setTimestamp(clock.tick);
      QApplication::sendEvent(LapButton(), &enter);
      QCOMPARE(Rows(), press + 2);
      QTRY_VERIFY(!Session().Notice().empty());
      clock.tick += 250;
    }
    QTRY_VERIFY(Session().SaveProgress().busy == false);
    QVERIFY2(messages.shown.empty(), messages.shown.empty() ? "" : messages.shown[0].c_str());
    QVERIFY(notice->isVisible());
    const std::string text = Session().Notice();
    QCOMPARE(text.substr(0, 23), std::string("Can not open SAVE file."));
    QVERIFY2(text.find(dir->Path() + "missing/") != std::string::npos, text.c_str());
    QVERIFY2(text.ends_with(": the folder does not exist."), text.c_str());
    // Longer than the window is wide: cut in the middle, the window keeps its width, the
    // tooltip has it all.
    auto* line = notice->findChild<ElidedLabel*>(QStringLiteral("noticeText"));
    QVERIFY(line);
    QCOMPARE(main->width(), width);
    QTRY_VERIFY2(line->text().contains(QChar(0x2026)), qPrintable(line->text()));
    QVERIFY(line->text().startsWith(QStringLiteral("Can not open SAVE")));
    QVERIFY(line->text().endsWith(QStringLiteral("exist.")));
    QCOMPARE(line->toolTip(), Local(text));
    QVERIFY(notice->findChild<QToolButton*>()->focusPolicy() & Qt::TabFocus);

    notice->findChild<QToolButton*>()->click();
    QVERIFY(Session().Notice().empty());
    QVERIFY(notice->isHidden());
  }

  // Qt sends a show event on every restore and un-hide; only the first showing starts anything.
  void laterShowingsStartNothing() {
    Session().Start();
    for (int round = 0; round < 3; ++round) {
      main->hide();
      main->show();
      main->showMinimized();
      QApplication::processEvents();
      main->showNormal();
      QApplication::processEvents();
    }
    QCOMPARE(Rows(), 2);
    QVERIFY2(messages.shown.empty(), messages.shown.empty() ? "" : messages.shown[0].c_str());
    QVERIFY(Session().Ticking());
    QVERIFY(Session().Devices().Running());
  }
};

QTEST_MAIN(MainWindowTest)
#include "MainWindowTest.moc"
