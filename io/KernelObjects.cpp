/*
 * Blocks and wakes threads on an event held in one atomic word: clear, signalled or closed. Plain
 * waiters sleep on that word by futex; a waiter that also watches a descriptor sleeps in poll()
 * beside an eventfd. Both kinds count themselves before a last check of the word, and a set or
 * close changes the word before it reads the counts, so neither side misses the other. Named
 * objects come from registries that share one object per name while somebody holds it.
 */
#include "io/KernelObjects.h"

#include <linux/futex.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <map>
#include <mutex>

namespace corvalen {
namespace {

// The atomic's object representation is the int the kernel compares against.
int* Word(std::atomic<int>& a) { return reinterpret_cast<int*>(&a); }

// Returns at once when the word no longer holds expected, and can also return without a wake, so
// the caller must read the state again.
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

KernelEvent::~KernelEvent() {
  if (const int bell = doorbell_.load(); bell >= 0) ::close(bell);
}

void KernelEvent::WakeWaiters(int count) {
  if (waiters_.load(std::memory_order_seq_cst) > 0) FutexWake(state_, count);
  if (pollers_.load(std::memory_order_seq_cst) > 0) {
    const uint64_t one = 1;
    (void)!::write(doorbell_.load(), &one, sizeof one);
  }
}

// Made by the first waiter that polls; only that thread creates it.
int KernelEvent::Doorbell() {
  int bell = doorbell_.load(std::memory_order_acquire);
  if (bell < 0) {
    bell = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    doorbell_.store(bell, std::memory_order_release);
  }
  return bell;
}

// A closed event returns true as well, so the caller must look at wake; when the event is clear,
// wake is left as it was.
bool KernelEvent::Take(Wake& wake) {
  for (;;) {
    int s = state_.load(std::memory_order_acquire);
    if (s == kClosed) {
      wake = Wake::Closed;
      return true;
    }
    if (s != kSignalled) return false;
    if (manual_ || state_.compare_exchange_weak(s, kClear, std::memory_order_acq_rel)) {
      wake = Wake::Signalled;
      return true;
    }
  }
}

KernelEvent::Wake KernelEvent::WaitOrReadable(int fd, int timeoutMs) {
  const int bell = Doorbell();
  Wake wake = Wake::TimedOut;
  for (;;) {
    if (Take(wake)) return wake;
    if (bell < 0) return Wait() ? Wake::Signalled : Wake::Closed;
    // Registered before the state is looked at again: a set after this sees the poller and rings;
    // a set before it is seen here.
    pollers_.fetch_add(1, std::memory_order_seq_cst);
    if (state_.load(std::memory_order_seq_cst) != kClear) {
      pollers_.fetch_sub(1, std::memory_order_seq_cst);
      continue;
    }
    pollfd watched[2] = {{fd, POLLIN, 0}, {bell, POLLIN, 0}};
    const int ready = ::poll(watched, 2, timeoutMs);
    pollers_.fetch_sub(1, std::memory_order_seq_cst);
    if (watched[1].revents & POLLIN) {
      // One read takes the counter to zero however many rings it holds; left unread, it would make
      // the next poll return at once.
      uint64_t rings = 0;
      (void)!::read(bell, &rings, sizeof rings);
    }
    if (ready == 0) return Take(wake) ? wake : Wake::TimedOut;
    if (ready < 0 && errno == EINTR) continue;
    if (ready < 0) return Wake::TimedOut;  // a watched descriptor gone bad: the caller looks again
    if (Take(wake)) return wake;
    // A hang-up or error on fd counts too, so Readable does not promise a byte. With nothing on fd
    // either, the ring was left over and the loop waits again.
    if (watched[0].revents != 0) return Wake::Readable;
  }
}

void KernelEvent::Set() {
  int expected = kClear;
  // Only clear becomes signalled: two sets with no wait between them count as one, and a closed
  // event stays closed.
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
  // The strong form, because no loop here would retry a spurious failure.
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
  // Stored before the wake, so a woken waiter finds kClosed instead of sleeping again.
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
    // Held across make, so two threads asking for the same new name cannot create two objects.
    std::lock_guard<std::mutex> guard(lock);
    // A new name gets an empty weak_ptr, and one whose last holder has gone locks to null; both
    // lead to a fresh object.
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

// While the name is still held, manualReset and initiallySet have no effect.
std::shared_ptr<KernelEvent> CreateNamedEvent(const std::string& name, bool manualReset,
                                              bool initiallySet) {
  return Events().Get(name,
                      [&] { return std::make_shared<KernelEvent>(manualReset, initiallySet); });
}

std::shared_ptr<KernelMutex> CreateNamedMutex(const std::string& name) {
  return Mutexes().Get(name, [] { return std::make_shared<KernelMutex>(); });
}

}  // namespace corvalen
