#include "session/LiveTiming.h"

#include "session/RunSession.h"
#include "core/TickCount.h"
#include "live/LiveKey.h"
#include "live/LiveSnapshot.h"

namespace corvalen {

// The server and what it needs, made and used on the server's thread only. The server is made
// when first turned on: the kit's module is loaded then, on this thread, and an HTTP server sets
// up TLS as it is made; a program that never serves a page pays for neither.
struct LiveTiming::Worker {
  std::unique_ptr<LiveServerControl> server;
};

LiveTiming::LiveTiming(RunSession& session, LiveTimingKit* kit, QObject* parent)
    : QObject(parent),
      session_(session),
      kit_(kit),
      anchor_(new QObject),
      worker_(std::make_shared<Worker>()) {
  thread_.setObjectName(QStringLiteral("live timing"));
  anchor_->moveToThread(&thread_);
  thread_.start();
  connect(&session_, &RunSession::Changed, this, &LiveTiming::Feed);
  connect(&session_.Stints(), &StintWatch::RulesChanged, this,
          [this] { SetStintRules(session_.Stints().Rules()); });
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
  stints_.SetRules(session_.Stints().Rules());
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
  const QString address = settings_.address;
  const quint16 port = settings_.port;
  const QString key = settings_.key;
  OnWorker([this, kit = kit_, address, port, key](Worker& w) {
    QString why;
    // Made on its own thread: its sockets and timers belong there.
    if (!w.server) {
      if (!kit)
        why = QStringLiteral("Live timing is not part of this program.");
      else if (kit->Available(why))
        // The page works out the running times from the run's own clock, as the window does.
        w.server = kit->MakeServer([session = &session_] { return session->Tick(); },
                                   [this](int viewers) {
                                     QMetaObject::invokeMethod(
                                         this,
                                         [this, viewers] {
                                           viewers_ = viewers;
                                           emit StateChanged();
                                         },
                                         Qt::QueuedConnection);
                                   });
    }
    quint16 listening = 0;
    if (w.server) {
      w.server->SetKey(key);
      const QString refused = w.server->Listen(address, port);
      if (!refused.isEmpty())
        why = QStringLiteral("Can not listen on port %1: %2").arg(port).arg(refused);
      listening = w.server->Port();
    }
    QMetaObject::invokeMethod(
        this,
        [this, why, listening] {
          if (!settings_.on) return;
          listening_ = why.isEmpty();
          port_ = listening;
          problem_ = why;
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

// The kit is asked only once the server listens: its module is loaded by then.
QString LiveTiming::Address() const {
  if (!listening_) return {};
  return QStringLiteral("http://%1:%2/live/%3")
      .arg(kit_->PageHost(settings_.address))
      .arg(port_)
      .arg(settings_.key);
}

// Every change of the session comes here, the display tick's ten a second included; only a
// change a page shows is built and sent.
void LiveTiming::Feed() {
  if (!settings_.on || !session_.StartedUp()) return;
  const Stopwatch& watch = session_.Watch();
  const Seen now{watch.Table().RowsRevision(), static_cast<int>(watch.State()), watch.StartTick(),
                 watch.HeldTotal(), watch.LastSplit()};
  if (now == seen_) return;
  seen_ = now;
  Publish();
}

void LiveTiming::SetStintRules(const StintRules& rules) {
  if (rules == stints_.Rules()) return;
  stints_.SetRules(rules);
  if (settings_.on && session_.StartedUp()) Publish();
}

void LiveTiming::Publish() {
  QByteArray snapshot = LiveSnapshot(session_.Watch(), session_.DriverFiguresNow(), stints_);
  if (snapshot == sent_) return;  // nothing a page shows has changed
  sent_ = snapshot;
  OnWorker([snapshot = std::move(snapshot)](Worker& w) {
    if (w.server) w.server->Publish(snapshot);
  });
}

void LiveTiming::SaveChoices() {
  if (session_.StartedUp()) settings_.Save(session_.CurrentSettings().ProgramFolder);
}

}  // namespace corvalen
