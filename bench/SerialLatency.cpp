// How soon a device lap is stamped: the delay from writing "@" to a pseudo-terminal to the
// SerialTick the poller gives it, through the real chain (1 ms timer, relay, poller), against the
// floor of a thread blocked in read() on the same kind of link that stamps when it wakes.
// Measured idle and with a busy "UI thread" (a thread that never sleeps). Times in microseconds.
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
#include "io/TickCpu.h"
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

void Measure(const char* label, int busyThreads, int samples) {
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
  InputHandoff& handoff = inputs.Handoff();

  std::atomic<bool> stop{false};
  std::vector<std::thread> hogs;
  for (int i = 0; i < busyThreads; ++i)
    hogs.emplace_back([&, i] {
      // The first stands for the user-interface thread, which the program keeps off the tick
      // chain's processor; a second is anything else on the machine.
      if (i == 0) KeepOffTickCpu();
      volatile uint64_t x = 0;
      while (!stop.load(std::memory_order_relaxed)) x = x + 1;
    });

  std::atomic<uint32_t> floorStamp{0};
  std::thread floorThread([&] {
    char c;
    while (::read(floorLink.slave, &c, 1) == 1) floorStamp.store(MicroTick());
  });

  std::vector<int64_t> chain, floor;
  std::mt19937 random(42);
  for (int i = 0; i < samples; ++i) {
    std::this_thread::sleep_for(std::chrono::microseconds(8000 + random() % 4000));
    floorStamp.store(0);
    const uint32_t wroteFloor = MicroTick();
    (void)!::write(floorLink.master, "@", 1);
    const uint32_t wroteChain = MicroTick();
    (void)!::write(chainLink.master, "@", 1);
    // The consumer side: take the batch as the display tick would.
    while (handoff.SerialPending.load(std::memory_order_acquire) == 0)
      std::this_thread::sleep_for(std::chrono::microseconds(200));
    chain.push_back(static_cast<int32_t>(handoff.SerialTick - wroteChain));
    char buffer[256];
    inputs.Read(buffer, static_cast<uint32_t>(handoff.SerialCount));
    handoff.SerialPending.store(0, std::memory_order_release);
    while (floorStamp.load() == 0) std::this_thread::yield();
    floor.push_back(static_cast<int32_t>(floorStamp.load() - wroteFloor));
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

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const int samples = argc > 1 ? std::atoi(argv[1]) : 500;
  Measure("idle", 0, samples);
  Measure("UI thread busy (one thread spinning)", 1, samples);
  Measure("both cores busy (two threads spinning)", 2, samples);
  return 0;
}
