#include "io/TickPriority.h"

#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>

namespace corvalen {
namespace {

// Low among real-time priorities: above every ordinary thread, below the kernel's own and below
// audio servers, which ask for more.
constexpr int kRealTimePriority = 5;
constexpr int kRaisedNice = -10;

bool AskRealTime() {
  rlimit limit{};
  int priority = kRealTimePriority;
  if (geteuid() != 0) {
    if (getrlimit(RLIMIT_RTPRIO, &limit) != 0 || limit.rlim_cur == 0) return false;
    if (limit.rlim_cur != RLIM_INFINITY)
      priority = std::min(priority, static_cast<int>(limit.rlim_cur));
  }
  sched_param param{};
  param.sched_priority = priority;
  return pthread_setschedparam(pthread_self(), SCHED_RR, &param) == 0;
}

// RLIMIT_NICE's value n allows nice levels down to 20 - n.
bool AskRaised() {
  const pid_t thread = static_cast<pid_t>(syscall(SYS_gettid));
  int nice = kRaisedNice;
  if (geteuid() != 0) {
    rlimit limit{};
    if (getrlimit(RLIMIT_NICE, &limit) != 0) return false;
    const int floor = limit.rlim_cur == RLIM_INFINITY ? -20 : 20 - static_cast<int>(limit.rlim_cur);
    nice = std::max(nice, floor);
  }
  if (nice >= 0) return false;
  return setpriority(PRIO_PROCESS, static_cast<id_t>(thread), nice) == 0;
}

}  // namespace

TickPriority AskRealTimePriority() {
  return AskRealTime() ? TickPriority::RealTime : AskRaisedPriority();
}

TickPriority AskRaisedPriority() {
  return AskRaised() ? TickPriority::Raised : TickPriority::Ordinary;
}

}  // namespace corvalen
