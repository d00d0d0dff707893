/*
 * Passes timer ticks on to the start event through a pair of objects published by an atomic
 * pointer. While that pointer is null the callback does nothing.
 */
#include "io/TickChain.h"

#include <atomic>

namespace corvalen {
namespace {

struct TickObjects {
  std::shared_ptr<KernelEvent> start;
  std::shared_ptr<KernelMutex> busy;
};

TickObjects g_objects;
std::atomic<const TickObjects*> g_current{nullptr};

}  // namespace

void SetTickObjects(std::shared_ptr<KernelEvent> timer1Start, std::shared_ptr<KernelMutex> busy) {
  // This doesn't wait for a callback that has already loaded the pointer, so the pair may be
  // replaced only while the timer isn't running.
  g_current.store(nullptr, std::memory_order_release);
  g_objects = {std::move(timer1Start), std::move(busy)};
  if (g_objects.start && g_objects.busy) g_current.store(&g_objects, std::memory_order_release);
}

void TickCallback(uint32_t, uint32_t, uintptr_t, uintptr_t, uintptr_t) {
  const TickObjects* objects = g_current.load(std::memory_order_acquire);
  if (!objects || !objects->busy->TryLock()) return;
  objects->start->Set();
  objects->busy->Release();
}

}  // namespace corvalen
