#include "live/FrameCheckingSocket.h"

#include <QByteArray>
#include <QTimer>
#include <QWebSocketProtocol>
#include <algorithm>
#include <cstring>

#include "live/ClientFrameScan.h"

namespace corvalen {

FrameCheckingSocket::FrameCheckingSocket(uint64_t maxPayload, int unfinishedFrameMs,
                                         QObject* parent)
    : QTcpSocket(parent), maxPayload_(maxPayload) {
  // The WebSocket sees only whole frames, so its own wait for the rest of one never starts: a
  // frame still unfinished after as long as it would wait ends the connection as it would.
  unfinished_.setSingleShot(true);
  unfinished_.setInterval(unfinishedFrameMs);
  connect(&unfinished_, &QTimer::timeout, this, [this] {
    if (failed_) return;
    if (Look() < QTcpSocket::bytesAvailable()) Fail(QWebSocketProtocol::CloseCodeGoingAway);
  });
}

qint64 FrameCheckingSocket::bytesAvailable() const {
  // Looking changes only this socket's own bookkeeping, never what Qt keeps.
  return const_cast<FrameCheckingSocket*>(this)->Look();
}

qint64 FrameCheckingSocket::Look() {
  const qint64 buffered = QTcpSocket::bytesAvailable();
  if (!upgraded_ || looking_ || !isOpen()) return buffered;
  if (buffered < seen_) checked_ -= std::min(checked_, seen_ - buffered);
  seen_ = buffered;
  if (!failed_ && buffered > checked_) {
    looking_ = true;
    const QByteArray unchecked = peek(buffered).mid(checked_);
    looking_ = false;
    const ClientFrameScan scan =
        ClientFrameScan::Of(reinterpret_cast<const unsigned char*>(unchecked.constData()),
                            static_cast<size_t>(unchecked.size()), maxPayload_);
    checked_ += static_cast<qint64>(scan.whole);
    // The wait is for one frame: it starts afresh when a frame is whole.
    if (scan.whole > 0) unfinished_.stop();
    if (scan.verdict == ClientFrameScan::Verdict::Unmasked)
      Fail(QWebSocketProtocol::CloseCodeProtocolError);
    else if (scan.verdict == ClientFrameScan::Verdict::TooLong)
      Fail(QWebSocketProtocol::CloseCodeTooMuchData);
    else if (buffered > checked_ && !unfinished_.isActive())
      unfinished_.start();
  }
  return std::min(checked_, buffered);
}

void FrameCheckingSocket::Fail(int code) {
  failed_ = true;
  // Closed from the event queue: a look happens inside the WebSocket's own reading, which must
  // not see its connection change under it.
  QMetaObject::invokeMethod(
      this,
      [this, code] {
        const char status[2] = {static_cast<char>(code >> 8), static_cast<char>(code & 0xff)};
        QByteArray close("\x88\x02", 2);
        close.append(status, 2);
        // The client may have gone meanwhile: there is nobody to tell.
        if (state() == QAbstractSocket::ConnectedState) write(close);
        closed_ = true;
        disconnectFromHost();
        // A client that does not read does not keep its place.
        QTimer::singleShot(1000, this, [this] { abort(); });
      },
      Qt::QueuedConnection);
}

qint64 FrameCheckingSocket::writeData(const char* data, qint64 size) {
  // After our close nothing more may be sent; the WebSocket, which does not know of it yet,
  // is told its frames went out. Until then it answers the frames before the bad one.
  if (closed_) return size;
  static constexpr char kUpgraded[] = "HTTP/1.1 101";
  if (!upgraded_ && size >= qint64(sizeof kUpgraded - 1) &&
      std::memcmp(data, kUpgraded, sizeof kUpgraded - 1) == 0) {
    // The handshake has been read whole before it is answered: what is buffered now, and all
    // that comes after, are frames.
    upgraded_ = true;
    seen_ = QTcpSocket::bytesAvailable();
    checked_ = 0;
  }
  return QTcpSocket::writeData(data, size);
}

}  // namespace corvalen
