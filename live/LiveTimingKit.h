#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

class QImage;

namespace corvalen {

// A live timing server as the program drives it, from the thread that made it.
class LiveServerControl {
 public:
  virtual ~LiveServerControl() = default;
  // Listens on the address (empty: every address of this machine) and port; the reason when it
  // cannot, else empty.
  virtual QString Listen(const QString& address, quint16 port) = 0;
  // Stops listening and closes every viewer.
  virtual void Close() = 0;
  virtual quint16 Port() const = 0;
  // A new key: viewers that came with the old one are closed.
  virtual void SetKey(const QString& key) = 0;
  // Sends the run to every viewer.
  virtual void Publish(const QByteArray& snapshot) = 0;
};

// What live timing needs of the network and its libraries: the server, this machine's address
// on the local network, the QR code of the page's address. Only plain Qt types cross it, so the
// program reaches all of it through a module it loads when live timing is first turned on, and
// a start never loads the network libraries.
class LiveTimingKit {
 public:
  using TickSource = std::function<uint32_t()>;
  using ViewerCount = std::function<void(int viewers)>;

  virtual ~LiveTimingKit() = default;
  // False, with the reason, when the kit cannot be had (its module missing or damaged).
  virtual bool Available(QString& why) = 0;
  // A server whose sockets belong to the calling thread; `viewersChanged` is called on that
  // thread. Null when the kit is not available.
  virtual std::unique_ptr<LiveServerControl> MakeServer(TickSource tick,
                                                        ViewerCount viewersChanged) = 0;
  // The host part of the page's address as a phone on the local network reaches it: the
  // configured address, or when that is empty or any, a private IPv4 address of an interface
  // that is up; IPv6 in brackets.
  virtual QString PageHost(const QString& configured) = 0;
  // The QR code of a text, black on white with its quiet zone, `module` pixels per module; a
  // null image when the text does not fit in a code.
  virtual QImage QrCode(const QString& text, int module) = 0;
};

}  // namespace corvalen
