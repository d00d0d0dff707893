#pragma once

#include <QTcpSocket>
#include <QTimer>
#include <cstdint>

namespace corvalen {

// A page connection's socket that, once it has been upgraded to a WebSocket, lets the WebSocket
// read only whole frames it has looked at (ClientFrameScan). A frame that breaks the rules is
// never read: the connection is closed with the status RFC 6455 gives (1002 for an unmasked
// frame, 1009 for one too long), and nothing is sent after that close.
//
// Qt's WebSocket reads a frame only after bytesAvailable() has said it is all there, so this
// socket answers bytesAvailable() with the checked bytes only. It knows how much the WebSocket
// has read by how much the buffer shrank since it last looked, and what has come since by how
// much it grew: between two looks, the buffer is either read (inside the WebSocket's handling,
// which looks before every read) or filled (in the event loop), never both.
class FrameCheckingSocket : public QTcpSocket {
 public:
  // maxPayload: the longest frame a client may send. unfinishedFrameMs: how long a frame may
  // take to come whole.
  FrameCheckingSocket(uint64_t maxPayload, int unfinishedFrameMs, QObject* parent);

  qint64 bytesAvailable() const override;

 protected:
  qint64 writeData(const char* data, qint64 size) override;

 private:
  qint64 Look();
  void Fail(int code);

  uint64_t maxPayload_;
  bool upgraded_ = false;  // the handshake's answer went out: what comes now are frames
  bool failed_ = false;    // a frame broke the rules: nothing from it on is read
  bool closed_ = false;    // our close frame is written: nothing more is sent
  bool looking_ = false;
  qint64 seen_ = 0;     // the buffer's size at the last look
  qint64 checked_ = 0;  // bytes at the buffer's head that are whole, checked frames
  QTimer unfinished_;   // runs while a frame has begun to come but is not whole
};

}  // namespace corvalen
