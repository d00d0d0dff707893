#pragma once

#include <cstdint>
#include <memory>

#include "io/KernelObjects.h"

namespace corvalen {

// The objects the timer callback uses: "Timer1Start" and "Timer1Busy". Set once at start-up,
// before the timer can tick, and kept until the timer has stopped.
void SetTickObjects(std::shared_ptr<KernelEvent> timer1Start, std::shared_ptr<KernelMutex> busy);

// Once per period on the timer's thread: wakes the relay unless the previous tick still holds
// "Timer1Busy", in which case the tick is dropped (ticks are never made up).
void TickCallback(uint32_t timerId, uint32_t message, uintptr_t userData, uintptr_t reserved1,
                  uintptr_t reserved2);

}  // namespace corvalen
