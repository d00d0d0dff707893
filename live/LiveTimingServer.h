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
// bounded, in all and for each address, and a viewer that does not read is dropped rather than
// buffered without end. A page that cannot be served updates is told why in the WebSocket's
// close frame (a browser cannot read the status of a refused handshake): its key is no longer
// the key, or there are too many viewers.
// It lives on a thread of its own, so no viewer can hold up the window.
class LiveTimingServer : public QAbstractHttpServer {
  Q_OBJECT

 public:
  struct Limits {
    int viewers = 64;
    int connections = 128;            // page connections open at once, viewers not counted
    // One machine cannot take every place: its page connections and viewers together, and its
    // viewers (a phone with a few tabs open).
    int connectionsPerAddress = 8;
    int viewersPerAddress = 4;
    qint64 requestBytes = 16 * 1024;  // one request, headers and all
    qint64 messageBytes = 1024;       // one message from a viewer
    qint64 queuedBytes = 256 * 1024;  // waiting to go to one viewer
    int idleMs = 15000;               // a page connection that sends no request is closed
    int unfinishedFrameMs = 5000;     // a viewer's frame that does not come whole closes it
    int beatMs = 5000;                // how often viewers hear that the server is still there
    int syncBurst = 20;               // clock sync requests a viewer may send at once...
    double syncPerSecond = 2;         // ...and on average
  };
  using TickSource = std::function<uint32_t()>;

  // Why a viewer's updates end, in the WebSocket's close frame (codes of the range RFC 6455
  // leaves to applications). The page shows the reason.
  static constexpr int kCloseOldKey = 4001;
  static constexpr char kReasonOldKey[] = "This address is no longer valid: scan the new code";
  static constexpr int kCloseTooManyViewers = 4002;
  static constexpr char kReasonTooManyViewers[] = "Too many viewers";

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
    QString address;
    double tokens = 0;
    QElapsedTimer refilled;
  };
  enum class Route { Page, Updates, WrongKey, WrongKeyUpdates, Unknown };

  Route RouteOf(const QString& path) const;
  void TakeViewers();
  void Answer(QWebSocket* socket, const QString& message);
  void Send(QWebSocket* socket, const QString& message);
  void Drop(QWebSocket* socket);
  // Ends a socket's updates with a reason it can show, and lets it go once the close is sent.
  void Refuse(QWebSocket* socket, int code, const char* reason);
  int ViewersFrom(const QString& address) const;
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
