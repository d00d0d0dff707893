#include "KernelObjects.h"

#include <map>
#include <mutex>

namespace corvalen {

KernelEvent::KernelEvent(bool manualReset, bool initiallySet)
    : manual_(manualReset), state_(initiallySet ? kSignalled : kClear) {}

void KernelEvent::Set() {
  int expected = kClear;
  if (!state_.compare_exchange_strong(expected, kSignalled, std::memory_order_acq_rel)) return;
  if (manual_)
    state_.notify_all();
  else
    state_.notify_one();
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
    state_.wait(s, std::memory_order_acquire);
  }
}

void KernelEvent::Close() {
  state_.store(kClosed, std::memory_order_release);
  state_.notify_all();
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
