#pragma once

#include <atomic>
#include <memory>
#include <string>

namespace corvalen {

// Events and a mutex that behave like the named kernel objects the tick chain was designed
// around: creating a name that exists gives the same object. An event is an atomic word with the
// futex system calls directly beneath it: a waiter sleeps in the kernel at once (no spinning or
// yielding first), and a set with nobody waiting is no system call at all, which keeps the
// thousand wake-ups a second of the tick chain cheap.
class KernelEvent {
 public:
  KernelEvent(bool manualReset, bool initiallySet);
  ~KernelEvent();
  KernelEvent(const KernelEvent&) = delete;
  KernelEvent& operator=(const KernelEvent&) = delete;

  void Set();
  void Reset();
  // A try that never blocks; an auto-reset event is consumed by a successful try.
  bool TryWait();
  // Blocks until signalled; false once the event has been closed, which is never a signal.
  bool Wait();
  // Wakes every waiter with false; later waits and sets do nothing.
  void Close();

  // Waits for the event or for fd to have something to read, whichever comes first, at most
  // timeoutMs. A signal is consumed as Wait consumes it; when both have come, the signal wins.
  enum class Wake { Signalled, Readable, TimedOut, Closed };
  Wake WaitOrReadable(int fd, int timeoutMs);

 private:
  static constexpr int kClear = 0;
  static constexpr int kSignalled = 1;
  static constexpr int kClosed = 2;

  void WakeWaiters(int count);
  int Doorbell();
  // Consumes the signal if there is one: Signalled or Closed, or nothing when clear.
  bool Take(Wake& wake);

  const bool manual_;
  std::atomic<int> state_;
  std::atomic<int> waiters_{0};  // so a set with nobody waiting makes no system call
  // A waiter in poll() cannot sleep on the futex, so a set also rings an eventfd it watches.
  std::atomic<int> pollers_{0};
  std::atomic<int> doorbell_{-1};
};

// Only ever tried, never waited on.
class KernelMutex {
 public:
  bool TryLock() { return !held_.exchange(true, std::memory_order_acquire); }
  void Release() { held_.store(false, std::memory_order_release); }

 private:
  std::atomic<bool> held_{false};
};

std::shared_ptr<KernelEvent> CreateNamedEvent(const std::string& name, bool manualReset,
                                              bool initiallySet);
std::shared_ptr<KernelMutex> CreateNamedMutex(const std::string& name);

}  // namespace corvalen
