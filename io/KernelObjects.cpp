#include "io/KernelObjects.h"

#include <linux/futex.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <climits>
#include <map>
#include <mutex>

namespace corvalen {
namespace {

// The atomic's object representation is the int the kernel compares against.
int* Word(std::atomic<int>& a) { return reinterpret_cast<int*>(&a); }

void FutexWait(std::atomic<int>& word, int expected) {
  ::syscall(SYS_futex, Word(word), FUTEX_WAIT_PRIVATE, expected, nullptr, nullptr, 0);
}

void FutexWake(std::atomic<int>& word, int count) {
  ::syscall(SYS_futex, Word(word), FUTEX_WAKE_PRIVATE, count, nullptr, nullptr, 0);
}

}  // namespace

static_assert(sizeof(std::atomic<int>) == sizeof(int) && std::atomic<int>::is_always_lock_free);

KernelEvent::KernelEvent(bool manualReset, bool initiallySet)
    : manual_(manualReset), state_(initiallySet ? kSignalled : kClear) {}

void KernelEvent::WakeWaiters(int count) {
  if (waiters_.load(std::memory_order_seq_cst) > 0) FutexWake(state_, count);
}

void KernelEvent::Set() {
  int expected = kClear;
  if (!state_.compare_exchange_strong(expected, kSignalled, std::memory_order_seq_cst)) return;
  WakeWaiters(manual_ ? INT_MAX : 1);
}

void KernelEvent::Reset() {
  int expected = kSignalled;
  state_.compare_exchange_strong(expected, kClear, std::memory_order_acq_rel);
}

bool KernelEvent::TryWait() {
  int s = state_.load(std::memory_order_acquire);
  if (s != kSignalled) return false;
  if (manual_) return true;
  return state_.compare_exchange_strong(s, kClear, std::memory_order_acq_rel);
}

bool KernelEvent::Wait() {
  for (;;) {
    int s = state_.load(std::memory_order_acquire);
    if (s == kClosed) return false;
    if (s == kSignalled) {
      if (manual_) return true;
      if (state_.compare_exchange_weak(s, kClear, std::memory_order_acq_rel)) return true;
      continue;
    }
    // Registered before the kernel compares the word: a set after the registration sees the
    // waiter and wakes it; a set before it changed the word, and the wait returns at once.
    waiters_.fetch_add(1, std::memory_order_seq_cst);
    FutexWait(state_, s);
    waiters_.fetch_sub(1, std::memory_order_seq_cst);
  }
}

void KernelEvent::Close() {
  state_.store(kClosed, std::memory_order_seq_cst);
  WakeWaiters(INT_MAX);
}

namespace {

template <typename T>
struct Registry {
  std::mutex lock;
  std::map<std::string, std::weak_ptr<T>> objects;

  template <typename Make>
  std::shared_ptr<T> Get(const std::string& name, Make make) {
    std::lock_guard<std::mutex> guard(lock);
    if (auto existing = objects[name].lock()) return existing;
    auto created = make();
    objects[name] = created;
    return created;
  }
};

Registry<KernelEvent>& Events() {
  static Registry<KernelEvent> registry;
  return registry;
}

Registry<KernelMutex>& Mutexes() {
  static Registry<KernelMutex> registry;
  return registry;
}

}  // namespace

std::shared_ptr<KernelEvent> CreateNamedEvent(const std::string& name, bool manualReset,
                                              bool initiallySet) {
  return Events().Get(name,
                      [&] { return std::make_shared<KernelEvent>(manualReset, initiallySet); });
}

std::shared_ptr<KernelMutex> CreateNamedMutex(const std::string& name) {
  return Mutexes().Get(name, [] { return std::make_shared<KernelMutex>(); });
}

}  // namespace corvalen
