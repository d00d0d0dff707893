/*
 * Gets the calling thread scheduled ahead of ordinary ones by trying three requests in falling
 * order of strength, ending at the first one granted. The helpers reach the kernel and RealtimeKit
 * only through a SchedulingSystem, and SystemCalls is the one that makes the real calls. Where a
 * direct request is refused, the matching resource limit is read to see whether a weaker one is
 * worth a second try.
 */
#include "devices/ThreadPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

#include "devices/RealtimeKit.h"

namespace corvalen {
namespace {

class SystemCalls : public SchedulingSystem {
 public:
  bool Limit(int resource, rlimit& value) override {
    return ::getrlimit(static_cast<__rlimit_resource>(resource), &value) == 0;
  }
  bool SetLimit(int resource, const rlimit& value) override {
    return ::setrlimit(static_cast<__rlimit_resource>(resource), &value) == 0;
  }
  bool SetRealTime(int priority) override {
    sched_param param{};
    param.sched_priority = priority;
    // The reset-on-fork flag keeps real time to this thread: threads and processes it creates
    // start with ordinary scheduling.
    return pthread_setschedparam(pthread_self(), SCHED_RR | SCHED_RESET_ON_FORK, &param) == 0;
  }
  bool RealtimeKitLimits(int& maxPriority, int64_t& maxRealTimeUs) override {
    return ReadRealtimeKitLimits(maxPriority, maxRealTimeUs);
  }
  bool AskRealtimeKit(uint64_t threadId, uint32_t priority) override {
    return AskRealtimeKitForRealTime(threadId, priority);
  }
  bool SetNice(int nice) override {
    // Linux keeps a nice level per thread, so passing a thread id here leaves the process's other
    // threads as they were.
    return setpriority(PRIO_PROCESS, static_cast<id_t>(ThreadId()), nice) == 0;
  }
  uint64_t ThreadId() override { return static_cast<uint64_t>(syscall(SYS_gettid)); }
};

// The value of a limit, or `fallback` when it cannot be read; RLIM_INFINITY as `unlimited`.
int64_t LimitOf(SchedulingSystem& system, int resource, int64_t fallback, int64_t unlimited) {
  rlimit limit{};
  if (!system.Limit(resource, limit)) return fallback;
  // Tested before the cast, which would turn RLIM_INFINITY into -1 and make no limit look like no
  // allowance.
  if (limit.rlim_cur == RLIM_INFINITY) return unlimited;
  return static_cast<int64_t>(limit.rlim_cur);
}

bool AskRealTime(SchedulingSystem& system) {
  if (system.SetRealTime(kDeviceRealTimePriority)) return true;
  const int64_t allowed = LimitOf(system, RLIMIT_RTPRIO, 0, kDeviceRealTimePriority);
  // With a limit of 3 the second try asks for 3; a limit of 5 or more, or none, would only repeat
  // the refused request.
  return allowed > 0 && allowed < kDeviceRealTimePriority &&
         system.SetRealTime(static_cast<int>(allowed));
}

bool AskRealtimeKit(SchedulingSystem& system) {
  int maxPriority = 0;
  int64_t maxRealTimeUs = 0;
  if (!system.RealtimeKitLimits(maxPriority, maxRealTimeUs) || maxPriority < 1 || maxRealTimeUs < 1)
    return false;
  rlimit rtTime{};
  if (!system.Limit(RLIMIT_RTTIME, rtTime)) return false;
  const auto granted = static_cast<rlim_t>(maxRealTimeUs);
  // The limit covers the whole process, and an unprivileged process cannot raise a hard limit
  // again, so one already low enough is left alone.
  if (rtTime.rlim_max == RLIM_INFINITY || rtTime.rlim_max > granted) {
    rtTime.rlim_cur = rtTime.rlim_max = granted;
    if (!system.SetLimit(RLIMIT_RTTIME, rtTime)) return false;
  }
  const int priority = std::min(kDeviceRealTimePriority, maxPriority);
  return system.AskRealtimeKit(system.ThreadId(), static_cast<uint32_t>(priority));
}

// RLIMIT_NICE's value n allows nice levels down to 20 - n.
bool AskRaised(SchedulingSystem& system) {
  if (system.SetNice(kDeviceRaisedNice)) return true;
  const int64_t limit = LimitOf(system, RLIMIT_NICE, 0, 40);
  // A limit of 25 gives a floor of -5, which is tried; 30 gives -10, just refused, and 20 gives 0,
  // no gain. Capping at 40 keeps the cast in range.
  const int floor = 20 - static_cast<int>(std::min<int64_t>(limit, 40));
  return floor > kDeviceRaisedNice && floor < 0 && system.SetNice(floor);
}

}  // namespace

SchedulingSystem& SystemScheduling() {
  static SystemCalls calls;
  return calls;
}

ThreadPriority AskDeviceThreadPriority(SchedulingSystem& system) {
  if (AskRealTime(system)) return ThreadPriority::RealTime;
  if (AskRealtimeKit(system)) return ThreadPriority::RealTimeThroughRealtimeKit;
  if (AskRaised(system)) return ThreadPriority::Raised;
  return ThreadPriority::Ordinary;
}

}  // namespace corvalen
