// How soon a device lap is stamped: the delay from writing "@" to a pseudo-terminal to the stamp
// of the event the device thread queues for it, against the floor of a thread blocked in read()
// on the same kind of link that stamps when it wakes. Measured idle, with busy threads, with the
// window's thread taking no events for two seconds, and under a flood of bytes; the delay from a
// switch contact closing (fake modem lines a bench thread sets) to the stamp of its edge, with the
// lines sampled every millisecond and with the thread waiting for them to change; and what a
// switch costs while nothing happens, both ways. Times in microseconds.
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "core/TickCount.h"
#include "devices/DeviceInputs.h"
#include "tests/support/PtyPair.h"
#include "tests/support/TempDir.h"

using namespace corvalen;

namespace {

uint32_t MicroTick() {
  return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::microseconds>(
                                   std::chrono::steady_clock::now().time_since_epoch())
                                   .count());
}

// Contacts a bench thread closes and opens, noting when it closed them. Waitable, they play a
// driver that says when a line changes: the device thread sleeps in poll() on an eventfd the
// bench writes as it closes the contact (a signal ends that sleep, as it ends the real wait).
struct BenchContacts : SwitchLines {
  explicit BenchContacts(bool waitable = false)
      : waitable(waitable), changed(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}
  ~BenchContacts() override { ::close(changed); }
  bool Open(const std::string&) override { return true; }
  bool Read(ModemLines& lines) override {
    lines.dsr = dsr.load(std::memory_order_acquire);
    seen = lines.dsr;
    return true;
  }
  bool CanWait() const override { return waitable; }
  LinesWait Look(ModemChanges& changes) override {
    const bool now = dsr.load(std::memory_order_acquire);
    changes = {{now, false}, now != seen ? 1u : 0u, 0};
    seen = now;
    return LinesWait::Changed;
  }
  LinesWait Wait(ModemChanges& changes) override {
    for (;;) {
      if (Look(changes) == LinesWait::Changed && changes.dsrChanges != 0) return LinesWait::Changed;
      pollfd fd{changed, POLLIN, 0};
      if (::poll(&fd, 1, -1) < 0 && errno == EINTR) return LinesWait::Interrupted;
      uint64_t count = 0;
      (void)!::read(changed, &count, sizeof count);
    }
  }
  void Close() override {}
  void Set(bool closed) {
    dsr.store(closed, std::memory_order_release);
    const uint64_t one = 1;
    (void)!::write(changed, &one, sizeof one);
  }

  const bool waitable;
  const int changed;
  std::atomic<bool> dsr{false};
  bool seen = false;  // the device thread's own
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
  BenchContacts contacts;
  DeviceInputs inputs(settings, messages, &contacts, &MicroTick);
  inputs.ReadPorts(true);
  inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  if (settings.PortDesignator.empty()) return;
  inputs.Start();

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
  Report("  device thread", chain);
  Report("  floor (thread blocked in read)", floor);
}

// A flood of noise on the line while the window's thread takes nothing: it is counted, never
// queued, and an "@" after it is stamped as promptly as ever.
void MeasureFlood(int floodBytes) {
  test::PtyPair link;
  test::TempDir folder;
  folder.Write("ports.cfg", "COM1=" + link.path + "\n");
  Settings settings;
  settings.ProgramFolder = folder.Path();
  settings.PortDesignator = "COM1";
  PrintedMessages messages;
  BenchContacts contacts;
  DeviceInputs inputs(settings, messages, &contacts, &MicroTick);
  inputs.ReadPorts(true);
  inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  if (settings.PortDesignator.empty()) return;
  inputs.Start();

  const std::string garbage(4096, 'x');
  const uint32_t began = MicroTick();
  for (int sent = 0; sent < floodBytes; sent += static_cast<int>(garbage.size()))
    (void)!::write(link.master, garbage.data(), garbage.size());
  while (inputs.IgnoredBytes() < static_cast<uint64_t>(floodBytes))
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
      "  read by the device thread in %u us; %llu ignored, %llu dropped; next \"@\" stamped %d "
      "us after its write\n",
      read, static_cast<unsigned long long>(inputs.IgnoredBytes()),
      static_cast<unsigned long long>(inputs.DroppedEvents()),
      static_cast<int32_t>(event.tick - wrote));
  inputs.Stop();
}

// The switch: a contact closes at a random moment; sampled, its edge is stamped at the next
// millisecond's sample; waited for, at the wake its change causes.
void MeasureSwitch(bool waited, int busyThreads, int samples) {
  test::TempDir folder;
  Settings settings;
  settings.ProgramFolder = folder.Path();
  settings.PortDesignator = "SW1";
  PrintedMessages messages;
  BenchContacts contacts(waited);
  DeviceInputs inputs(settings, messages, &contacts, &MicroTick);
  inputs.ReadPorts(true);
  inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  inputs.Start();
  std::atomic<bool> stop{false};
  std::vector<std::thread> hogs;
  for (int i = 0; i < busyThreads; ++i)
    hogs.emplace_back([&] {
      volatile uint64_t x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });
  std::vector<int64_t> edges;
  std::mt19937 random(7);
  for (int i = 0; i < samples; ++i) {
    // Open long enough to settle (the hold-off counts in the stamps' unit, microseconds here).
    // The last stretch is spun, not slept: a thread woken from a sleep on a busy machine tends to
    // run just after the device thread's sample, which would close every contact at the same
    // phase of its millisecond instead of at any moment, as a real contact closes.
    std::this_thread::sleep_for(std::chrono::milliseconds(8));
    const uint32_t at = MicroTick() + 1000 + static_cast<uint32_t>(random() % 3000);
    while (TickDiff(MicroTick(), at) < 0) {
    }
    const uint32_t closed = MicroTick();
    contacts.Set(true);
    DeviceEvent event;
    while (!inputs.NextEvent(event)) std::this_thread::sleep_for(std::chrono::microseconds(200));
    edges.push_back(static_cast<int32_t>(event.tick - closed));
    std::this_thread::sleep_for(std::chrono::milliseconds(3));
    contacts.Set(false);
  }
  stop.store(true);
  for (auto& h : hogs) h.join();
  inputs.Stop();
  std::printf("switch edges, %s, %d threads spinning\n", waited ? "waited for" : "sampled",
              busyThreads);
  Report("  contact closed to edge stamped", edges);
}

// A switch selected and nothing happening for `seconds`: the CPU the process takes (the device
// thread's, while this thread sleeps) and how often its threads woke.
void MeasureSwitchIdle(bool waited, int seconds) {
  test::TempDir folder;
  Settings settings;
  settings.ProgramFolder = folder.Path();
  settings.PortDesignator = "SW1";
  PrintedMessages messages;
  BenchContacts contacts(waited);
  DeviceInputs inputs(settings, messages, &contacts, &MicroTick);
  inputs.ReadPorts(true);
  inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  inputs.Start();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const auto cpuUs = [] {
    timespec t{};
    ::clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e6 + static_cast<double>(t.tv_nsec) / 1e3;
  };
  const auto wakes = [] {
    rusage use{};
    ::getrusage(RUSAGE_SELF, &use);
    return use.ru_nvcsw + use.ru_nivcsw;
  };
  const double cpuBefore = cpuUs();
  const long wakesBefore = wakes();
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  const double cpu = cpuUs() - cpuBefore;
  const long woke = wakes() - wakesBefore;
  inputs.Stop();
  std::printf(
      "switch idle over %d s, %s: %.2f%% of one core, %.1f wake-ups a second, %.1f us of CPU "
      "a wake\n",
      seconds, waited ? "waited for" : "sampled", cpu / (seconds * 1e4),
      static_cast<double>(woke) / seconds, woke > 0 ? cpu / static_cast<double>(woke) : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  // serial_latency [samples] [serial|switch|idle] [idle seconds]: every part unless one is named.
  const int samples = argc > 1 ? std::atoi(argv[1]) : 500;
  const std::string part = argc > 2 ? argv[2] : "";
  const int idleSeconds = argc > 3 ? std::atoi(argv[3]) : 10;
  if (part.empty() || part == "serial") {
    Measure("idle", 0, samples);
    Measure("one thread spinning", 1, samples);
    Measure("both cores busy (two threads spinning)", 2, samples);
    Measure("window thread blocked 2 s (about 200 bytes meanwhile)", 0, 200,
            Window::HeldTwoSeconds);
    MeasureFlood(1 << 20);
  }
  if (part.empty() || part == "switch") {
    for (const bool waited : {false, true}) {
      MeasureSwitch(waited, 0, samples);
      MeasureSwitch(waited, 2, samples);
    }
  }
  if (part.empty() || part == "idle") {
    MeasureSwitchIdle(false, idleSeconds);
    MeasureSwitchIdle(true, idleSeconds);
  }
  return 0;
}
