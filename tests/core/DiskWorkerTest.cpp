// The disk worker: jobs in order on one thread, and an end that never hangs on a dead disk nor
// frees what a job left behind still uses.
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/DiskWorker.h"

namespace corvalen {
namespace {

using namespace std::chrono_literals;

// What the jobs share with the test. Held by the jobs through a shared_ptr, as the savers hold
// their state, so that a job left behind keeps it alive.
struct Disk {
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;  // a gated job waits here, as on a disk that does not answer
  int entered = 0;    // gated jobs that have begun
  bool returned = false;
  bool ended = false;  // the worker's end ran
  std::thread::id endedOn;
  std::vector<std::string> log;

  void Gate() {
    std::unique_lock lock(mutex);
    ++entered;
    changed.notify_all();
    changed.wait(lock, [&] { return open; });
  }
  void Open() {
    std::lock_guard lock(mutex);
    open = true;
    changed.notify_all();
  }
  void Log(std::string what) {
    std::lock_guard lock(mutex);
    log.push_back(std::move(what));
    changed.notify_all();
  }
  template <typename Until>
  bool WaitFor(Until until) {
    std::unique_lock lock(mutex);
    return changed.wait_for(lock, 30s, until);
  }
};

std::function<void()> EndOf(const std::shared_ptr<Disk>& disk) {
  return [disk] {
    std::lock_guard lock(disk->mutex);
    disk->ended = true;
    disk->endedOn = std::this_thread::get_id();
    disk->changed.notify_all();
  };
}

TEST(DiskWorker, RunsJobsOneAtATimeInTheirOrderThenItsEndOnItsOwnThread) {
  auto disk = std::make_shared<Disk>();
  {
    DiskWorker worker(10s, EndOf(disk));
    worker.Post([disk](DiskWorker::Turn&) {
      disk->Gate();
      disk->Log("1");
    });
    ASSERT_TRUE(disk->WaitFor([&] { return disk->entered == 1; }));
    for (const char* name : {"2", "3", "4"})
      worker.Post([disk, name](DiskWorker::Turn&) { disk->Log(name); });
    EXPECT_FALSE(worker.WaitIdle(0ms)) << "a job runs and three wait";
    EXPECT_TRUE(disk->log.empty()) << "the jobs behind the first wait for it";
    disk->Open();
    ASSERT_TRUE(worker.WaitIdle(30s));
    EXPECT_FALSE(disk->ended) << "the end waits for the worker's own end";
  }
  EXPECT_EQ(disk->log, (std::vector<std::string>{"1", "2", "3", "4"}));
  EXPECT_TRUE(disk->ended);
  EXPECT_NE(disk->endedOn, std::this_thread::get_id());
}

// How the worker ends with a job inside a disk call that does not come back: it may never hang
// the end, and the job that is left behind still finds everything it uses when its disk answers.
TEST(DiskWorker, AJobStuckAtTheEndIsLeftBehindWithWhatItUses) {
  struct Case {
    const char* name;
    bool abandonFirst;  // quit anyway; otherwise the end's own wait runs out
  };
  for (const Case& c : {Case{"abandoned", true}, Case{"quit wait ran out", false}}) {
    SCOPED_TRACE(c.name);
    auto disk = std::make_shared<Disk>();
    {
      DiskWorker worker(c.abandonFirst ? 1h : 50ms, EndOf(disk));
      worker.Post([disk](DiskWorker::Turn&) {
        disk->Gate();
        disk->Log("stuck");
      });
      ASSERT_TRUE(disk->WaitFor([&] { return disk->entered == 1; }));
      worker.Post([disk](DiskWorker::Turn&) { disk->Log("waiting"); });
      if (c.abandonFirst) {
        worker.Abandon();
        EXPECT_TRUE(worker.Abandoned());
        worker.Post([disk](DiskWorker::Turn&) { disk->Log("after"); });
      }
    }  // returns with the job still at the gate; a wrong end hangs here until the test times out
    EXPECT_FALSE(disk->ended);
    disk->Open();
    ASSERT_TRUE(disk->WaitFor([&] { return disk->ended; }))
        << "the thread left behind finishes when its disk answers";
    EXPECT_EQ(disk->log, std::vector<std::string>{"stuck"}) << "the waiting jobs were dropped";
  }
}

// A job that waits for its disk to come back rests, and lets the jobs posted meanwhile go first.
// Abandoning ends the rest at once: the job is told to stop and the thread ends.
TEST(DiskWorker, ARestingJobLetsLaterJobsByAndStopsWhenAbandoned) {
  auto disk = std::make_shared<Disk>();
  auto tries = std::make_shared<int>(0);
  DiskWorker::Job retry = [disk, tries](DiskWorker::Turn& turn) {
    disk->Log("try " + std::to_string(++*tries));
    if (*tries < 3 && turn.Rest(1h)) turn.Post([disk](DiskWorker::Turn&) { disk->Log("again"); });
    if (*tries == 3 && !turn.Rest(1h)) disk->Log("told to stop");
  };
  {
    DiskWorker worker(1h, EndOf(disk));
    worker.Post(retry);
    ASSERT_TRUE(disk->WaitFor([&] { return disk->log.size() == 1; }));
    // The job logs just before it rests; a question posted in between would be one the rest
    // never hears of, so it comes a moment later.
    std::this_thread::sleep_for(200ms);
    worker.Post([disk](DiskWorker::Turn&) { disk->Log("question"); });
    ASSERT_TRUE(disk->WaitFor([&] { return disk->log.size() == 3; }));
    EXPECT_EQ(disk->log, (std::vector<std::string>{"try 1", "question", "again"}))
        << "the rest ended when the question came, and the retry went behind it";

    *tries = 2;
    worker.Post(retry);
    ASSERT_TRUE(disk->WaitFor([&] { return disk->log.size() == 4; }));
    worker.Abandon();
  }
  ASSERT_TRUE(disk->WaitFor([&] { return disk->ended; }));
  EXPECT_EQ(disk->log.back(), "told to stop");
}

}  // namespace
}  // namespace corvalen
