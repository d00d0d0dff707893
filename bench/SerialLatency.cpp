// How soon a device lap is stamped: the delay from writing "@" to a pseudo-terminal to the stamp
// of the event the poller queues for it, through the real chain (1 ms timer, relay, poller),
// against the floor of a thread blocked in read() on the same kind of link that stamps when it
// wakes. Measured idle, with busy threads, with the window's thread taking no events for two
// seconds, and under a flood of bytes. Times in microseconds.
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <random>
#include <thread>
#include <vector>

#include "io/DeviceInputs.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

using namespace corvalen;

namespace {

uint32_t MicroTick() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

struct NoSwitch : PortIo {
  uint8_t In(int32_t) override { return 0; }
  void Out(int32_t, uint8_t) override {}
};

void Report(const char* what, std::vector<int64_t> d) {
  std::sort(d.begin(), d.end());
  auto at = [&](double q) { return d[static_cast<std::size_t>(q * (d.size() - 1))]; };
  std::printf("%-34s n=%zu  p50=%6lld us  p99=%6lld us  max=%6lld us\n", what, d.size(),
              static_cast<long long>(at(0.5)), static_cast<long long>(at(0.99)),
              static_cast<long long>(d.back()));
}

// Messages of the device chain go to the terminal.
struct PrintedMessages : Messages {
  void Show(const std::string& text) override { std::printf("%s\n", text.c_str()); }
  void ShowError(const std::string& caption, const std::string& text) override {
    std::printf("%s: %s\n", caption.c_str(), text.c_str());
  }
};

// How the events are taken: as they come, or all at once after the window's thread was held.
enum class Window { Taking, HeldTwoSeconds };

void Measure(const char* label, int busyThreads, int samples, Window window = Window::Taking) {
  test::PtyPair chainLink, floorLink;
  floorLink.MakeRaw();

  // The program's own device chain, with COM1 pointed at the pseudo-terminal and stamps in
  // microseconds.
  test::TempDir folder;
  folder.Write("ports.cfg", "COM1=" + chainLink.path + "\n");
  Settings settings;
  settings.ProgramFolder = folder.Path();
  settings.PortDesignator = "COM1";
  PrintedMessages messages;
  NoSwitch io;
  DeviceInputs inputs(settings, messages, &io, &MicroTick);
  inputs.StartRelay();
  inputs.ReadPorts(true);
  inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  if (settings.PortDesignator.empty()) return;
  inputs.StartPoller();
  inputs.StartTimer();

  std::atomic<bool> stop{false};
  std::vector<std::thread> hogs;
  for (int i = 0; i < busyThreads; ++i)
    hogs.emplace_back([&, i] {
      // Anything else on the machine, or the window's thread busy.
      (void)i;
      volatile uint64_t x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });

  std::atomic<uint32_t> floorStamp{0};
  std::thread floorThread([&] {
    char c;
    while (::read(floorLink.slave, &c, 1) == 1) floorStamp.store(MicroTick());
  });

  std::vector<int64_t> chain, floor;
  std::vector<uint32_t> written;
  std::mt19937 random(42);
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(8000 + random() % 4000));
    floorStamp.store(0);
    const uint32_t wroteFloor = MicroTick();
    (void)!::write(floorLink.master, "@", 1);
    const uint32_t wroteChain = MicroTick();
    (void)!::write(chainLink.master, "@", 1);
    written.push_back(wroteChain);
    // The consumer side: take the event as the display tick would.
    DeviceEvent event;
    if (window == Window::Taking) {
      while (!inputs.NextEvent(event)) std::this_thread::sleep_for(std::chrono::microseconds(200));
      chain.push_back(static_cast<int32_t>(event.tick - wroteChain));
    }
    while (floorStamp.load() == 0) std::this_thread::yield();
    floor.push_back(static_cast<int32_t>(floorStamp.load() - wroteFloor));
  }
  if (window == Window::HeldTwoSeconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::size_t k = 0;
    for (DeviceEvent event; inputs.NextEvent(event) && k < written.size(); ++k)
      chain.push_back(static_cast<int32_t>(event.tick - written[k]));
    if (chain.size() != written.size())
      std::printf("  %zu bytes sent, %zu events taken\n", written.size(), chain.size());
  }

  stop.store(true);
  for (auto& h : hogs) h.join();
  inputs.Stop();
  ::close(floorLink.master);
  floorThread.join();

  std::printf("%s\n", label);
  Report("  chain (timer, relay, poller)", chain);
  Report("  floor (thread blocked in read)", floor);
}

// A flood on the line while the window's thread takes nothing: the queue keeps the oldest, drops
// and counts the rest, and an "@" once the window is back is stamped as promptly as ever.
void MeasureFlood(int floodBytes) {
  test::PtyPair link;
  test::TempDir folder;
  folder.Write("ports.cfg", "COM1=" + link.path + "\n");
  Settings settings;
  settings.ProgramFolder = folder.Path();
  settings.PortDesignator = "COM1";
  PrintedMessages messages;
  NoSwitch io;
  DeviceInputs inputs(settings, messages, &io, &MicroTick);
  inputs.StartRelay();
  inputs.ReadPorts(true);
  inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  if (settings.PortDesignator.empty()) return;
  inputs.StartPoller();
  inputs.StartTimer();

  const std::string garbage(4096, 'x');
  const uint32_t began = MicroTick();
  for (int sent = 0; sent < floodBytes; sent += static_cast<int>(garbage.size()))
    (void)!::write(link.master, garbage.data(), garbage.size());
  while (inputs.EventsWaiting() + inputs.DroppedEvents() < static_cast<uint64_t>(floodBytes))
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  const uint32_t read = MicroTick() - began;
  DeviceEvent event;
  while (inputs.NextEvent(event)) {
  }
  const uint32_t wrote = MicroTick();
  (void)!::write(link.master, "@", 1);
  while (!inputs.NextEvent(event)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  std::printf("flood of %d bytes, window taking nothing\n", floodBytes);
  std::printf(
      "  read by the poller in %u us; %llu dropped, %zu kept; next \"@\" stamped %d us "
      "after its write\n",
      read, static_cast<unsigned long long>(inputs.DroppedEvents()), DeviceEventQueue::kCapacity,
      static_cast<int32_t>(event.tick - wrote));
  inputs.Stop();
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int samples = argc > 1 ? std::atoi(argv[1]) : 500;
  Measure("idle", 0, samples);
  Measure("one thread spinning", 1, samples);
  Measure("both cores busy (two threads spinning)", 2, samples);
  Measure("window thread blocked 2 s (about 200 bytes meanwhile)", 0, 200, Window::HeldTwoSeconds);
  MeasureFlood(1 << 20);
  return 0;
}
