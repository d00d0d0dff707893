#include "live/LiveTimingServer.h"

#include <QCryptographicHash>
#include <QFile>
#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QWebSocket>

#include "live/LiveKey.h"
#include "live/LiveSnapshot.h"

namespace corvalen {

namespace {

QByteArray Resource(const QString& name) {
  QFile file(QStringLiteral(":/live/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Sha256Source(const QByteArray& text) {
  return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

bool IsWebSocketUpgrade(const QHttpServerRequest& request) {
  return request.value(QByteArrayLiteral("upgrade")).compare("websocket", Qt::CaseInsensitive) == 0;
}

// Watches one page connection before the HTTP server reads it: counts what has come since the
// last answer and closes a connection that sends too much or keeps a place without asking.
class RequestGuard : public QObject {
 public:
  RequestGuard(QTcpSocket* socket, qint64 maxBytes, int idleMs)
      : QObject(socket), socket_(socket), maxBytes_(maxBytes) {
    setObjectName(kName);
    // Connected before the HTTP server's own handler, so an oversized request is refused before
    // any of it is kept.
    connect(socket, &QTcpSocket::readyRead, this, &RequestGuard::Count);
    idle_.setSingleShot(true);
    idle_.setInterval(idleMs);
    connect(&idle_, &QTimer::timeout, socket, &QTcpSocket::abort);
    idle_.start();
  }
  static constexpr QLatin1String kName{"requestGuard"};
  static RequestGuard* Of(QTcpSocket* socket) {
    return dynamic_cast<RequestGuard*>(
        socket->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
  }

  void Answered() {
    received_ = 0;
    idle_.start();
  }

 private:
  void Count() {
    received_ += socket_->bytesAvailable();
    if (received_ <= maxBytes_) return;
    // Nobody else reads this socket again: the answer goes out and the connection closes.
    disconnect(socket_, &QTcpSocket::readyRead, nullptr, nullptr);
    socket_->write(
        "HTTP/1.1 413 Payload Too Large\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
    socket_->disconnectFromHost();
  }

  QTcpSocket* socket_;
  qint64 maxBytes_;
  qint64 received_ = 0;
  QTimer idle_;
};

}  // namespace

// Accepts page connections up to the limit and puts a guard on each before the HTTP server sees
// it. Sockets answer at once (no Nagle delay) and keep a small send buffer, so a viewer that does
// not read shows up in our own queue soon instead of hiding megabytes in the kernel.
class ConnectionGate : public QTcpServer {
 public:
  ConnectionGate(const LiveTimingServer::Limits& limits, QObject* parent)
      : QTcpServer(parent), limits_(limits) {}

  int open = 0;  // guarded page connections

  void CloseAll() {
    for (QTcpSocket* socket : findChildren<QTcpSocket*>()) socket->abort();
  }

 protected:
  void incomingConnection(qintptr descriptor) override {
    auto* socket = new QTcpSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    if (open >= limits_.connections) {
      socket->abort();
      socket->deleteLater();
      return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
    auto* guard = new RequestGuard(socket, limits_.requestBytes, limits_.idleMs);
    ++open;
    connect(guard, &QObject::destroyed, this, [this] { --open; });
    addPendingConnection(socket);
  }

 private:
  LiveTimingServer::Limits limits_;
};

LiveTimingServer::LiveTimingServer(TickSource tick, Limits limits, QObject* parent)
    : QAbstractHttpServer(parent), tick_(std::move(tick)), limits_(limits) {
  // One document: the style and script are put inline, so the first paint needs one request,
  // and the page may run exactly these and fetch nothing.
  const QByteArray style = Resource(QStringLiteral("live.css"));
  const QByteArray script = Resource(QStringLiteral("live.js"));
  page_ = Resource(QStringLiteral("index.html"));
  page_.replace("/*live.css*/", style);
  page_.replace("/*live.js*/", script);
  contentPolicy_ = "default-src 'none'; style-src " + Sha256Source(style) + "; script-src " +
                   Sha256Source(script) +
                   "; connect-src 'self'; img-src data:; base-uri 'none'; form-action 'none'; "
                   "frame-ancestors 'none'";

  connect(this, &QAbstractHttpServer::newWebSocketConnection, this, &LiveTimingServer::TakeViewers);
  beat_.setInterval(limits_.beatMs);
  connect(&beat_, &QTimer::timeout, this, &LiveTimingServer::Beat);
}

LiveTimingServer::~LiveTimingServer() { Close(); }

QString LiveTimingServer::Listen(const QHostAddress& address, quint16 port) {
  Close();
  auto* gate = new ConnectionGate(limits_, this);
  if (!gate->listen(address, port)) {
    const QString why = gate->errorString();
    delete gate;
    return why;
  }
  gate_ = gate;
  bind(gate_);
  beat_.start();
  return {};
}

void LiveTimingServer::Close() {
  beat_.stop();
  const bool hadViewers = !viewers_.isEmpty();
  for (QWebSocket* socket : viewers_.keys()) {
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
  }
  viewers_.clear();
  if (gate_) {
    gate_->close();
    gate_->CloseAll();
    gate_->deleteLater();
    gate_ = nullptr;
  }
  if (hadViewers) emit ViewersChanged(0);
}

quint16 LiveTimingServer::Port() const { return gate_ ? gate_->serverPort() : 0; }

void LiveTimingServer::SetKey(const QString& key) {
  if (key == key_) return;
  key_ = key;
  const auto old = viewers_.keys();
  for (QWebSocket* socket : old) Drop(socket);
}

void LiveTimingServer::Publish(const QByteArray& snapshot) {
  snapshot_ = snapshot;
  if (viewers_.isEmpty()) return;
  const QString message = QString::fromUtf8(LiveRunMessage(snapshot, tick_()));
  const auto all = viewers_.keys();
  for (QWebSocket* socket : all) Send(socket, message);
}

LiveTimingServer::Route LiveTimingServer::RouteOf(const QString& path) const {
  static const QString kPrefix = QStringLiteral("/live/");
  if (!path.startsWith(kPrefix))
    return path == QStringLiteral("/live") ? Route::WrongKey : Route::Unknown;
  QString rest = path.mid(kPrefix.size());
  Route asked = Route::Page;
  if (rest.endsWith(QStringLiteral("/ws"))) {
    rest.chop(3);
    asked = Route::Updates;
  } else if (rest.endsWith(u'/')) {
    rest.chop(1);
  }
  if (key_.isEmpty() || !SameKey(rest, key_)) return Route::WrongKey;
  return asked;
}

bool LiveTimingServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const Route route = RouteOf(request.url().path(QUrl::FullyEncoded));
  refusal_ = route == Route::Unknown ? 404 : 403;
  RequestGuard* guard = RequestGuard::Of(socket);

  if (IsWebSocketUpgrade(request)) {
    if (route != Route::Updates) return false;
    if (viewers_.size() >= limits_.viewers) {
      refusal_ = 503;
      return false;
    }
    // The WebSocket takes the connection over: from now on its own limits hold.
    delete guard;
    return true;
  }
  if (guard) guard->Answered();
  if (route == Route::WrongKey || route == Route::Unknown) return false;

  using Status = QHttpServerResponder::StatusCode;
  QHttpServerResponder responder = makeResponder(request, socket);
  if (request.method() != QHttpServerRequest::Method::Get) {
    responder.write(QByteArrayLiteral("Only GET is served.\n"),
                    {{"Content-Type", "text/plain; charset=utf-8"}, {"Allow", "GET"}},
                    Status::MethodNotAllowed);
  } else if (route == Route::Updates) {
    responder.write(QByteArrayLiteral("This address takes WebSocket connections.\n"),
                    {{"Content-Type", "text/plain; charset=utf-8"}}, Status::UpgradeRequired);
  } else {
    // The key is in the address: no page may learn it from a Referer, and no cache keeps it.
    responder.write(page_,
                    {{"Content-Type", "text/html; charset=utf-8"},
                     {"Cache-Control", "no-store"},
                     {"Referrer-Policy", "no-referrer"},
                     {"X-Content-Type-Options", "nosniff"},
                     {"Content-Security-Policy", contentPolicy_}},
                    Status::Ok);
  }
  return true;
}

void LiveTimingServer::missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) {
  using Status = QHttpServerResponder::StatusCode;
  QHttpServerResponder responder = makeResponder(request, socket);
  const auto plain = [&](const QByteArray& text, Status status) {
    responder.write(text, {{"Content-Type", "text/plain; charset=utf-8"}}, status);
  };
  if (refusal_ == 403)
    plain(QByteArrayLiteral("Forbidden: this address needs the key shown in Corvalen.\n"),
          Status::Forbidden);
  else if (refusal_ == 503)
    plain(QByteArrayLiteral("Too many viewers.\n"), Status::ServiceUnavailable);
  else
    plain(QByteArrayLiteral("Not found.\n"), Status::NotFound);
}

void LiveTimingServer::TakeViewers() {
  while (hasPendingWebSocketConnections()) {
    QWebSocket* socket = nextPendingWebSocketConnection().release();
    if (!socket) break;
    socket->setParent(this);
    // Two handshakes can pass the count at once; the later one is turned away here.
    if (viewers_.size() >= limits_.viewers || !gate_) {
      socket->close(QWebSocketProtocol::CloseCodeGoingAway, QStringLiteral("Too many viewers"));
      socket->deleteLater();
      continue;
    }
    socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(limits_.messageBytes));
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(limits_.messageBytes));
    Viewer viewer;
    viewer.tokens = limits_.syncBurst;
    viewer.refilled.start();
    viewers_.insert(socket, viewer);
    connect(socket, &QWebSocket::textMessageReceived, this,
            [this, socket](const QString& message) { Answer(socket, message); });
    connect(socket, &QWebSocket::binaryMessageReceived, this,
            [this, socket] { Answer(socket, QString()); });
    connect(socket, &QWebSocket::disconnected, this, [this, socket] { Drop(socket); });
    emit ViewersChanged(Viewers());
    Send(socket, QStringLiteral("{\"t\":\"hello\",\"tick\":%1}").arg(tick_()));
    if (!snapshot_.isEmpty() && viewers_.contains(socket))
      Send(socket, QString::fromUtf8(LiveRunMessage(snapshot_, tick_())));
  }
}

// A viewer asks only for the time, to set its clock by ours; anything else is ignored. Asking
// faster than any page does closes it.
void LiveTimingServer::Answer(QWebSocket* socket, const QString& message) {
  auto it = viewers_.find(socket);
  if (it == viewers_.end()) return;
  Viewer& viewer = *it;
  viewer.tokens =
      std::min<double>(limits_.syncBurst,
                       viewer.tokens + viewer.refilled.restart() * limits_.syncPerSecond / 1000.0);
  if (viewer.tokens < 1) {
    socket->close(QWebSocketProtocol::CloseCodePolicyViolated);
    Drop(socket);
    return;
  }
  viewer.tokens -= 1;
  const QJsonObject asked = QJsonDocument::fromJson(message.toUtf8()).object();
  if (asked.value(QStringLiteral("t")).toString() != QStringLiteral("sync")) return;
  const double sent = asked.value(QStringLiteral("c")).toDouble();
  Send(socket, QStringLiteral("{\"t\":\"sync\",\"c\":%1,\"s\":%2}")
                   .arg(QString::number(sent, 'f', 3))
                   .arg(tick_()));
}

void LiveTimingServer::Send(QWebSocket* socket, const QString& message) {
  socket->sendTextMessage(message);
  // A viewer whose queue keeps growing is not reading: drop it before it costs memory.
  if (socket->bytesToWrite() > limits_.queuedBytes) Drop(socket);
}

void LiveTimingServer::Drop(QWebSocket* socket) {
  if (!viewers_.remove(socket)) return;
  socket->disconnect(this);
  socket->abort();
  socket->deleteLater();
  emit ViewersChanged(Viewers());
}

void LiveTimingServer::Beat() {
  const QString beat = QStringLiteral("{\"t\":\"beat\",\"tick\":%1}").arg(tick_());
  const auto all = viewers_.keys();
  for (QWebSocket* socket : all) Send(socket, beat);
}

}  // namespace corvalen
