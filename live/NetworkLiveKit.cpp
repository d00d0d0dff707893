/*
 * Runs the live timing server behind the kit's interface, and works out the host and the QR image
 * that lead a phone to its page. Calls and snapshots pass straight through an adapter to the
 * server, and viewer counts come back through a callback. Where the server listens and which host
 * the page gets are settled apart: with no address configured it listens on every interface, while
 * the host is looked up among this machine's own addresses. That lookup is made afresh on each
 * call.
 */
#include "live/NetworkLiveKit.h"

#include <qrencode.h>

#include <QHostAddress>
#include <QImage>
#include <QNetworkInterface>

#include "live/LiveTimingServer.h"

namespace corvalen {
namespace {

bool IsPrivateIPv4(const QHostAddress& ip) {
  // The /12 reaches from a second octet of 16 up to 31 (16 + 15), so 32 is already outside.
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
      // Keeps the first fallback but goes on looking, since a later interface may still have a
      // private address.
      if (other.isNull()) other = ip;
    }
  }
  return other.isNull() ? QHostAddress(QHostAddress::LocalHost) : other;
}

class ServerControl : public LiveServerControl {
 public:
  ServerControl(LiveTimingKit::TickSource tick, LiveTimingKit::ViewerCount viewersChanged)
      : server_(std::move(tick)) {
    // With server_ as the context object, the callback runs on the server's thread and the
    // connection ends with the server.
    QObject::connect(
        &server_, &LiveTimingServer::ViewersChanged, &server_,
        [viewersChanged = std::move(viewersChanged)](int viewers) { viewersChanged(viewers); });
  }

  QString Listen(const QString& address, quint16 port) override {
    return server_.Listen(
        address.isEmpty() ? QHostAddress(QHostAddress::Any) : QHostAddress(address), port);
  }
  void Close() override { server_.Close(); }
  quint16 Port() const override { return server_.Port(); }
  void SetKey(const QString& key) override { server_.SetKey(key); }
  void Publish(const QByteArray& snapshot) override { server_.Publish(snapshot); }

 private:
  LiveTimingServer server_;
};

}  // namespace

bool NetworkLiveKit::Available(QString&) { return true; }

// The server is a QObject and belongs to the thread that calls this.
std::unique_ptr<LiveServerControl> NetworkLiveKit::MakeServer(TickSource tick,
                                                              ViewerCount viewersChanged) {
  return std::make_unique<ServerControl>(std::move(tick), std::move(viewersChanged));
}

QString NetworkLiveKit::PageHost(const QString& configured) {
  QHostAddress host(configured);
  // Empty text, or text that is not an IP address, parses to null. A wildcard is good for
  // listening, but a phone cannot open it.
  if (host.isNull() || host == QHostAddress(QHostAddress::Any) ||
      host == QHostAddress(QHostAddress::AnyIPv4))
    host = LanAddress();
  // A URL needs the brackets, or the colons of an IPv6 address would run into the port.
  return host.protocol() == QAbstractSocket::IPv6Protocol
             ? QStringLiteral("[%1]").arg(host.toString())
             : host.toString();
}

QImage NetworkLiveKit::QrCode(const QString& text, int module) {
  const QByteArray bytes = text.toUtf8();
  // The 0 lets the library take the smallest symbol that fits the text; text too long for any
  // symbol gives null, and so a null image.
  QRcode* code = QRcode_encodeString(bytes.constData(), 0, QR_ECLEVEL_M, QR_MODE_8, 1);
  if (!code) return {};
  // Four modules of white all round, as scanners expect.
  constexpr int kQuiet = 4;
  // A symbol 21 modules wide at 4 pixels each gives (21 + 8) * 4 = 116 pixels a side.
  const int side = (code->width + 2 * kQuiet) * module;
  QImage image(side, side, QImage::Format_RGB32);
  image.fill(Qt::white);
  for (int y = 0; y < code->width; ++y)
    for (int x = 0; x < code->width; ++x)
      if (code->data[y * code->width + x] & 1)
        for (int dy = 0; dy < module; ++dy)
          for (int dx = 0; dx < module; ++dx)
            image.setPixel((x + kQuiet) * module + dx, (y + kQuiet) * module + dy, 0xff000000u);
  QRcode_free(code);
  return image;
}

}  // namespace corvalen
