#include "io/TickCpu.h"

#include <pthread.h>
#include <sched.h>

namespace corvalen {
namespace {

// The last processor the process may use: the user-interface thread tends to start on the first.
int TickCpu();

int ChooseCpu() {
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return -1;
  for (int cpu = CPU_SETSIZE - 1; cpu >= 0; --cpu)
    if (CPU_ISSET(cpu, &allowed)) return cpu;
  return -1;
}

int TickCpu() {
  static const int cpu = ChooseCpu();
  return cpu;
}

}  // namespace

void KeepOffTickCpu() {
  const int tick = TickCpu();
  cpu_set_t allowed;
  CPU_ZERO(&allowed);
  if (tick < 0 || sched_getaffinity(0, sizeof allowed, &allowed) != 0) return;
  if (CPU_COUNT(&allowed) < 2) return;
  CPU_CLR(tick, &allowed);
  pthread_setaffinity_np(pthread_self(), sizeof allowed, &allowed);
}

void RunOnTickCpu() {
  const int cpu = TickCpu();
  if (cpu < 0) return;
  cpu_set_t one;
  CPU_ZERO(&one);
  CPU_SET(cpu, &one);
  pthread_setaffinity_np(pthread_self(), sizeof one, &one);
}

}  // namespace corvalen
