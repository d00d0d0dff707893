// What the device thread asks of the scheduler, step by step, against a system that grants or
// refuses each; and that the real thread is tied to no processor.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "devices/DeviceInputs.h"
#include "devices/ThreadPriority.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSwitchLines.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

struct Grants {
  rlim_t rtprio = 0, nice = 0, rtTime = RLIM_INFINITY;
  bool root = false;
  bool realtimeKit = false;  // on the bus and willing
};

// A system with the given limits that grants what they allow, as the kernel does for an
// ordinary user (no capability), and logs every call that would change something.
struct FakeSystem : SchedulingSystem, Grants {
  explicit FakeSystem(Grants grants) : Grants(grants) {}
  std::vector<std::string> log;

  bool Limit(int resource, rlimit& value) override {
    const rlim_t v = resource == RLIMIT_RTPRIO ? rtprio : resource == RLIMIT_NICE ? nice : rtTime;
    value = {v, v};
    return true;
  }
  bool SetLimit(int resource, const rlimit& value) override {
    if (resource == RLIMIT_RTTIME) rtTime = value.rlim_max;
    log.push_back("limit rttime " + std::to_string(value.rlim_cur) + " " +
                  std::to_string(value.rlim_max));
    return true;
  }
  bool SetRealTime(int priority) override {
    log.push_back("real time " + std::to_string(priority));
    return root || (rtprio != RLIM_INFINITY && static_cast<rlim_t>(priority) <= rtprio) ||
           rtprio == RLIM_INFINITY;
  }
  bool RealtimeKitLimits(int& maxPriority, int64_t& maxRealTimeUs) override {
    maxPriority = 20;
    maxRealTimeUs = 200000;
    return realtimeKit;
  }
  bool AskRealtimeKit(uint64_t threadId, uint32_t priority) override {
    log.push_back("realtimekit " + std::to_string(threadId) + " " + std::to_string(priority));
    // The service refuses a process without a finite RLIMIT_RTTIME within its own.
    return realtimeKit && rtTime != RLIM_INFINITY && rtTime <= 200000;
  }
  bool SetNice(int value) override {
    log.push_back("nice " + std::to_string(value));
    return root || value >= 20 - static_cast<int>(nice == RLIM_INFINITY ? 40 : nice);
  }
  uint64_t ThreadId() override { return 4242; }
};

TEST(ThreadPriority, EachStepIsTriedInTurn) {
  using Log = std::vector<std::string>;
  const struct {
    const char* name;
    Grants grants;
    ThreadPriority granted;
    Log asked;
  } cases[] = {
      {"root: real time at once", {.root = true}, ThreadPriority::RealTime, {"real time 5"}},
      {"RLIMIT_RTPRIO 99", {.rtprio = 99}, ThreadPriority::RealTime, {"real time 5"}},
      {"RLIMIT_RTPRIO 2: lowered to it",
       {.rtprio = 2},
       ThreadPriority::RealTime,
       {"real time 5", "real time 2"}},
      {"a desktop user: RealtimeKit, with RLIMIT_RTTIME set first",
       {.realtimeKit = true},
       ThreadPriority::RealTimeThroughRealtimeKit,
       {"real time 5", "limit rttime 200000 200000", "realtimekit 4242 5"}},
      {"RLIMIT_NICE 30: nice -10",
       {.nice = 30},
       ThreadPriority::Raised,
       {"real time 5", "nice -10"}},
      {"RLIMIT_NICE 25: nice -5, all it allows",
       {.nice = 25},
       ThreadPriority::Raised,
       {"real time 5", "nice -10", "nice -5"}},
      {"nothing granted: goes on as it is",
       {},
       ThreadPriority::Ordinary,
       {"real time 5", "nice -10"}},
  };
  for (const auto& c : cases) {
    FakeSystem system(c.grants);
    EXPECT_EQ(AskDeviceThreadPriority(system), c.granted) << c.name;
    EXPECT_EQ(system.log, c.asked) << c.name;
  }
}

// A finite RLIMIT_RTTIME within the service's own is left as it is.
TEST(ThreadPriority, ASmallEnoughRealTimeLimitIsKept) {
  FakeSystem system({.rtTime = 50000, .realtimeKit = true});
  EXPECT_EQ(AskDeviceThreadPriority(system), ThreadPriority::RealTimeThroughRealtimeKit);
  EXPECT_EQ(system.log, (std::vector<std::string>{"real time 5", "realtimekit 4242 5"}));
}

std::string AllowedCpus(const std::filesystem::path& status) {
  std::ifstream in(status);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("Cpus_allowed_list:", 0) == 0) return line;
  return {};
}

int ThreadCount() {
  const auto tasks = std::filesystem::directory_iterator("/proc/self/task");
  return static_cast<int>(std::distance(begin(tasks), end(tasks)));
}

// When another program keeps a processor busy, the scheduler must be free to move the thread.
TEST(ThreadPriority, TheDeviceThreadIsTiedToNoProcessor) {
  test::TempDir folder;
  Settings settings;
  settings.ProgramFolder = folder.Path();
  test::FakeMessages messages;
  test::FakeSwitchLines lines;
  const int before = ThreadCount();
  const std::string process = AllowedCpus("/proc/self/status");
  {
    DeviceInputs inputs(settings, messages, &lines);
    inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
    ASSERT_TRUE(inputs.Start());
    for (int i = 0; i < 2000 && ThreadCount() < before + 1; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(ThreadCount(), before + 1);
    // The thread sets its own priority as it starts: give it the time to.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
      EXPECT_EQ(AllowedCpus(task.path() / "status"), process) << task.path();
  }
}

}  // namespace
}  // namespace corvalen
