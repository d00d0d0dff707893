// The windows of the kept runs: File > Open Run... listing, opening and refusing to delete the run
// in the window; and Quit waiting in its dialog for a slow disk, or going back to the run.
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QtTest>
#include <memory>
#include <mutex>
#include <thread>

#include "text/LocalTime.h"
#include "ui/MainWindow.h"
#include "ui/OpenRunDialog.h"
#include "ui/QuitWaitDialog.h"
#include "text/LocalText.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/RunningProgram.h"
#include "tests/support/TempDir.h"

namespace corvalen::test {

// A disk whose saves take `delayMs` each; it keeps the last contents per path.
struct SlowSaves {
  int delayMs = 0;
  std::mutex mutex;
  std::string last;
};

class RunWindowsTest : public QObject {
  Q_OBJECT

 private:
  void Open(int autoSave, LapFileSaver::Writer writer = nullptr) {
    if (!dir) dir = std::make_unique<TempDir>();
    Settings s;
    SetDefaultSettings(s);
    s.ListFontName = "DejaVu Sans";
    s.SaveFolder = dir->Path();
    s.AutoSave = autoSave;
    dir->Write("lap.cfg", FormatParameters(s));
    AppServices services{&messages, &sound, dir->Path(), nullptr, nullptr, &clock};
    services.keepRuns = true;
    services.lapFileWriter = std::move(writer);
    main.Start(services);
    QVERIFY(QTest::qWaitForWindowExposed(main.get()));
    // The laps wait for the run database's answer at the start.
    QTRY_VERIFY(!Session().HoldingLaps());
  }
  RunSession& Session() { return main->Session(); }
  void Lap(uint32_t tick, int wallMs) {
    clock.tick = tick;
    clock.now = QDateTime(QDate(2026, 12, 16), QTime(14, 5, 9)).addMSecs(wallMs);
    Session().TakeLap(tick);
  }
  // Runs `step` on the modal dialog of type T once it shows, from the dialog's own event loop.
  template <typename T>
  void WhenShown(std::function<bool(T*)> step) {
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, this, [poll, step] {
      for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible() && step(dialog)) {
          poll->stop();
          poll->deleteLater();
          return;
        }
    });
    poll->start(20);
  }

  FakeClock clock;
  FakeMessages messages;
  FakeSound sound;
  std::unique_ptr<TempDir> dir;
  test::RunningProgram main;

 private slots:
  void cleanup() {
    main.reset();
    dir.reset();
  }

  void openRunListsOpensAndKeepsTheRunInTheWindow() {
    Open(0);
    Lap(100000, 0);
    Lap(161250, 61250);
    Lap(190000, 90000);
    main->close();  // the run ends with the program
    main.reset();
    Open(0);

    QStringList shown;
    WhenShown<OpenRunDialog>([&](OpenRunDialog* dialog) {
      QTreeWidgetItem* item = dialog->List()->topLevelItem(0);
      if (!item) return false;
      for (int c = 0; c < 4; ++c) shown << item->text(c);
      for (QPushButton* b : dialog->findChildren<QPushButton*>())
        if (b->text() == QStringLiteral("Open")) b->click();
      return true;
    });
    main->findChild<QAction*>(QStringLiteral("openRun"))->trigger();
    // The locale's date and the lap list's own time text.
    QCOMPARE(shown, (QStringList{Local(LocalDateText(QDate(2026, 12, 16))),
                                 Local(LongTimeText(QTime(14, 5, 9))), QStringLiteral("2"),
                                 QStringLiteral("00:00:28.750")}));
    QTRY_COMPARE(Session().Watch().State(), RunState::Stopped);
    QCOMPARE(Session().Watch().Table().Count(), 4);

    // The run now in the window cannot be deleted from under it.
    bool deletable = true;
    WhenShown<OpenRunDialog>([&](OpenRunDialog* dialog) {
      if (!dialog->List()->topLevelItem(0)) return false;
      deletable = dialog->findChild<QPushButton*>(QStringLiteral("deleteRun"))->isEnabled();
      dialog->reject();
      return true;
    });
    main->findChild<QAction*>(QStringLiteral("openRun"))->trigger();
    QVERIFY(!deletable);
  }

  // Quit on a disk that takes 1.5 s per save: the dialog names the file, then closes by itself
  // when the disk has every row; Back returns to the run instead.
  void quitWaitsInItsDialog_data() {
    QTest::addColumn<bool>("back");
    QTest::newRow("waits for the disk") << false;
    QTest::newRow("back to the run") << true;
  }
  void quitWaitsInItsDialog() {
    QFETCH(bool, back);
    auto saves = std::make_shared<SlowSaves>();
    saves->delayMs = 1500;
    Open(1, [saves](const std::string&, const std::string& contents, std::atomic<std::size_t>& n) {
      std::this_thread::sleep_for(std::chrono::milliseconds(saves->delayMs));
      std::lock_guard lock(saves->mutex);
      saves->last = contents;
      n.store(contents.size());
      return true;
    });
    for (int lap = 0; lap <= 4; ++lap) Lap(100000 + lap * 1000, lap * 1000);
    const QString file = QString::fromStdString(Session().CurrentSettings().SaveFileName);

    QString writing;
    WhenShown<QuitWaitDialog>([&](QuitWaitDialog* dialog) {
      writing = dialog->findChild<QLabel*>(QStringLiteral("stillWriting"))->text();
      if (back) dialog->reject();
      return true;
    });
    const bool closed = main->close();
    QVERIFY2(writing.contains(file), qPrintable(writing));
    QCOMPARE(closed, !back);
    QCOMPARE(main->isVisible(), back);
    if (back) return;
    std::lock_guard lock(saves->mutex);
    QCOMPARE(std::count(saves->last.begin(), saves->last.end(), '\n'), 5);
  }
};

}  // namespace corvalen::test

QTEST_MAIN(corvalen::test::RunWindowsTest)
#include "RunWindowsTest.moc"
