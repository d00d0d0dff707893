#pragma once

#include <cstdint>

namespace corvalen {

// RealtimeKit, the system service through which an ordinary desktop user's program may have one
// of its threads scheduled in real time. Both calls wait for the service at most a second and
// are false without a system bus, without the service, or when it refuses.

// The largest real-time priority the service grants and the RLIMIT_RTTIME (microseconds) it
// wants the process to have set before it grants any.
bool ReadRealtimeKitLimits(int& maxPriority, int64_t& maxRealTimeUs);
// Real-time round-robin scheduling at `priority` for thread `threadId` of this process.
bool AskRealtimeKitForRealTime(uint64_t threadId, uint32_t priority);

}  // namespace corvalen
