// View > Live Timing in the window: the item turns the server on and off and shows the address,
// its QR code and the viewers; New Key makes another address; the item is set again at the next
// start. The server listens on loopback only, as every test's server does.
#include <QAction>
#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>

#include "ui/LiveTimingWindow.h"
#include "tests/support/WindowFixture.h"

using namespace corvalen;

class LiveTimingWindowTest : public QObject, test::WindowFixture {
  Q_OBJECT

  void StartWith(bool on) {
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    port_ = probe.serverPort();
    probe.close();
    StartWindow(
        [](Settings& s) { s.LapSoundMode = "0"; }, kNowherePorts, nullptr,
        {{"corvalen.ini", std::string("[LiveTiming]\nOn=") + (on ? "true" : "false") +
                              "\nPort=" + std::to_string(port_) + "\nAddress=127.0.0.1\n"}});
  }
  QAction* Item() { return main->findChild<QAction*>(QStringLiteral("liveTiming")); }
  LiveTimingWindow* Window() { return main->findChild<LiveTimingWindow*>(); }
  QString Address() { return Window()->AddressLabel()->text(); }
  QUrl Updates() {
    return QUrl(QString(Address() + QStringLiteral("/ws"))
                    .replace(QStringLiteral("http:"), QStringLiteral("ws:")));
  }
  QString Ini(const char* key) {
    QSettings ini(QString::fromStdString(dir->File("corvalen.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("LiveTiming/") + QLatin1String(key)).toString();
  }

  quint16 port_ = 0;

 private slots:
  void cleanup() { StopWindow(); }

  void theItemTurnsTheServerOnAndShowsWhereToFindIt() {
    StartWith(false);
    QCOMPARE(Item()->text(), QStringLiteral("Live Timing(&L)"));
    QVERIFY(!Item()->isChecked());
    Item()->trigger();
    QVERIFY(Window()->isVisible());
    const QString prefix = QStringLiteral("http://127.0.0.1:%1/live/").arg(port_);
    QTRY_VERIFY(Address().startsWith(prefix));
    QCOMPARE(Address().size(), prefix.size() + 22);
    QVERIFY(!Window()->Code()->pixmap().isNull());
    QCOMPARE(Window()->ViewersLabel()->text(), QStringLiteral("Viewers: 0"));

    QTRY_VERIFY(Window()->AddressLabel()->isEnabled());
    QWebSocket viewer;
    viewer.open(Updates());
    QTRY_COMPARE(Window()->ViewersLabel()->text(), QStringLiteral("Viewers: 1"));

    // A new key: a new address, and the page opened with the old one is closed.
    const QString before = Address();
    Window()->NewKeyButton()->click();
    QVERIFY(Address() != before);
    QCOMPARE(Ini("Key"), Address().mid(prefix.size()));
    QTRY_COMPARE(viewer.state(), QAbstractSocket::UnconnectedState);
    QTRY_COMPARE(Window()->ViewersLabel()->text(), QStringLiteral("Viewers: 0"));

    Item()->trigger();
    QVERIFY(!Window()->isVisible());
    QCOMPARE(Ini("On"), QStringLiteral("false"));
  }

  // On at exit: the item is checked and the pages find the server at the next start, though
  // the window stays closed.
  void onAtTheNextStartWithTheWindowClosed() {
    StartWith(true);
    QVERIFY(Item()->isChecked());
    QVERIFY(!Window()->isVisible());
    QWebSocket viewer;
    QTRY_VERIFY(Address().startsWith(QStringLiteral("http://127.0.0.1:%1/live/").arg(port_)));
    QTRY_VERIFY(Window()->AddressLabel()->isEnabled());
    viewer.open(Updates());
    QTRY_COMPARE(viewer.state(), QAbstractSocket::ConnectedState);
  }

  void theCodeIsAScannableSquare() {
    const QImage code =
        liveKit.QrCode(QStringLiteral("http://192.168.1.20:8080/live/Kq3v9Zt0aB1cD2eF3gH4iA"), 4);
    QVERIFY(!code.isNull());
    QCOMPARE(code.width(), code.height());
    QCOMPARE(code.pixelColor(0, 0), QColor(Qt::white));          // the quiet zone
    QCOMPARE(code.pixelColor(4 * 4, 4 * 4), QColor(Qt::black));  // a finder pattern's corner
    QVERIFY(liveKit.QrCode(QString(5000, u'x'), 4).isNull());    // too long for any code
  }
};

QTEST_MAIN(LiveTimingWindowTest)
#include "LiveTimingWindowTest.moc"
