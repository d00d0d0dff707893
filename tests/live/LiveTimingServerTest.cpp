// The live timing server's rules, on loopback: what each path gets, the key, the limits on
// requests, messages and viewers (in all and for each address, 127.0.0.x standing for machines
// on the network), what a page that gets no updates is told, and that a viewer that does not
// read is dropped while the others get every update, and that a viewer's frames are checked
// before they are read (masked, and short).
#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QTcpSocket>
#include <QWebSocket>
#include <QtTest>
#include <memory>
#include <vector>

#include "core/TickCount.h"
#include "live/LiveKey.h"
#include "live/LiveSnapshot.h"
#include "live/LiveTimingServer.h"
#include "live/NetworkWarningLimit.h"

namespace corvalen {
namespace {

const QString kKey = QStringLiteral("Kq3v9Zt0aB1cD2eF3gH4iA");

// The network's warnings that reach the program's output, counted behind the server's limit
// (installed before the first server puts its own in front).
int networkWarnings = 0;
QtMessageHandler testHandler = nullptr;
void CountWarnings(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (NetworkWarningLimit::FromTheNetwork(type, context.category, message)) ++networkWarnings;
  if (testHandler) testHandler(type, context, message);
}

// One HTTP exchange over a plain socket: what the server answers, read until it closes.
struct Reply {
  int status = 0;  // 0: the connection closed without a status line
  QByteArray head;
  QByteArray body;
};

// A socket from one of the loopback's addresses, as from a machine of its own.
void ConnectFrom(QTcpSocket& socket, quint16 port, const QString& from) {
  socket.bind(QHostAddress(from), 0);
  socket.connectToHost(QHostAddress::LocalHost, port);
}

// The server answers on this thread's event loop, so the client waits by running it too.
Reply Exchange(quint16 port, const QByteArray& request,
               const QString& from = QStringLiteral("127.0.0.1")) {
  QTcpSocket socket;
  ConnectFrom(socket, port, from);
  QElapsedTimer waited;
  waited.start();
  while (socket.state() != QAbstractSocket::ConnectedState && waited.elapsed() < 2000) {
    if (socket.state() == QAbstractSocket::UnconnectedState) return {};
    QTest::qWait(2);
  }
  if (socket.state() != QAbstractSocket::ConnectedState) return {};
  socket.write(request);
  QByteArray all;
  while (socket.state() == QAbstractSocket::ConnectedState && waited.elapsed() < 5000) {
    QTest::qWait(2);
    all += socket.readAll();
    // A complete answer with a Content-Length needs no close to be read.
    const qsizetype end = all.indexOf("\r\n\r\n");
    if (end >= 0) {
      const QByteArray head = all.left(end).toLower();
      const qsizetype at = head.indexOf("content-length:");
      if (at >= 0) {
        const qsizetype lineEnd = head.indexOf('\r', at);
        const int length =
            head.mid(at + 15, lineEnd < 0 ? -1 : lineEnd - at - 15).trimmed().toInt();
        if (all.size() >= end + 4 + length) break;
      }
    }
  }
  all += socket.readAll();
  Reply reply;
  const qsizetype end = all.indexOf("\r\n\r\n");
  reply.head = end >= 0 ? all.left(end) : all;
  reply.body = end >= 0 ? all.mid(end + 4) : QByteArray();
  if (all.startsWith("HTTP/1.1 ")) reply.status = all.mid(9, 3).toInt();
  return reply;
}

QByteArray Get(const QByteArray& path, const QByteArray& method = "GET") {
  return method + ' ' + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n";
}

// A viewer: a WebSocket that keeps every message it gets.
struct Viewer {
  QWebSocket socket;
  QStringList messages;
  explicit Viewer() {
    QObject::connect(&socket, &QWebSocket::textMessageReceived,
                     [this](const QString& m) { messages << m; });
  }
  bool Open(quint16 port, const QString& key = kKey) {
    QSignalSpy connected(&socket, &QWebSocket::connected);
    QSignalSpy gone(&socket, &QWebSocket::disconnected);
    socket.open(QUrl(QStringLiteral("ws://127.0.0.1:%1/live/%2/ws").arg(port).arg(key)));
    QElapsedTimer waited;
    waited.start();
    while (connected.isEmpty() && gone.isEmpty() && waited.elapsed() < 5000) {
      QTest::qWait(10);
      if (socket.state() == QAbstractSocket::UnconnectedState) break;
    }
    return !connected.isEmpty() && socket.state() == QAbstractSocket::ConnectedState;
  }
  int Runs() const {
    int n = 0;
    for (const QString& m : messages) n += m.startsWith(QStringLiteral("{\"t\":\"run\""));
    return n;
  }
  // Waits for the server to end the updates; its close code and reason.
  QString ClosedWith() {
    QElapsedTimer waited;
    waited.start();
    while (socket.state() != QAbstractSocket::UnconnectedState && waited.elapsed() < 5000)
      QTest::qWait(10);
    if (socket.state() != QAbstractSocket::UnconnectedState) return QStringLiteral("still open");
    return QStringLiteral("%1 %2").arg(socket.closeCode()).arg(socket.closeReason());
  }
};

// A viewer's handshake over a plain socket from a given address; the connection stays open.
struct RawViewer {
  QTcpSocket socket;
  QByteArray head;
  int Open(quint16 port, const QString& from, const QString& key = kKey) {
    ConnectFrom(socket, port, from);
    if (!socket.waitForConnected(2000)) return 0;
    socket.write("GET /live/" + key.toLatin1() +
                 "/ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\n"
                 "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n"
                 "Sec-WebSocket-Version: 13\r\n\r\n");
    QElapsedTimer waited;
    waited.start();
    while (!head.contains("\r\n\r\n") && waited.elapsed() < 5000 &&
           socket.state() == QAbstractSocket::ConnectedState) {
      QTest::qWait(5);
      head += socket.readAll();
    }
    return head.startsWith("HTTP/1.1 ") ? head.mid(9, 3).toInt() : 0;
  }
};

// A frame as a client sends it: masked (with a fixed key), or not.
QByteArray ClientFrame(char opcode, const QByteArray& payload, bool masked = true) {
  QByteArray frame;
  frame += static_cast<char>(0x80 | opcode);
  const char mask = masked ? char(0x80) : char(0);
  if (payload.size() < 126) {
    frame += static_cast<char>(mask | payload.size());
  } else {
    frame += static_cast<char>(mask | 126);
    frame += static_cast<char>(payload.size() >> 8);
    frame += static_cast<char>(payload.size() & 0xff);
  }
  if (!masked) return frame + payload;
  const char key[4] = {0x11, 0x22, 0x33, 0x44};
  frame += QByteArray(key, 4);
  for (qsizetype i = 0; i < payload.size(); ++i)
    frame += static_cast<char>(payload[i] ^ key[i % 4]);
  return frame;
}

// What the server sent a raw viewer after its handshake, frame by frame.
struct ServerFrames {
  QStringList texts;
  int closeCode = 0;   // 0: no close frame
  int afterClose = 0;  // frames sent after the close, which RFC 6455 forbids
  void Read(const QByteArray& stream) {
    qsizetype at = 0;
    while (stream.size() - at >= 2) {
      const int opcode = stream[at] & 0x0f;
      qsizetype length = stream[at + 1] & 0x7f;
      qsizetype header = 2;
      if (length == 126) {
        if (stream.size() - at < 4) return;
        length = (uchar(stream[at + 2]) << 8) | uchar(stream[at + 3]);
        header = 4;
      }
      if (stream.size() - at - header < length) return;
      const QByteArray payload = stream.mid(at + header, length);
      if (closeCode != 0) ++afterClose;
      if (opcode == 1) texts << QString::fromUtf8(payload);
      if (opcode == 8 && closeCode == 0)
        closeCode = payload.size() >= 2 ? (uchar(payload[0]) << 8) | uchar(payload[1]) : 1005;
      at += header + length;
    }
  }
};

QString Expected(int code, const char* reason) {
  return QStringLiteral("%1 %2").arg(code).arg(QLatin1String(reason));
}

}  // namespace
}  // namespace corvalen

using namespace corvalen;

class LiveTimingServerTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<LiveTimingServer> server_;
  quint16 port_ = 0;

  void Start(LiveTimingServer::Limits limits = {}) {
    server_ = std::make_unique<LiveTimingServer>([] { return TickNow(); }, limits);
    server_->SetKey(kKey);
    QCOMPARE(server_->Listen(QHostAddress::LocalHost, 0), QString());
    port_ = server_->Port();
    QVERIFY(port_ != 0);
  }

 private slots:
  void initTestCase() { testHandler = qInstallMessageHandler(CountWarnings); }
  void cleanup() { server_.reset(); }

  void pathsGetWhatTheyAskFor_data() {
    QTest::addColumn<QByteArray>("request");
    QTest::addColumn<int>("status");
    const QByteArray key = kKey.toLatin1();
    QTest::newRow("the page") << Get("/live/" + key) << 200;
    QTest::newRow("the page, trailing slash") << Get("/live/" + key + "/") << 200;
    QTest::newRow("no key") << Get("/live/") << 403;
    QTest::newRow("bare /live") << Get("/live") << 403;
    QTest::newRow("wrong key") << Get("/live/AAAAAAAAAAAAAAAAAAAAAA") << 403;
    QTest::newRow("key in other case") << Get("/live/" + key.toLower()) << 403;
    QTest::newRow("key with more after it") << Get("/live/" + key + "x") << 403;
    QTest::newRow("a prefix of the key") << Get("/live/" + key.left(10)) << 403;
    QTest::newRow("updates of a wrong key") << Get("/live/AAAAAAAAAAAAAAAAAAAAAA/ws") << 403;
    QTest::newRow("root") << Get("/") << 404;
    QTest::newRow("a file beside the page") << Get("/live.js") << 404;
    QTest::newRow("favicon") << Get("/favicon.ico") << 404;
    QTest::newRow("updates without upgrading") << Get("/live/" + key + "/ws") << 426;
    QTest::newRow("POST to the page") << Get("/live/" + key, "POST") << 405;
    QTest::newRow("DELETE to the page") << Get("/live/" + key, "DELETE") << 405;
  }
  void pathsGetWhatTheyAskFor() {
    QFETCH(QByteArray, request);
    QFETCH(int, status);
    Start();
    QCOMPARE(Exchange(port_, request).status, status);
  }

  void thePageIsOneSelfContainedDocument() {
    Start();
    const Reply reply = Exchange(port_, Get("/live/" + kKey.toLatin1()));
    QCOMPARE(reply.status, 200);
    const QByteArray head = reply.head.toLower();
    QVERIFY(head.contains("content-type: text/html; charset=utf-8"));
    // The key is in the address: it must leave in no Referer and stay in no cache.
    QVERIFY(head.contains("referrer-policy: no-referrer"));
    QVERIFY(head.contains("cache-control: no-store"));
    QVERIFY(head.contains("content-security-policy: default-src 'none'"));
    QVERIFY(reply.body.contains("<script>") && !reply.body.contains("/*live.js*/"));
    QVERIFY(!reply.body.contains("src=\"http") && !reply.body.contains("href=\"http"));
    QCOMPARE(reply.body, server_->Page());
  }

  void oversizedRequestsAreRefusedAndTheServerGoesOn_data() {
    QTest::addColumn<QByteArray>("request");
    const QByteArray key = kKey.toLatin1();
    QTest::newRow("long header") << "GET /live/" + key + " HTTP/1.1\r\nHost: x\r\nX-Pad: " +
                                        QByteArray(40 * 1024, 'a') + "\r\n\r\n";
    QTest::newRow("long path") << "GET /live/" + QByteArray(40 * 1024, 'a') +
                                      " HTTP/1.1\r\nHost: x\r\n\r\n";
    QTest::newRow("large body") << "GET /live/" + key +
                                       " HTTP/1.1\r\nHost: x\r\nContent-Length: 1000000\r\n\r\n" +
                                       QByteArray(1000000, 'b');
  }
  void oversizedRequestsAreRefusedAndTheServerGoesOn() {
    QFETCH(QByteArray, request);
    Start();
    const Reply refused = Exchange(port_, request);
    QVERIFY2(refused.status == 413 || refused.status == 0 || refused.status == 400,
             refused.head.constData());
    QCOMPARE(Exchange(port_, Get("/live/" + kKey.toLatin1())).status, 200);
  }

  // What a stranger on the network sends (malformed requests, frames with reserved bits and
  // opcodes, connections broken off) leaves a few lines in the program's output at most, however
  // much of it comes, and the server goes on.
  void strangersLeaveOnlyAFewWarnings() {
    Start();
    const QByteArray key = kKey.toLatin1();
    const QByteArray upgrade = "GET /live/" + key +
                               "/ws HTTP/1.1\r\nHost: x\r\nUpgrade: websocket\r\n"
                               "Connection: Upgrade\r\nConnection: close\r\n";
    const QList<QByteArray> requests = {
        QByteArray("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03", 11),  // TLS to plain HTTP
        "NONSENSE\r\n\r\n",
        "GET /live/" + key + " HTTP/9.9\r\nConnection: close\r\n\r\n",
        "GET /live/" + key + " HTTP/1.1\r\nno colon here\r\nConnection: close\r\n\r\n",
        "GET /live/" + key + " HTTP/1.1\r\nContent-Length: -5\r\nConnection: close\r\n\r\n",
        upgrade + "\r\n",  // no key, no version
        upgrade + "Sec-WebSocket-Key: x\r\nSec-WebSocket-Version: 7\r\n\r\n",
        QByteArray(300, '\0'),
    };
    const int before = networkWarnings;
    for (int round = 0; round < 3; ++round) {
      for (const QByteArray& request : requests) {
        QTcpSocket socket;
        ConnectFrom(socket, port_, QStringLiteral("127.0.0.1"));
        QVERIFY(socket.waitForConnected(2000));
        socket.write(request);
        QTest::qWait(20);
      }
      for (const QByteArray& frame :
           {QByteArray("\xf3\x80\x00\x00\x00\x00", 6),          // reserved bits and opcode
            QByteArray("\x88\x82\x00\x00\x00\x00\x03\xe4", 8),  // close with a bad code
            QByteArray("\x81\x05hello", 7)}) {                     // not masked
        RawViewer viewer;
        QCOMPARE(viewer.Open(port_, QStringLiteral("127.0.0.1")), 101);
        viewer.socket.write(frame);
        QTest::qWait(50);
      }
    }
    QTest::qWait(200);
    QVERIFY2(networkWarnings - before <= NetworkWarningLimit::kPerWindow,
             qPrintable(QStringLiteral("%1 warnings").arg(networkWarnings - before)));
    QCOMPARE(Exchange(port_, Get("/live/" + key)).status, 200);
  }

  void warningsBeyondAFewAMinuteAreCounted() {
    NetworkWarningLimit limit;
    const auto start = NetworkWarningLimit::Clock::now();
    int64_t leftOut = -1;
    for (int i = 0; i < NetworkWarningLimit::kPerWindow; ++i) {
      QVERIFY(limit.Pass(start + std::chrono::seconds(i), leftOut));
      QCOMPARE(leftOut, 0);
    }
    for (int i = 0; i < 100; ++i) QVERIFY(!limit.Pass(start + std::chrono::seconds(30), leftOut));
    QVERIFY(limit.Pass(start + NetworkWarningLimit::kWindow, leftOut));
    QCOMPARE(leftOut, 100);
    QVERIFY(limit.Pass(start + NetworkWarningLimit::kWindow, leftOut));
    QCOMPARE(leftOut, 0);
  }

  void aConnectionThatAsksNothingIsClosed() {
    LiveTimingServer::Limits limits;
    limits.idleMs = 200;
    Start(limits);
    QTcpSocket idle;
    idle.connectToHost(QHostAddress::LocalHost, port_);
    QTRY_COMPARE(idle.state(), QAbstractSocket::ConnectedState);
    QTRY_COMPARE_WITH_TIMEOUT(idle.state(), QAbstractSocket::UnconnectedState, 5000);
  }

  // A page of a wrong key is told why it gets nothing, in words it shows.
  void updatesNeedTheKey() {
    Start();
    Viewer wrong;
    wrong.Open(port_, QStringLiteral("AAAAAAAAAAAAAAAAAAAAAA"));
    QCOMPARE(wrong.ClosedWith(), Expected(LiveTimingServer::kCloseOldKey,
                                          LiveTimingServer::kReasonOldKey));
    QVERIFY(wrong.Runs() == 0);
    QCOMPARE(server_->Viewers(), 0);
    Viewer right;
    QVERIFY(right.Open(port_));
    QTRY_COMPARE(server_->Viewers(), 1);
  }

  void aViewerGetsTheLatestRunAtOnceThenEveryUpdate() {
    Start();
    server_->Publish(R"({"state":"ready"})");
    Viewer viewer;
    QVERIFY(viewer.Open(port_));
    QTRY_COMPARE(viewer.Runs(), 1);
    QVERIFY(viewer.messages.first().startsWith(QStringLiteral("{\"t\":\"hello\"")));
    server_->Publish(R"({"state":"running"})");
    QTRY_COMPARE(viewer.Runs(), 2);
    const QJsonObject run = QJsonDocument::fromJson(viewer.messages.last().toUtf8()).object();
    QCOMPARE(run.value(QStringLiteral("run")).toObject().value(QStringLiteral("state")).toString(),
             QStringLiteral("running"));
  }

  void aViewerCanSetItsClockByOurs() {
    Start();
    Viewer viewer;
    QVERIFY(viewer.Open(port_));
    const uint32_t before = TickNow();
    viewer.socket.sendTextMessage(QStringLiteral("{\"t\":\"sync\",\"c\":1234.5}"));
    QTRY_VERIFY(!viewer.messages.filter(QStringLiteral("\"t\":\"sync\"")).isEmpty());
    const QJsonObject answer =
        QJsonDocument::fromJson(viewer.messages.filter(QStringLiteral("sync")).first().toUtf8())
            .object();
    QCOMPARE(answer.value(QStringLiteral("c")).toDouble(), 1234.5);
    const auto s = static_cast<uint32_t>(answer.value(QStringLiteral("s")).toDouble());
    QVERIFY(TickDiff(s, before) >= 0 && TickDiff(TickNow(), s) >= 0);
  }

  void viewersThatMisbehaveAreClosed_data() {
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("times");
    QTest::newRow("a message over the limit") << QString(4096, u'x') << 1;
    QTest::newRow("asking the time without end")
        << QStringLiteral("{\"t\":\"sync\",\"c\":1}") << 200;
  }
  void viewersThatMisbehaveAreClosed() {
    QFETCH(QString, message);
    QFETCH(int, times);
    Start();
    Viewer viewer;
    QVERIFY(viewer.Open(port_));
    QTRY_COMPARE(server_->Viewers(), 1);
    for (int i = 0; i < times; ++i) viewer.socket.sendTextMessage(message);
    QTRY_COMPARE_WITH_TIMEOUT(viewer.socket.state(), QAbstractSocket::UnconnectedState, 5000);
    QTRY_COMPARE(server_->Viewers(), 0);
  }

  // A client must mask its frames, and a viewer sends only short ones: a frame that breaks
  // either rule is not read, and the connection is closed with the status that says why.
  void framesThatBreakTheRulesCloseTheConnection_data() {
    QTest::addColumn<QByteArray>("frames");
    QTest::addColumn<int>("closeCode");
    QTest::addColumn<int>("syncAnswers");
    const QByteArray sync = "{\"t\":\"sync\",\"c\":1}";
    QTest::newRow("asking the time unmasked") << ClientFrame(1, sync, false) << 1002 << 0;
    QTest::newRow("a ping unmasked") << ClientFrame(9, "ping", false) << 1002 << 0;
    QTest::newRow("a close unmasked") << ClientFrame(8, "\x03\xe8", false) << 1002 << 0;
    QTest::newRow("masked, then unmasked in the same write")
        << ClientFrame(1, sync) + ClientFrame(1, sync, false) << 1002 << 1;
    QTest::newRow("masked, then the header of an unmasked one")
        << ClientFrame(1, sync) + QByteArray("\x81\x7e", 2) << 1002 << 1;
    QTest::newRow("a frame announced longer than a viewer may send")
        << QByteArray("\x81\xff\x00\x00\x01\x00\x00\x00\x00\x00\x11\x22\x33\x44", 14) << 1009 << 0;
  }
  void framesThatBreakTheRulesCloseTheConnection() {
    QFETCH(QByteArray, frames);
    QFETCH(int, closeCode);
    QFETCH(int, syncAnswers);
    Start();
    RawViewer viewer;
    QCOMPARE(viewer.Open(port_, QStringLiteral("127.0.0.1")), 101);
    QTRY_COMPARE(server_->Viewers(), 1);
    viewer.socket.write(frames);
    QTRY_COMPARE_WITH_TIMEOUT(viewer.socket.state(), QAbstractSocket::UnconnectedState, 3000);
    ServerFrames got;
    got.Read(viewer.head.mid(viewer.head.indexOf("\r\n\r\n") + 4) + viewer.socket.readAll());
    QCOMPARE(got.closeCode, closeCode);
    QCOMPARE(got.afterClose, 0);
    QCOMPARE(got.texts.filter(QStringLiteral("\"t\":\"sync\"")).size(), syncAnswers);
    QTRY_COMPARE(server_->Viewers(), 0);
  }

  // A frame begun and never finished does not keep the viewer's place.
  void anUnfinishedFrameClosesTheConnection() {
    LiveTimingServer::Limits limits;
    limits.unfinishedFrameMs = 300;
    Start(limits);
    RawViewer viewer;
    QCOMPARE(viewer.Open(port_, QStringLiteral("127.0.0.1")), 101);
    QTRY_COMPARE(server_->Viewers(), 1);
    viewer.socket.write(ClientFrame(1, "{\"t\":\"sync\",\"c\":1}").left(9));
    QTest::qWait(150);
    QCOMPARE(server_->Viewers(), 1);
    QTRY_COMPARE_WITH_TIMEOUT(viewer.socket.state(), QAbstractSocket::UnconnectedState, 3000);
    ServerFrames got;
    got.Read(viewer.head.mid(viewer.head.indexOf("\r\n\r\n") + 4) + viewer.socket.readAll());
    QCOMPARE(got.closeCode, 1001);
    QTRY_COMPARE(server_->Viewers(), 0);
  }

  // Masked frames, in pieces as a slow network hands them over, are read as they complete.
  void maskedFramesInPiecesAreAnswered() {
    Start();
    RawViewer viewer;
    QCOMPARE(viewer.Open(port_, QStringLiteral("127.0.0.1")), 101);
    const QByteArray sync = ClientFrame(1, "{\"t\":\"sync\",\"c\":7}");
    const QByteArray stream = sync + ClientFrame(9, "beat") + sync;
    for (qsizetype at = 0; at < stream.size(); at += 3) {
      viewer.socket.write(stream.mid(at, 3));
      viewer.socket.flush();
      QTest::qWait(5);
    }
    QByteArray received = viewer.head.mid(viewer.head.indexOf("\r\n\r\n") + 4);
    ServerFrames got;
    QTRY_VERIFY_WITH_TIMEOUT(
        (received += viewer.socket.readAll(), got = ServerFrames(), got.Read(received),
         got.texts.filter(QStringLiteral("\"c\":7")).size() == 2),
        3000);
    QCOMPARE(got.closeCode, 0);
    QCOMPARE(viewer.socket.state(), QAbstractSocket::ConnectedState);
    QCOMPARE(server_->Viewers(), 1);
  }

  void viewersAreBounded() {
    LiveTimingServer::Limits limits;
    limits.viewers = 3;
    limits.viewersPerAddress = 3;
    Start(limits);
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int i = 0; i < 3; ++i) {
      viewers.push_back(std::make_unique<Viewer>());
      QVERIFY(viewers.back()->Open(port_));
    }
    QTRY_COMPARE(server_->Viewers(), 3);
    Viewer oneTooMany;
    oneTooMany.Open(port_);
    QCOMPARE(oneTooMany.ClosedWith(), Expected(LiveTimingServer::kCloseTooManyViewers,
                                               LiveTimingServer::kReasonTooManyViewers));
    QCOMPARE(server_->Viewers(), 3);
    // A place that comes free is taken again.
    viewers.front()->socket.close();
    QTRY_COMPARE(server_->Viewers(), 2);
    Viewer next;
    QVERIFY(next.Open(port_));
    QTRY_COMPARE(server_->Viewers(), 3);
  }

  // One machine cannot take every place: silent connections and viewers beyond its share are
  // turned away (a viewer told why), while another machine is served and the places come back
  // when the first one's connections end.
  void oneAddressHasOnlyItsShare() {
    LiveTimingServer::Limits limits;
    limits.connectionsPerAddress = 3;
    limits.viewersPerAddress = 2;
    Start(limits);
    const QString one = QStringLiteral("127.0.0.1");
    const QString other = QStringLiteral("127.0.0.2");
    const QByteArray page = Get("/live/" + kKey.toLatin1());

    std::vector<std::unique_ptr<QTcpSocket>> silent;
    for (int i = 0; i < 3; ++i) {
      silent.push_back(std::make_unique<QTcpSocket>());
      ConnectFrom(*silent.back(), port_, one);
      QVERIFY(silent.back()->waitForConnected(2000));
    }
    QTest::qWait(50);
    QCOMPARE(Exchange(port_, page, one).status, 0);
    QCOMPARE(Exchange(port_, page, other).status, 200);
    silent.clear();
    QTRY_COMPARE(Exchange(port_, page, one).status, 200);

    Viewer first, second, third;
    QVERIFY(first.Open(port_));
    QVERIFY(second.Open(port_));
    QTRY_COMPARE(server_->Viewers(), 2);
    third.Open(port_);
    QCOMPARE(third.ClosedWith(), Expected(LiveTimingServer::kCloseTooManyViewers,
                                          LiveTimingServer::kReasonTooManyViewers));
    RawViewer elsewhere;
    QCOMPARE(elsewhere.Open(port_, other), 101);
    QTRY_COMPARE(server_->Viewers(), 3);
    first.socket.close();
    QTRY_COMPARE(server_->Viewers(), 2);
    Viewer again;
    QVERIFY(again.Open(port_));
    QTRY_COMPARE(server_->Viewers(), 3);
  }

  void aNewKeyClosesTheOldPages() {
    Start();
    Viewer viewer;
    QVERIFY(viewer.Open(port_));
    QTRY_COMPARE(server_->Viewers(), 1);
    const QString next = NewLiveKey();
    server_->SetKey(next);
    QCOMPARE(viewer.ClosedWith(), Expected(LiveTimingServer::kCloseOldKey,
                                           LiveTimingServer::kReasonOldKey));
    QCOMPARE(server_->Viewers(), 0);
    QCOMPARE(Exchange(port_, Get("/live/" + kKey.toLatin1())).status, 403);
    QCOMPARE(Exchange(port_, Get("/live/" + next.toLatin1())).status, 200);
  }

  void itListensOnlyWhileOn() {
    Start();
    Viewer viewer;
    QVERIFY(viewer.Open(port_));
    server_->Close();
    QVERIFY(!server_->IsListening());
    QTRY_COMPARE(viewer.socket.state(), QAbstractSocket::UnconnectedState);
    QCOMPARE(Exchange(port_, Get("/live/" + kKey.toLatin1())).status, 0);
    // On again, on the same port: the pages come back.
    QCOMPARE(server_->Listen(QHostAddress::LocalHost, port_), QString());
    Viewer again;
    QVERIFY(again.Open(port_));
  }

  void aPortInUseIsSaid() {
    Start();
    LiveTimingServer second([] { return TickNow(); });
    QVERIFY(!second.Listen(QHostAddress::LocalHost, port_).isEmpty());
    QVERIFY(!second.IsListening());
  }

  // Load, bounded in count and time: 50 viewers while a lap comes every 100 ms; each gets every
  // update in order.
  void fiftyViewersGetEveryUpdate() {
    LiveTimingServer::Limits limits;
    limits.connectionsPerAddress = limits.viewersPerAddress = 64;
    Start(limits);
    std::vector<std::unique_ptr<Viewer>> viewers;
    for (int i = 0; i < 50; ++i) {
      viewers.push_back(std::make_unique<Viewer>());
      QVERIFY(viewers.back()->Open(port_));
    }
    QTRY_COMPARE(server_->Viewers(), 50);
    constexpr int kLaps = 20;
    for (int lap = 1; lap <= kLaps; ++lap) {
      server_->Publish(QByteArray("{\"lap\":") + QByteArray::number(lap) + '}');
      QTest::qWait(100);
    }
    for (const auto& v : viewers) {
      QTRY_COMPARE(v->Runs(), kLaps);
      int lap = 0;
      for (const QString& m : v->messages)
        if (m.startsWith(QStringLiteral("{\"t\":\"run\"")))
          QVERIFY(m.contains(QStringLiteral("{\"lap\":%1}").arg(++lap)));
    }
  }

  // A viewer that stops reading is dropped before its queue grows without end; the others get
  // every update all the same.
  void aViewerThatDoesNotReadIsDropped() {
    LiveTimingServer::Limits limits;
    limits.queuedBytes = 128 * 1024;
    limits.viewersPerAddress = 8;
    Start(limits);
    QTcpSocket stalled;
    stalled.setSocketOption(QAbstractSocket::ReceiveBufferSizeSocketOption, 4096);
    stalled.connectToHost(QHostAddress::LocalHost, port_);
    QTRY_COMPARE(stalled.state(), QAbstractSocket::ConnectedState);
    stalled.write(
        "GET /live/" + kKey.toLatin1() +
        "/ws HTTP/1.1\r\nHost: 127.0.0.1\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n"
        "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n");
    QTRY_COMPARE(server_->Viewers(), 1);
    // From here on the stalled viewer reads nothing: the event loop below never serves it.
    stalled.setReadBufferSize(1);

    std::vector<std::unique_ptr<Viewer>> readers;
    for (int i = 0; i < 3; ++i) {
      readers.push_back(std::make_unique<Viewer>());
      QVERIFY(readers.back()->Open(port_));
    }
    QTRY_COMPARE(server_->Viewers(), 4);
    QSignalSpy viewers(server_.get(), &LiveTimingServer::ViewersChanged);
    const QByteArray big = "{\"pad\":\"" + QByteArray(32 * 1024, 'p') + "\"}";
    int sent = 0;
    while (server_->Viewers() == 4 && sent < 2000) {
      server_->Publish(big);
      ++sent;
      QTest::qWait(5);
    }
    QCOMPARE(server_->Viewers(), 3);
    for (const auto& r : readers) QTRY_COMPARE(r->Runs(), sent);
  }
};

QTEST_GUILESS_MAIN(LiveTimingServerTest)
#include "LiveTimingServerTest.moc"
