#pragma once

#include <QAbstractHttpServer>
#include <QByteArray>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QString>
#include <QTimer>
#include <functional>

class QWebSocket;

namespace corvalen {

class ConnectionGate;

// The live timing server: one page and a WebSocket of updates, under /live/<key>. It only
// serves; nothing a viewer sends changes anything but its own clock sync. Requests without the
// right key get 403, other paths 404. Viewers, page connections, requests and messages are
// bounded, and a viewer that does not read is dropped rather than buffered without end.
// It lives on a thread of its own, so no viewer can hold up the window.
class LiveTimingServer : public QAbstractHttpServer {
  Q_OBJECT

 public:
  struct Limits {
    int viewers = 64;
    int connections = 128;            // page connections open at once, viewers not counted
    qint64 requestBytes = 16 * 1024;  // one request, headers and all
    qint64 messageBytes = 1024;       // one message from a viewer
    qint64 queuedBytes = 256 * 1024;  // waiting to go to one viewer
    int idleMs = 15000;               // a page connection that sends no request is closed
    int beatMs = 5000;                // how often viewers hear that the server is still there
    int syncBurst = 20;               // clock sync requests a viewer may send at once...
    double syncPerSecond = 2;         // ...and on average
  };
  using TickSource = std::function<uint32_t()>;

  explicit LiveTimingServer(TickSource tick, Limits limits, QObject* parent = nullptr);
  explicit LiveTimingServer(TickSource tick, QObject* parent = nullptr)
      : LiveTimingServer(std::move(tick), Limits{}, parent) {}
  ~LiveTimingServer() override;

  // Listens on the address and port; the reason when it cannot, else empty.
  QString Listen(const QHostAddress& address, quint16 port);
  // Stops listening and closes every viewer and page connection.
  void Close();
  bool IsListening() const { return gate_ != nullptr; }
  quint16 Port() const;
  // A new key: viewers that came with the old one are closed.
  void SetKey(const QString& key);
  // Sends the run to every viewer; new viewers get the latest one first.
  void Publish(const QByteArray& snapshot);
  int Viewers() const { return static_cast<int>(viewers_.size()); }
  // The page exactly as it is served.
  const QByteArray& Page() const { return page_; }

 signals:
  void ViewersChanged(int viewers);

 protected:
  bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
  void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

 private:
  struct Viewer {
    double tokens = 0;
    QElapsedTimer refilled;
  };
  enum class Route { Page, Updates, WrongKey, Unknown };

  Route RouteOf(const QString& path) const;
  void TakeViewers();
  void Answer(QWebSocket* socket, const QString& message);
  void Send(QWebSocket* socket, const QString& message);
  void Drop(QWebSocket* socket);
  void Beat();

  TickSource tick_;
  Limits limits_;
  QString key_;
  QByteArray page_;
  QByteArray contentPolicy_;
  ConnectionGate* gate_ = nullptr;
  QHash<QWebSocket*, Viewer> viewers_;
  QByteArray snapshot_;
  QTimer beat_;
  int refusal_ = 404;  // what the last request that was not served gets
};

}  // namespace corvalen
