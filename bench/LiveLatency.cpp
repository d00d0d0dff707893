// Live timing's goals, measured on loopback: the time from a device's "@" written to the serial
// line (a pseudo-terminal) to each viewer's update at 64 viewers (p50, p99, max), and what a
// pressed lap costs the window's thread with live timing off, on with no viewer and on with 64.
// Laps alternate: a byte, whose way to the page is timed from the write, and a press, whose call
// is timed. The display tick runs as in the program; the byte's lap must not wait for it. The
// viewers run on a thread of their own, as phones would be elsewhere.
//   build/bench/live_latency [laps] [viewers]
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTcpServer>
#include <QThread>
#include <QTimer>
#include <QWebSocket>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "session/LiveTiming.h"
#include "session/RunSession.h"
#include "live/NetworkLiveKit.h"
#include "core/ConfigFile.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSound.h"
#include "tests/support/PtyPair.h"
#include "tests/support/SessionServices.h"
#include "tests/support/TempDir.h"

using namespace corvalen;
using Clock = std::chrono::steady_clock;

namespace {

void Pump(int ms) {
  QEventLoop loop;
  QTimer::singleShot(ms, &loop, &QEventLoop::quit);
  loop.exec();
}

// The viewers: each keeps the arrival time of every run message it gets.
class Viewers : public QObject {
 public:
  void Open(const QUrl& url, int count) {
    for (int i = 0; i < count; ++i) {
      auto* socket = new QWebSocket(QString(), QWebSocketProtocol::VersionLatest, this);
      const std::size_t index = arrivals_.size();
      arrivals_.emplace_back();
      connect(socket, &QWebSocket::textMessageReceived, this, [this, index](const QString& m) {
        if (!m.startsWith(QStringLiteral("{\"t\":\"run\""))) return;
        const std::lock_guard lock(mutex_);
        arrivals_[index].push_back(Clock::now());
      });
      socket->open(url);
    }
  }
  std::vector<std::vector<Clock::time_point>> Arrivals() {
    const std::lock_guard lock(mutex_);
    return arrivals_;
  }

 private:
  std::mutex mutex_;
  std::vector<std::vector<Clock::time_point>> arrivals_;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<std::size_t>(p * static_cast<double>(v.size())))];
}

quint16 FreePort() {
  QTcpServer probe;
  probe.listen(QHostAddress::LocalHost, 0);
  return probe.serverPort();
}

struct Figures {
  std::vector<double> lapCallUs;   // the window's thread: one TakeLap with everything it sets off
  std::vector<double> toViewerMs;  // lap to each viewer's update
};

Figures Run(int laps, int viewerCount, bool live) {
  test::TempDir dir;
  Settings defaults;
  SetDefaultSettings(defaults);
  test::PtyPair device;
  if (device.path.empty()) std::fprintf(stderr, "no pseudo-terminal\n");
  defaults.PortDesignator = "COM1";
  dir.Write("lap.cfg", FormatParameters(defaults));
  dir.Write("ports.cfg", "COM1=" + device.path + "\n");
  const quint16 port = FreePort();
  if (live)
    dir.Write("corvalen.ini", "[LiveTiming]\nOn=true\nPort=" + std::to_string(port) +
                                  "\nKey=benchKey0123456789abcd\nAddress=127.0.0.1\n");
  SystemClock clock;
  test::FakeMessages messages;
  test::FakeSound sound;
  AppServices services = test::SessionServices(&messages, &sound, &clock);
  services.programFolder = dir.Path();
  RunSession session(services);
  session.StartUp();
  if (!session.StartTicking()) std::fprintf(stderr, "the millisecond timer does not run\n");
  NetworkLiveKit kit;
  LiveTiming timing(session, &kit);
  timing.Restore();
  for (int i = 0; i < 200 && live && !timing.Listening(); ++i) Pump(10);

  QThread viewerThread;
  auto* viewers = new Viewers;
  viewers->moveToThread(&viewerThread);
  viewerThread.start();
  const QUrl url(QStringLiteral("ws://127.0.0.1:%1/live/benchKey0123456789abcd/ws").arg(port));
  QMetaObject::invokeMethod(viewers,
                            [viewers, url, viewerCount] { viewers->Open(url, viewerCount); });
  for (int i = 0; i < 300 && timing.Viewers() < viewerCount; ++i) Pump(10);
  if (timing.Viewers() < viewerCount) std::fprintf(stderr, "only %d viewers\n", timing.Viewers());
  Pump(200);
  const auto before = viewers->Arrivals();

  Figures f;
  std::vector<Clock::time_point> lapAt;
  session.Start();
  Pump(100);
  std::vector<bool> fromByte;
  for (int lap = 0; lap < laps; ++lap) {
    const bool byte = lap % 2 == 0;
    const auto t0 = Clock::now();
    if (byte) {
      if (!device.Send("@")) std::fprintf(stderr, "the byte was not written\n");
    } else {
      session.TakeLap(clock.Tick());
      f.lapCallUs.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
    }
    lapAt.push_back(t0);
    fromByte.push_back(byte);
    // A lap every 100 ms, at a random phase to the display tick.
    Pump(100 + static_cast<int>(Clock::now().time_since_epoch().count() % 37));
  }
  Pump(300);
  const auto after = viewers->Arrivals();
  for (std::size_t v = 0; v < after.size(); ++v) {
    // The start's update comes first, then one per lap.
    const std::size_t first = before[v].size() + 1;
    for (std::size_t lap = 0; lap < lapAt.size() && first + lap < after[v].size(); ++lap)
      if (fromByte[lap])
        f.toViewerMs.push_back(
            std::chrono::duration<double, std::milli>(after[v][first + lap] - lapAt[lap]).count());
    if (after[v].size() < first + lapAt.size())
      std::fprintf(stderr, "viewer %zu missed %zu updates\n", v,
                   first + lapAt.size() - after[v].size());
  }
  QMetaObject::invokeMethod(viewers, [viewers] { delete viewers; });
  viewerThread.quit();
  viewerThread.wait();
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-34s lap call: p50 %7.1f us  p99 %7.1f us  max %7.1f us", what,
              Percentile(f.lapCallUs, 0.5), Percentile(f.lapCallUs, 0.99),
              Percentile(f.lapCallUs, 1.0));
  if (!f.toViewerMs.empty())
    std::printf("   byte to viewer (%zu): p50 %.2f ms  p99 %.2f ms  max %.2f ms",
                f.toViewerMs.size(), Percentile(f.toViewerMs, 0.5), Percentile(f.toViewerMs, 0.99),
                Percentile(f.toViewerMs, 1.0));
  std::printf("\n");
}

}  // namespace

int main(int argc, char* argv[]) {
  QCoreApplication app(argc, argv);
  const int laps = argc > 1 ? std::atoi(argv[1]) : 100;
  const int viewers = argc > 2 ? std::atoi(argv[2]) : 64;
  Print("live timing off", Run(laps, 0, false));
  Print("live timing on, no viewer", Run(laps, 0, true));
  Print(("live timing on, " + std::to_string(viewers) + " viewers").c_str(),
        Run(laps, viewers, true));
  return 0;
}
