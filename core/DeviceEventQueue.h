#pragma once

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>

namespace corvalen {

// One thing a timing device did, stamped with the tick at which the device thread saw it.
struct DeviceEvent {
  enum class Source : uint8_t { Serial, Switch };

  uint32_t tick = 0;
  // The wall clock at the same look, in milliseconds since the epoch: the lap's time of day, and
  // what places the event in a run kept across a restart of the program.
  int64_t wallMs = 0;
  Source source = Source::Serial;
  // The byte, or the switch lines that rose: bit 0 DSR (a lap), bit 1 CTS (a clear).
  uint8_t value = 0;
  // Which choice of input it came from. Every event stamped while its port was open counts,
  // whatever was switched or closed since.
  uint64_t origin = 0;
};

// Told by the device thread as it queues events. Both run on that thread and must never wait:
// `stamped` sees each event as it is queued (what keeps a passing whatever the window does),
// `queued` is called once after the events of one look (what wakes whoever takes them).
struct DeviceEventHooks {
  std::function<void(const DeviceEvent&)> stamped;
  std::function<void()> queued;
};

// The device events between the device thread (the one writer) and the display tick (the one
// reader), in the order they happened. Neither side waits for the other. When the reader falls
// so far behind that the queue is full, newer events are dropped and counted: no timing device
// sends this many between two display ticks the window misses (a lap a second for over an hour),
// only a flood of garbage on the line does.
class DeviceEventQueue {
 public:
  static constexpr std::size_t kCapacity = 4096;

  // Writer. False when the event was dropped.
  bool Push(const DeviceEvent& event) {
    const std::size_t tail = tail_.load(std::memory_order_relaxed);
    if (tail - head_.load(std::memory_order_acquire) == kCapacity) {
      dropped_.fetch_add(1, std::memory_order_relaxed);
      return false;
    }
    ring_[tail % kCapacity] = event;
    tail_.store(tail + 1, std::memory_order_release);
    return true;
  }

  // Reader. False when nothing waits.
  bool Pop(DeviceEvent& event) {
    const std::size_t head = head_.load(std::memory_order_relaxed);
    if (head == tail_.load(std::memory_order_acquire)) return false;
    event = ring_[head % kCapacity];
    head_.store(head + 1, std::memory_order_release);
    return true;
  }

  // Events queued and not yet taken.
  std::size_t Waiting() const {
    return tail_.load(std::memory_order_acquire) - head_.load(std::memory_order_acquire);
  }
  // Events dropped since the start.
  uint64_t Dropped() const { return dropped_.load(std::memory_order_relaxed); }

 private:
  std::array<DeviceEvent, kCapacity> ring_{};
  alignas(64) std::atomic<std::size_t> head_{0};
  alignas(64) std::atomic<std::size_t> tail_{0};
  std::atomic<uint64_t> dropped_{0};
};

}  // namespace corvalen
