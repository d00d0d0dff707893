// Live timing fed by the run session, without a window: every change of the run reaches a
// viewer, nothing else does; the choices are kept in "corvalen.ini" and the server comes back on
// at the next start with the same key.
#include <QSettings>
#include <QSignalSpy>
#include <QTcpServer>
#include <QWebSocket>
#include <QtTest>
#include <memory>

#include "session/LiveTiming.h"
#include "session/RunSession.h"
#include "live/NetworkLiveKit.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeClock.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/SessionServices.h"
#include "tests/support/TempDir.h"

namespace corvalen::test {

class AnswerYes : public RunSession::Ui {
 public:
  bool AskReset() override { return true; }
  void AnswerReset(bool) override {}
  void FocusLapButton() override {}
};

class LiveTimingTest : public QObject {
  Q_OBJECT

 private:
  // A program folder whose "corvalen.ini" has live timing on loopback, on a free port.
  void Start(bool on = true) {
    dir = std::make_unique<TempDir>();
    Settings initial;
    SetDefaultSettings(initial);
    initial.SaveFolder = dir->Path();
    dir->Write("lap.cfg", FormatParameters(initial));
    dir->Write("ports.cfg", "");
    QTcpServer probe;
    QVERIFY(probe.listen(QHostAddress::LocalHost, 0));
    port = probe.serverPort();
    probe.close();
    dir->Write("corvalen.ini", std::string("[LiveTiming]\nOn=") + (on ? "true" : "false") +
                                   "\nPort=" + std::to_string(port) + "\nAddress=127.0.0.1\n");
    Open();
  }
  void Open() {
    services.programFolder = dir->Path();
    session = std::make_unique<RunSession>(services);
    session->SetUi(&ui);
    session->StartUp();
    live = std::make_unique<LiveTiming>(*session, &kit);
    live->Restore();
  }
  void Close() {
    live.reset();
    session.reset();
  }
  QString Ini(const char* key) {
    QSettings ini(QString::fromStdString(dir->File("corvalen.ini")), QSettings::IniFormat);
    return ini.value(QStringLiteral("LiveTiming/") + QLatin1String(key)).toString();
  }
  QUrl Updates() const {
    QString url = live->Address() + QStringLiteral("/ws");
    return QUrl(url.replace(QStringLiteral("http://"), QStringLiteral("ws://")));
  }

  FakeClock clock;
  FakeMessages messages;
  FakeSound sound;
  AnswerYes ui;
  NetworkLiveKit kit;
  AppServices services = SessionServices(&messages, &sound, &clock);
  std::unique_ptr<TempDir> dir;
  std::unique_ptr<RunSession> session;
  std::unique_ptr<LiveTiming> live;
  quint16 port = 0;

 private slots:
  void cleanup() {
    Close();
    dir.reset();
  }

  void turningOnMakesAKeyThatOutlivesTheProgram() {
    Start(false);
    QVERIFY(!live->On());
    live->TurnOn(true);
    QTRY_VERIFY(live->Listening());
    const QString key = live->Choices().key;
    QCOMPARE(key.size(), 22);
    QCOMPARE(Ini("On"), QStringLiteral("true"));
    QCOMPARE(Ini("Key"), key);
    QVERIFY(live->Address().endsWith(QStringLiteral(":%1/live/%2").arg(port).arg(key)));
    // On at exit: on again at the next start, with the key of the bookmarks.
    Close();
    Open();
    QVERIFY(live->On());
    QTRY_VERIFY(live->Listening());
    QCOMPARE(live->Choices().key, key);
    // A new key is kept too.
    live->NewKey();
    QVERIFY(live->Choices().key != key);
    QCOMPARE(Ini("Key"), live->Choices().key);
    live->TurnOn(false);
    QCOMPARE(Ini("On"), QStringLiteral("false"));
  }

  // Without the kit (its module missing or damaged) nothing listens, the reason is shown, and
  // the run goes on as without live timing.
  void withoutItsKitLiveTimingSaysWhy() {
    Start(false);
    live = std::make_unique<LiveTiming>(*session, nullptr);
    live->Restore();
    live->TurnOn(true);
    QTRY_VERIFY(!live->Problem().isEmpty());
    QVERIFY(!live->Listening());
    QVERIFY(live->Address().isEmpty());
    clock.tick = 1000;
    session->Start();
    const int rows = session->Watch().Table().Count();
    session->TakeLap(61000);
    QCOMPARE(session->Watch().Table().Count(), rows + 1);
  }

  void aPortInUseIsSaid() {
    Start(false);
    QTcpServer squatter;
    QVERIFY(squatter.listen(QHostAddress::LocalHost, port));
    live->TurnOn(true);
    QTRY_VERIFY(!live->Problem().isEmpty());
    QVERIFY(!live->Listening());
    QVERIFY(live->Problem().contains(QString::number(port)));
  }

  // Every change a page shows reaches the viewer; a change of the list's selection does not.
  void everyChangeOfTheRunReachesTheViewer() {
    Start();
    QTRY_VERIFY(live->Listening());
    QStringList runs;
    QWebSocket viewer;
    connect(&viewer, &QWebSocket::textMessageReceived, this, [&runs](const QString& m) {
      if (m.startsWith(QStringLiteral("{\"t\":\"run\""))) runs << m;
    });
    viewer.open(Updates());
    QTRY_COMPARE(runs.size(), 1);  // the run as it is, at once

    const struct {
      const char* change;
      std::function<void()> make;
      const char* shows;
      const char* gone = nullptr;
    } changes[] = {
        {"start",
         [&] {
           clock.tick = 1000;
           session->Start();
         },
         "\"state\":\"running\""},
        {"lap", [&] { session->TakeLap(61000); }, "\"lapTime\":\"00:01:00.000\""},
        {"driver", [&] { session->StoreDriver("Ann"); }, "\"driver\":\"Ann\""},
        {"insert", [&] { session->InsertLine(); }, "(added record)"},
        {"delete",
         [&] {
           session->FocusRow(2);  // the inserted row
           session->DeleteLines();
         },
         "\"lap\":\"1\"", "(added record)"},
        {"stop",
         [&] {
           clock.tick = 90000;
           session->Stop();
         },
         "\"state\":\"stopped\""},
        {"clear", [&] { session->Clear(); }, "\"state\":\"ready\""},
    };
    for (const auto& c : changes) {
      const qsizetype before = runs.size();
      c.make();
      QTRY_VERIFY2(runs.size() == before + 1, c.change);
      QVERIFY2(runs.last().contains(QLatin1String(c.shows)), qPrintable(runs.last()));
      if (c.gone) QVERIFY2(!runs.last().contains(QLatin1String(c.gone)), qPrintable(runs.last()));
    }
    // A selection changes nothing the page shows: the next run the page gets is the start's.
    const qsizetype before = runs.size();
    session->SelectAll();
    session->DisplayTick();
    session->TakeLap(92000);
    QTRY_VERIFY(runs.size() > before);
    QCOMPARE(runs.size(), before + 1);
    QVERIFY2(runs.last().contains(QLatin1String("\"state\":\"running\"")), qPrintable(runs.last()));
  }

  void turnedOffItListensNoMore() {
    Start();
    QTRY_VERIFY(live->Listening());
    QWebSocket viewer;
    viewer.open(Updates());
    QTRY_COMPARE(live->Viewers(), 1);
    live->TurnOn(false);
    QTRY_COMPARE(viewer.state(), QAbstractSocket::UnconnectedState);
    QWebSocket late;
    bool connected = false;
    connect(&late, &QWebSocket::connected, this, [&] { connected = true; });
    bool refused = false;
    connect(&late, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this,
            [&] { refused = true; });
    late.open(Updates());
    QTRY_VERIFY(refused);
    QVERIFY(!connected);
  }
};

}  // namespace corvalen::test

QTEST_GUILESS_MAIN(corvalen::test::LiveTimingTest)
#include "LiveTimingTest.moc"
