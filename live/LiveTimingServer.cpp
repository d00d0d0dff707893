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

#include "live/FrameCheckingSocket.h"
#include "live/LiveKey.h"
#include "live/LiveSnapshot.h"
#include "live/NetworkWarningLimit.h"

namespace corvalen {

namespace {

QByteArray Resource(const QString& name) {
  QFile file(QStringLiteral(":/live/") + name);
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray Sha256Source(const QByteArray& text) {
  return "'sha256-" + QCryptographicHash::hash(text, QCryptographicHash::Sha256).toBase64() + "'";
}

// One machine, whichever way its address came: an IPv4 peer of a dual-stack socket counts as the
// IPv4 address it is.
QString AddressKey(const QHostAddress& address) {
  bool isIPv4 = false;
  const quint32 ipv4 = address.toIPv4Address(&isIPv4);
  return isIPv4 ? QHostAddress(ipv4).toString() : address.toString();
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

// Accepts page connections up to the limits, in all and for each address, and puts a guard on
// each before the HTTP server sees it. Sockets answer at once (no Nagle delay) and keep a small
// send buffer, so a viewer that does not read shows up in our own queue soon instead of hiding
// megabytes in the kernel.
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
    // A viewer's frames are looked at before its WebSocket reads them.
    auto* socket = new FrameCheckingSocket(static_cast<uint64_t>(limits_.messageBytes),
                                           limits_.unfinishedFrameMs, this);
    if (!socket->setSocketDescriptor(descriptor)) {
      delete socket;
      return;
    }
    const QString address = AddressKey(socket->peerAddress());
    int& fromAddress = fromAddress_[address];
    if (open >= limits_.connections || fromAddress >= limits_.connectionsPerAddress) {
      if (fromAddress == 0) fromAddress_.remove(address);
      socket->abort();
      socket->deleteLater();
      return;
    }
    socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
    socket->setSocketOption(QAbstractSocket::SendBufferSizeSocketOption, 64 * 1024);
    auto* guard = new RequestGuard(socket, limits_.requestBytes, limits_.idleMs);
    ++open;
    connect(guard, &QObject::destroyed, this, [this] { --open; });
    // The address keeps its place for as long as the connection lives, as a page or as a
    // viewer: the marker goes with the socket.
    ++fromAddress;
    auto* marker = new QObject(socket);
    connect(marker, &QObject::destroyed, this, [this, address] {
      auto it = fromAddress_.find(address);
      if (it != fromAddress_.end() && --*it <= 0) fromAddress_.erase(it);
    });
    addPendingConnection(socket);
  }

 private:
  LiveTimingServer::Limits limits_;
  QHash<QString, int> fromAddress_;
};

LiveTimingServer::LiveTimingServer(TickSource tick, Limits limits, QObject* parent)
    : QAbstractHttpServer(parent), tick_(std::move(tick)), limits_(limits) {
  NetworkWarningLimit::Install();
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
  for (QWebSocket* socket : old) {
    viewers_.remove(socket);
    Refuse(socket, kCloseOldKey, kReasonOldKey);
  }
  if (!old.isEmpty()) emit ViewersChanged(Viewers());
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
  if (key_.isEmpty() || !SameKey(rest, key_))
    return asked == Route::Updates ? Route::WrongKeyUpdates : Route::WrongKey;
  return asked;
}

bool LiveTimingServer::handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) {
  const Route route = RouteOf(request.url().path(QUrl::FullyEncoded));
  refusal_ = route == Route::Unknown ? 404 : 403;
  RequestGuard* guard = RequestGuard::Of(socket);

  if (IsWebSocketUpgrade(request)) {
    // A page of an old key, or one over the viewers' limits, is let in only to be told why it
    // gets nothing (TakeViewers): a browser shows a page nothing of a refused handshake. The
    // address's connection limit still holds for these.
    if (route != Route::Updates && route != Route::WrongKeyUpdates) return false;
    // The WebSocket takes the connection over: from now on its own limits hold.
    delete guard;
    return true;
  }
  if (guard) guard->Answered();
  if (route != Route::Page && route != Route::Updates) return false;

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
  else
    plain(QByteArrayLiteral("Not found.\n"), Status::NotFound);
}

void LiveTimingServer::TakeViewers() {
  while (hasPendingWebSocketConnections()) {
    QWebSocket* socket = nextPendingWebSocketConnection().release();
    if (!socket) break;
    socket->setParent(this);
    if (!gate_) {
      socket->abort();
      socket->deleteLater();
      continue;
    }
    // The key may have changed since the handshake was asked for.
    if (RouteOf(socket->requestUrl().path(QUrl::FullyEncoded)) != Route::Updates) {
      Refuse(socket, kCloseOldKey, kReasonOldKey);
      continue;
    }
    const QString address = AddressKey(socket->peerAddress());
    if (viewers_.size() >= limits_.viewers || ViewersFrom(address) >= limits_.viewersPerAddress) {
      Refuse(socket, kCloseTooManyViewers, kReasonTooManyViewers);
      continue;
    }
    socket->setMaxAllowedIncomingFrameSize(static_cast<quint64>(limits_.messageBytes));
    socket->setMaxAllowedIncomingMessageSize(static_cast<quint64>(limits_.messageBytes));
    Viewer viewer;
    viewer.address = address;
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

void LiveTimingServer::Refuse(QWebSocket* socket, int code, const char* reason) {
  socket->disconnect(this);
  // Closed once the WebSocket has handled what it has already been handed (a handshake just
  // done leaves some of that queued), which it would otherwise read from a closed connection.
  QMetaObject::invokeMethod(
      socket,
      [socket, code, reason] {
        socket->close(static_cast<QWebSocketProtocol::CloseCode>(code),
                      QString::fromLatin1(reason));
      },
      Qt::QueuedConnection);
  // Gone when the page has answered the close, or soon whatever it does: a refused socket keeps
  // its address's place only that long.
  connect(socket, &QWebSocket::disconnected, socket, &QObject::deleteLater);
  QTimer::singleShot(1000, socket, [socket] {
    socket->abort();
    socket->deleteLater();
  });
}

int LiveTimingServer::ViewersFrom(const QString& address) const {
  int count = 0;
  for (const Viewer& viewer : viewers_) count += viewer.address == address;
  return count;
}

void LiveTimingServer::Beat() {
  const QString beat = QStringLiteral("{\"t\":\"beat\",\"tick\":%1}").arg(tick_());
  const auto all = viewers_.keys();
  for (QWebSocket* socket : all) Send(socket, beat);
}

}  // namespace corvalen
