// The tick chain's threads may run on every processor the program may: when another program keeps
// one busy, the scheduler can move them.
#include <gtest/gtest.h>
#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "io/DeviceInputs.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakePortIo.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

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

TEST(TickPriority, TheChainsThreadsAreTiedToNoProcessor) {
  test::TempDir folder;
  Settings settings;
  settings.ProgramFolder = folder.Path();
  test::FakeMessages messages;
  test::FakePortIo io;
  const int before = ThreadCount();
  const std::string process = AllowedCpus("/proc/self/status");
  {
    DeviceInputs inputs(settings, messages, &io);
    inputs.StartRelay();
    inputs.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
    inputs.StartPoller();
    ASSERT_EQ(inputs.StartTimer(), 0);
    for (int i = 0; i < 2000 && ThreadCount() < before + 3; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_GE(ThreadCount(), before + 3) << "the timer, the relay and the poller";
    // Each thread sets its own priority as it starts: give them the time to.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task"))
      EXPECT_EQ(AllowedCpus(task.path() / "status"), process) << task.path();
  }
}

}  // namespace
}  // namespace corvalen
