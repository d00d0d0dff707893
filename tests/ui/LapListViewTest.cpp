// The lap list's selection and focus as the user changes them: clicks with and without Ctrl and
// Shift, and the navigation keys. Delete, Insert and Copy act on exactly this selection.
#include <QHeaderView>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include "core/Stopwatch.h"
#include "core/TableSelection.h"
#include "ui/LapListView.h"
#include "tests/support/FakeHost.h"

using namespace corvalen;

Q_DECLARE_METATYPE(QList<int>)

class LapListViewTest : public QObject {
  Q_OBJECT

  static constexpr int kRows = 30;  // rows 0..29; 29 is the current lap
  static constexpr int kVisible = 5;

  // A run of kRows rows in a list that shows kVisible of them.
  struct ShownList {
    ShownList() {
      settings.LapSoundMode = std::string("0");  // (a char pointer here trips a false -Wrestrict)
      sw.Reset(0);
      for (uint32_t t = 0; sw.Table().Count() < kRows; t += 1000) sw.LapCapture(t);
      header.setModel(&columns);
      view.SetTable(&sw.Table(), &selection);
      font.setPixelSize(12);
      view.SetListFont(font);
      view.setGeometry(0, 16, 400, view.HeightForRows(kVisible));
      window.resize(400, 200);
    }
    bool Show() {
      window.show();
      return QTest::qWaitForWindowExposed(&window);
    }

    Settings settings;
    test::FakeHost host;
    Stopwatch sw{settings, host};
    TableSelection selection{sw.Selection()};
    QWidget window;
    QHeaderView header{Qt::Horizontal, &window};
    QStandardItemModel columns{0, 6};
    LapListView view{&header, &window};
    QFont font{QStringLiteral("DejaVu Sans")};
  };

  // Plays a script of steps separated by spaces: "click:N", "ctrl:N" and "shift:N" click row N
  // (counted from the top of the table) with that modifier; "key:NAME" and "shift+key:NAME" press
  // Up, Down, PageUp, PageDown, Home or End.
  static void Play(LapListView& view, const QString& script) {
    for (const QString& step : script.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
      const QString kind = step.section(QLatin1Char(':'), 0, 0);
      const QString arg = step.section(QLatin1Char(':'), 1, 1);
      if (kind.startsWith(QLatin1String("key")) || kind.startsWith(QLatin1String("shift+key"))) {
        static const QHash<QString, Qt::Key> keys{{QStringLiteral("Up"), Qt::Key_Up},
                                                  {QStringLiteral("Down"), Qt::Key_Down},
                                                  {QStringLiteral("PageUp"), Qt::Key_PageUp},
                                                  {QStringLiteral("PageDown"), Qt::Key_PageDown},
                                                  {QStringLiteral("Home"), Qt::Key_Home},
                                                  {QStringLiteral("End"), Qt::Key_End}};
        const auto mods =
            kind.startsWith(QLatin1String("shift")) ? Qt::ShiftModifier : Qt::NoModifier;
        QTest::keyClick(&view, keys.value(arg), mods);
        continue;
      }
      const int row = arg.toInt();
      const auto mods = kind == QLatin1String("ctrl")    ? Qt::ControlModifier
                        : kind == QLatin1String("shift") ? Qt::ShiftModifier
                                                         : Qt::NoModifier;
      // Bring the row into view first, as a user scrolls before clicking.
      QScrollBar* bar = view.verticalScrollBar();
      if (row < bar->value() || row >= bar->value() + kVisible) bar->setValue(row);
      const int y = (row - bar->value()) * view.RowHeight() + view.RowHeight() / 2;
      QTest::mouseClick(view.viewport(), Qt::LeftButton, mods, QPoint(20, y));
    }
  }

 private slots:
  void selection_data() {
    QTest::addColumn<QString>("script");
    QTest::addColumn<QList<int>>("selected");
    QTest::addColumn<int>("focus");

    QTest::newRow("start-up: the current lap") << QString() << QList<int>{29} << 29;
    QTest::newRow("click selects one row") << QStringLiteral("click:3") << QList<int>{3} << 3;
    QTest::newRow("ctrl adds a row") << QStringLiteral("click:3 ctrl:7") << QList<int>{3, 7} << 7;
    QTest::newRow("ctrl again removes it")
        << QStringLiteral("click:3 ctrl:7 ctrl:7") << QList<int>{3} << 7;
    QTest::newRow("shift selects from the anchor")
        << QStringLiteral("click:4 shift:7") << QList<int>{4, 5, 6, 7} << 7;
    QTest::newRow("shift upwards") << QStringLiteral("click:6 shift:4") << QList<int>{4, 5, 6} << 4;
    QTest::newRow("ctrl moves the anchor")
        << QStringLiteral("click:2 ctrl:8 shift:10") << QList<int>{8, 9, 10} << 10;
    QTest::newRow("down arrow") << QStringLiteral("click:3 key:Down") << QList<int>{4} << 4;
    QTest::newRow("up at the top stays") << QStringLiteral("click:0 key:Up") << QList<int>{0} << 0;
    QTest::newRow("shift down extends")
        << QStringLiteral("click:3 shift+key:Down shift+key:Down") << QList<int>{3, 4, 5} << 5;
    QTest::newRow("page down moves a page")
        << QStringLiteral("click:2 key:PageDown") << QList<int>{2 + kVisible} << 2 + kVisible;
    QTest::newRow("page down stops at the last row")
        << QStringLiteral("click:27 key:PageDown") << QList<int>{29} << 29;
    QTest::newRow("home") << QStringLiteral("click:12 key:Home") << QList<int>{0} << 0;
    QTest::newRow("end") << QStringLiteral("click:1 key:End") << QList<int>{29} << 29;
    QTest::newRow("shift end selects to the current lap")
        << QStringLiteral("click:26 shift+key:End") << QList<int>{26, 27, 28, 29} << 29;
  }

  void selection() {
    QFETCH(QString, script);
    QFETCH(QList<int>, selected);
    QFETCH(int, focus);

    ShownList list;
    QVERIFY(list.Show());
    LapListView& view = list.view;
    const Stopwatch& sw = list.sw;
    view.setFocus();
    view.Refresh();

    Play(view, script);

    QList<int> actual;
    for (int i = 0; i < sw.Table().Count(); ++i)
      if (sw.Table().IsSelected(i)) actual.append(i);
    QCOMPARE(actual, selected);
    QCOMPARE(sw.Table().Focus(), focus);
  }

  // Marks above and below the letters (Thai tone marks and vowels, Devanagari matras, drawn from
  // fallback faces) stay inside their own row: the first and last pixel lines of every row are
  // bare background, at the design size and a larger one.
  void marksStayInsideTheirRows_data() {
    QTest::addColumn<int>("pixels");
    QTest::newRow("12 px") << 12;
    QTest::newRow("16 px") << 16;
    QTest::newRow("21 px") << 21;
  }
  void marksStayInsideTheirRows() {
    QFETCH(int, pixels);
    const char* drivers[] = {"\u0e2a\u0e21\u0e0a\u0e32\u0e22 \u0e1b\u0e39\u0e48\u0e0d\u0e35\u0e48",
                             "\u0936\u094d\u0930\u0940\u0915\u0943\u0937\u094d\u0923 "
                             "\u0920\u093e\u0915\u0941\u0930",
                             "\uae40\ubbfc\uc900", "\u00c1gnes Gy\u0171jt\u0151 \u00c7apy",
                             "\u0e01\u0e4a\u0e01\u0e38\u0e4a \u0e40\u0e1b\u0e47\u0e14"};
    ShownList list;
    for (int row = 0; row < 5; ++row) list.sw.SetDriverOf(row, drivers[row]);
    list.sw.Selection().DeselectAll();
    list.font.setPixelSize(pixels);
    list.view.SetListFont(list.font);
    for (int c = 0; c < 6; ++c) list.header.resizeSection(c, c == 4 ? 300 : 30);
    list.view.setGeometry(0, 16, 400, list.view.HeightForRows(kVisible));
    QVERIFY(list.Show());
    list.view.Refresh();
    list.view.verticalScrollBar()->setValue(0);  // the named rows, not the focused current lap
    const int height = list.view.RowHeight();
    QVERIFY(height >= pixels);
    const QImage shown = list.view.viewport()->grab().toImage();
    const QRgb background = list.view.palette().color(QPalette::Base).rgb();
    const int left = list.header.sectionPosition(4);
    for (int row = 0; row < 5; ++row) {
      const auto bare = [&](int y) {
        for (int x = left; x < left + 300 && x < shown.width(); ++x)
          if (shown.pixel(x, y) != background) return false;
        return true;
      };
      const int top = row * height;
      const QString where = QStringLiteral("row %1 (%2 px high): ").arg(row).arg(height) +
                            QString::fromUtf8(drivers[row]);
      QVERIFY2(bare(top), qPrintable(where + QStringLiteral(", top line")));
      QVERIFY2(bare(top + height - 1), qPrintable(where + QStringLiteral(", bottom line")));
      bool inked = false;
      for (int y = top; y < top + height && !inked; ++y) inked = !bare(y);
      QVERIFY2(inked, qPrintable(where + QStringLiteral(" was not drawn")));
    }
  }

  // Columns fit the texts that have been in view, and keep that width while the list scrolls
  // on; a new run starts them afresh.
  void columnsGrowWithTheRowsScrolledIntoView() {
    ShownList list;
    Stopwatch& sw = list.sw;
    LapListView& view = list.view;
    sw.SetDriverOf(20, "A driver with a long name");
    QVERIFY(list.Show());
    view.Refresh();
    QCOMPARE(view.TextWidths()[4], 0);  // no driver in view

    view.verticalScrollBar()->setValue(18);
    const int wide = view.TextWidths()[4];
    QVERIFY(wide >
            QFontMetrics(list.font).horizontalAdvance(QStringLiteral("A driver with a long name")));
    view.verticalScrollBar()->setValue(0);
    QCOMPARE(view.TextWidths()[4], wide);

    list.host.answer = true;
    sw.Clear();
    view.Refresh();
    QCOMPARE(view.TextWidths()[4], 0);
  }
};

QTEST_MAIN(LapListViewTest)
#include "LapListViewTest.moc"
