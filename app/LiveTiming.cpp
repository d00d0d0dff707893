#include "app/LiveTiming.h"

#include <QNetworkInterface>

#include "app/RunSession.h"
#include "base/TickCount.h"
#include "live/LiveKey.h"
#include "live/LiveSnapshot.h"
#include "live/LiveTimingServer.h"

namespace corvalen {
namespace {

bool IsPrivateIPv4(const QHostAddress& ip) {
  for (const char* net : {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16"})
    if (ip.isInSubnet(QHostAddress::parseSubnet(QLatin1String(net)))) return true;
  return false;
}

// The address phones reach this machine at: a private IPv4 address of an interface that is up,
// else any other IPv4 address that is not the loopback.
QHostAddress LanAddress() {
  QHostAddress other;
  for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
    const auto flags = nic.flags();
    if (!(flags & QNetworkInterface::IsUp) || !(flags & QNetworkInterface::IsRunning) ||
        (flags & QNetworkInterface::IsLoopBack))
      continue;
    for (const QNetworkAddressEntry& entry : nic.addressEntries()) {
      const QHostAddress ip = entry.ip();
      if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback()) continue;
      if (IsPrivateIPv4(ip)) return ip;
      if (other.isNull()) other = ip;
    }
  }
  return other.isNull() ? QHostAddress(QHostAddress::LocalHost) : other;
}

}  // namespace

// The server and what it needs, made and used on the server's thread only. The server is made
// when first turned on: an HTTP server sets up TLS as it is made, which costs a program that
// never serves a page its quick start.
struct LiveTiming::Worker {
  std::unique_ptr<LiveTimingServer> server;
};

LiveTiming::LiveTiming(RunSession& session, QObject* parent)
    : QObject(parent),
      session_(session),
      anchor_(new QObject),
      worker_(std::make_shared<Worker>()) {
  thread_.setObjectName(QStringLiteral("live timing"));
  anchor_->moveToThread(&thread_);
  thread_.start();
  connect(&session_, &RunSession::Changed, this, &LiveTiming::Feed);
}

// The server closes its sockets on its own thread, then that thread ends. Nothing here waits for
// a viewer: closing drops connections without a goodbye.
LiveTiming::~LiveTiming() {
  OnWorker([](Worker& w) {
    w.server.reset();
    QThread::currentThread()->quit();
  });
  thread_.wait();
  delete anchor_;
}

void LiveTiming::OnWorker(std::function<void(Worker&)> job) {
  QMetaObject::invokeMethod(
      anchor_, [worker = worker_, job = std::move(job)] { job(*worker); }, Qt::QueuedConnection);
}

void LiveTiming::Restore() {
  settings_ = LiveTimingSettings::Load(session_.CurrentSettings().ProgramFolder);
  if (settings_.on) TurnOn(true);
  emit StateChanged();
}

void LiveTiming::TurnOn(bool on) {
  settings_.on = on;
  if (!on) {
    listening_ = false;
    problem_.clear();
    viewers_ = 0;
    SaveChoices();
    OnWorker([](Worker& w) {
      if (w.server) w.server->Close();
    });
    emit StateChanged();
    return;
  }
  if (!IsUsableLiveKey(settings_.key)) settings_.key = NewLiveKey();
  SaveChoices();
  const QHostAddress address = settings_.address.isEmpty() ? QHostAddress(QHostAddress::Any)
                                                           : QHostAddress(settings_.address);
  const quint16 port = settings_.port;
  const QString key = settings_.key;
  OnWorker([this, address, port, key](Worker& w) {
    // Made on its own thread: its sockets and timers belong there.
    if (!w.server) {
      w.server = std::make_unique<LiveTimingServer>([] { return GetTickCount(); });
      connect(w.server.get(), &LiveTimingServer::ViewersChanged, this, [this](int viewers) {
        viewers_ = viewers;
        emit StateChanged();
      });
    }
    w.server->SetKey(key);
    const QString why = w.server->Listen(address, port);
    const quint16 listening = w.server->Port();
    QMetaObject::invokeMethod(
        this,
        [this, why, listening] {
          if (!settings_.on) return;
          listening_ = why.isEmpty();
          port_ = listening;
          problem_ =
              why.isEmpty()
                  ? QString()
                  : QStringLiteral("Can not listen on port %1: %2").arg(settings_.port).arg(why);
          emit StateChanged();
        },
        Qt::QueuedConnection);
  });
  sent_.clear();
  seen_ = {};
  Feed();
  emit StateChanged();
}

void LiveTiming::NewKey() {
  settings_.key = NewLiveKey();
  SaveChoices();
  OnWorker([key = settings_.key](Worker& w) {
    if (w.server) w.server->SetKey(key);
  });
  emit StateChanged();
}

QString LiveTiming::Address() const {
  QHostAddress host(settings_.address);
  if (host.isNull() || host == QHostAddress(QHostAddress::Any) ||
      host == QHostAddress(QHostAddress::AnyIPv4))
    host = LanAddress();
  const QString shown = host.protocol() == QAbstractSocket::IPv6Protocol
                            ? QStringLiteral("[%1]").arg(host.toString())
                            : host.toString();
  return QStringLiteral("http://%1:%2/live/%3")
      .arg(shown)
      .arg(port_ ? port_ : settings_.port)
      .arg(settings_.key);
}

// Every change of the session comes here, the display tick's ten a second included; only a
// change a page shows is built and sent.
void LiveTiming::Feed() {
  if (!settings_.on || !session_.StartedUp()) return;
  const Stopwatch& watch = session_.Watch();
  const Seen now{watch.Table().Revision(), static_cast<int>(watch.State()), watch.StartTick(),
                 watch.HeldTotal(), watch.LastSplit()};
  if (now == seen_) return;
  seen_ = now;
  Publish();
}

void LiveTiming::Publish() {
  QByteArray snapshot = LiveSnapshot(session_.Watch(), session_.DriverFiguresNow());
  if (snapshot == sent_) return;  // a new selection or focus: nothing a page shows
  sent_ = snapshot;
  OnWorker([snapshot = std::move(snapshot)](Worker& w) {
    if (w.server) w.server->Publish(snapshot);
  });
}

void LiveTiming::SaveChoices() {
  if (session_.StartedUp()) settings_.Save(session_.CurrentSettings().ProgramFolder);
}

}  // namespace corvalen
