#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QThread>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/StintBook.h"
#include "live/LiveTimingKit.h"
#include "session/LiveTimingSettings.h"

namespace corvalen {

class RunSession;

// Live timing for the pit wall: watches the run session and keeps every viewer's page up to
// date through the live timing server, which runs on a thread of its own. The run reaches the
// server as one snapshot per change, handed over without waiting, so a viewer can never hold up
// the window or a lap. The server and the address come from the kit, which the server's thread
// asks for when live timing is first turned on. It has no widgets: the live timing window and
// the tests drive it.
class LiveTiming : public QObject {
  Q_OBJECT

 public:
  // Without a kit, live timing says so when turned on.
  LiveTiming(RunSession& session, LiveTimingKit* kit, QObject* parent = nullptr);
  ~LiveTiming() override;

  // After the session's start-up: the choices in "corvalen.ini", and the server on again when
  // it was on at exit.
  void Restore();
  void TurnOn(bool on);
  // A new key in the address: pages opened with the old one are closed.
  void NewKey();

  bool On() const { return settings_.on; }
  const LiveTimingSettings& Choices() const { return settings_; }
  bool Listening() const { return listening_; }
  quint16 Port() const { return port_; }
  // Why the server is not listening though it is on; empty when all is well.
  const QString& Problem() const { return problem_; }
  int Viewers() const { return viewers_; }
  // The page's address as a phone on the local network opens it; empty until the server listens.
  QString Address() const;
  // What serves the page; it has the address's QR code too.
  LiveTimingKit* Kit() const { return kit_; }
  // The stint rules the page marks stints by and shows the maximum of: read from
  // "corvalen.ini" by Restore, and given again whenever they change.
  void SetStintRules(const StintRules& rules);

 signals:
  // On or off, listening, the address or the viewer count changed.
  void StateChanged();

 private:
  struct Worker;
  void Feed();
  void Publish();
  void SaveChoices();
  void OnWorker(std::function<void(Worker&)> job);

  RunSession& session_;
  LiveTimingKit* kit_;
  LiveTimingSettings settings_;
  bool listening_ = false;
  quint16 port_ = 0;
  QString problem_;
  int viewers_ = 0;
  StintBook stints_;  // follows the run's table lap by lap
  // What was sent last, and what it was built from, so an unchanged run is not built again.
  QByteArray sent_;
  struct Seen {
    uint64_t revision = ~uint64_t{0};
    int state = -1;
    uint32_t start = 0;
    int32_t held = 0, lastSplit = 0;
    bool operator==(const Seen&) const = default;
  } seen_;

  QThread thread_;
  QObject* anchor_;                 // lives on thread_: the worker's jobs run in its name
  std::shared_ptr<Worker> worker_;  // touched on thread_ only
};

}  // namespace corvalen
