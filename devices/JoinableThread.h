#pragma once

#include <QThread>
#include <atomic>
#include <climits>

namespace corvalen {

// A QThread whose end is published through an atomic of our own. QThread::wait() synchronises
// through Qt's internal futex-based mutex, which a thread sanitizer cannot see into, so after a
// plain wait() everything the thread touched looks racy to it. Join() waits, then reads the flag
// the thread released as its very last step, which makes the end of Loop() visibly happen before
// whatever the joining thread does next (closing events, freeing the objects the loop used).
class JoinableThread : public QThread {
 public:
  using QThread::QThread;

  // True once the thread has ended (or was never started); false when the time ran out.
  bool Join(unsigned long ms = ULONG_MAX) {
    if (!wait(ms)) return false;
    (void)ended_.load(std::memory_order_acquire);
    return true;
  }

 protected:
  virtual void Loop() = 0;

 private:
  void run() final {
    Loop();
    ended_.store(true, std::memory_order_release);
  }

  std::atomic<bool> ended_{false};
};

}  // namespace corvalen
