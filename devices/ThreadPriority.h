#pragma once

#include <sys/resource.h>

#include <cstdint>

namespace corvalen {

// How far the device thread got in its ask to run before ordinary threads.
enum class ThreadPriority { RealTime, RealTimeThroughRealtimeKit, Raised, Ordinary };

// The calls the ask makes, behind a seam so a test can see what was asked for and play a system
// that grants or refuses each step. All act on the calling thread, or the process's limits.
class SchedulingSystem {
 public:
  virtual ~SchedulingSystem() = default;
  virtual bool Limit(int resource, rlimit& value) = 0;
  virtual bool SetLimit(int resource, const rlimit& value) = 0;
  // Round-robin real-time scheduling at `priority` for the calling thread.
  virtual bool SetRealTime(int priority) = 0;
  // The largest priority RealtimeKit grants, its largest RLIMIT_RTTIME in microseconds, and
  // the request itself; each false when the service does not answer.
  virtual bool RealtimeKitLimits(int& maxPriority, int64_t& maxRealTimeUs) = 0;
  virtual bool AskRealtimeKit(uint64_t threadId, uint32_t priority) = 0;
  virtual bool SetNice(int nice) = 0;
  virtual uint64_t ThreadId() = 0;
};

SchedulingSystem& SystemScheduling();

// The device thread stamps every byte and switch edge when it wakes, so a busy machine must
// delay its wake as little as it can. Asked from the thread itself, each step tried rather than
// judged from the user id, going on silently with whatever is granted:
//  1. round-robin real time at a modest priority, lowered to RLIMIT_RTPRIO when that refuses;
//  2. RealtimeKit on the system bus (what an ordinary desktop user has), which wants
//     RLIMIT_RTTIME set first: a real-time thread that never sleeps is then stopped by the
//     kernel instead of freezing the machine;
//  3. a raised nice level, lowered to what RLIMIT_NICE allows.
// Never pinned to one processor: when another program keeps that one busy the scheduler must be
// free to move the thread.
ThreadPriority AskDeviceThreadPriority(SchedulingSystem& system = SystemScheduling());

// Low among real-time priorities: above every ordinary thread, below the kernel's own threads
// and the audio servers, which ask for more.
inline constexpr int kDeviceRealTimePriority = 5;
inline constexpr int kDeviceRaisedNice = -10;

}  // namespace corvalen
