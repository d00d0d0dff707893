// The saver's thread: what reaches the disk, in which order, and what the window is told.
#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "core/LapFileSaver.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

using namespace std::chrono_literals;

// A disk the test holds: every write waits at the gate until the test opens it, and is logged.
class GatedDisk {
 public:
  LapFileSaver::Writer Writer() {
    return [this](const std::string& path, const std::string& contents,
                  std::atomic<std::size_t>& written) {
      std::unique_lock lock(mutex_);
      ++started_;
      changed_.notify_all();
      changed_.wait(lock, [&] { return open_; });
      written.store(contents.size());
      log.push_back(path + "=" + contents);
      return path.find("bad") == std::string::npos;
    };
  }
  void Open() {
    std::lock_guard lock(mutex_);
    open_ = true;
    changed_.notify_all();
  }
  // Waits until n writes have begun.
  void WaitStarted(int n) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return started_ >= n; });
  }
  std::vector<std::string> log;  // read after the saver is idle

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool open_ = false;
  int started_ = 0;
};

std::atomic<int64_t> g_now{0};
int64_t FakeNow() { return g_now.load(); }

TEST(LapFileSaver, NewestContentsWinPerPathAndPathsKeepTheirOrder) {
  GatedDisk disk;
  LapFileSaver saver(disk.Writer(), &FakeNow);
  saver.Save("a.txt", "1");  // in flight, held at the gate
  disk.WaitStarted(1);
  saver.Save("a.txt", "2");
  saver.Save("b.txt", "x");
  saver.Save("a.txt", "3");  // replaces "2", which never reaches the disk
  EXPECT_TRUE(saver.Current().busy);
  disk.Open();
  ASSERT_TRUE(saver.WaitIdle(10s));
  EXPECT_EQ(disk.log, (std::vector<std::string>{"a.txt=1", "a.txt=3", "b.txt=x"}));
  const auto finished = saver.TakeFinished();
  ASSERT_EQ(finished.size(), 3u);
  EXPECT_TRUE(finished[1].written);
  EXPECT_TRUE(saver.TakeFinished().empty()) << "each outcome is told once";
  EXPECT_FALSE(saver.Current().busy);
}

TEST(LapFileSaver, EveryFailedSaveIsToldOnce) {
  GatedDisk disk;
  disk.Open();
  LapFileSaver saver(disk.Writer(), &FakeNow);
  saver.Save("bad/1.txt", "1");
  ASSERT_TRUE(saver.WaitIdle(10s));
  saver.Save("bad/1.txt", "2");
  saver.Save("good.txt", "3");
  ASSERT_TRUE(saver.WaitIdle(10s));
  std::vector<bool> written;
  for (const auto& o : saver.TakeFinished()) written.push_back(o.written);
  EXPECT_EQ(written, (std::vector<bool>{false, false, true}));
}

// "File Access Conflict." is for a save that cannot begin because the one before it has been
// stuck for a second; it is said once per stuck save, and the waiting save still gets written.
TEST(LapFileSaver, ASaveStuckForASecondIsAConflictOnce) {
  GatedDisk disk;
  g_now = 5000;
  LapFileSaver saver(disk.Writer(), &FakeNow);
  saver.Save("a.txt", "1");
  disk.WaitStarted(1);
  g_now = 5999;
  EXPECT_EQ(saver.Save("a.txt", "2"), LapFileSaver::Request::Queued);
  g_now = 6000;
  EXPECT_EQ(saver.Save("a.txt", "3"), LapFileSaver::Request::Conflict);
  EXPECT_EQ(saver.Save("a.txt", "4"), LapFileSaver::Request::Queued);
  disk.Open();
  ASSERT_TRUE(saver.WaitIdle(10s));
  EXPECT_EQ(disk.log.back(), "a.txt=4");
}

// Quitting waits for the last save, so the last lap is on disk when the program ends.
TEST(LapFileSaver, EndingWritesWhatIsWaiting) {
  test::TempDir dir;
  {
    LapFileSaver saver;
    saver.Save(dir.File("run.txt"), "first\r\n");
    saver.Save(dir.File("run.txt"), "last\r\n");
  }
  EXPECT_EQ(dir.Read("run.txt"), "last\r\n");
}

TEST(LapFileSaver, RealDiskProgressAndFailure) {
  test::TempDir dir;
  LapFileSaver saver;
  const std::string big(300 * 1024, 'x');
  saver.Save(dir.File("big.txt"), big);
  saver.Save(dir.File("missing/run.txt"), "x");
  ASSERT_TRUE(saver.WaitIdle(10s));
  EXPECT_EQ(dir.Read("big.txt").size(), big.size());
  const auto finished = saver.TakeFinished();
  ASSERT_EQ(finished.size(), 2u);
  EXPECT_TRUE(finished[0].written);
  EXPECT_FALSE(finished[1].written);
}

// A resumed run's file is checked before the run writes it again: what it holds beyond the run is
// copied beside it (never over an earlier copy), and later saves never coalesce over the check.
TEST(LapFileSaver, ACheckKeepsTheFileAsItWasBeforeLaterSaves) {
  test::TempDir dir;
  const std::string run = dir.File("run.txt");
  dir.Write("run.txt", "0\r\n1\r\n2 ahead\r\n");
  std::mutex mutex;
  std::condition_variable changed;
  bool open = false;
  LapFileSaver saver(
      [&](const std::string& path, const std::string& contents, std::atomic<std::size_t>& written) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return open; });
        return LapFileSaver::WriteReplacing(path, contents, written);
      },
      &FakeNow);
  saver.Save(dir.File("other.txt"), "x\r\n");  // holds the thread at the gate
  saver.Save(run, "0\r\n1\r\n2 ahead\r\n");  // waiting before the check
  saver.KeepIfItHoldsMore(run, "0\r\n1\r\n", "261217_060000");
  saver.Save(run, "0\r\n1\r\n");
  saver.Save(run, "0\r\n1\r\n2\r\n");  // newer contents for the save after the check
  saver.KeepIfItHoldsMore(run, "0\r\n1\r\n2\r\n", "261217_060000");  // holds nothing more
  saver.KeepIfItHoldsMore(run, "0\r\n", "261217_060000");            // a second copy
  {
    std::lock_guard lock(mutex);
    open = true;
  }
  changed.notify_all();
  ASSERT_TRUE(saver.WaitIdle(5s));

  std::vector<std::string> kept;
  for (const auto& outcome : saver.TakeFinished())
    if (outcome.check) kept.push_back(outcome.keptAs);
  ASSERT_EQ(kept.size(), 3u);
  EXPECT_EQ(kept[0], dir.File("run.set-aside-261217_060000.txt"));
  EXPECT_EQ(dir.Read("run.set-aside-261217_060000.txt"), "0\r\n1\r\n2 ahead\r\n");
  EXPECT_EQ(kept[1], "");
  EXPECT_EQ(kept[2], dir.File("run.set-aside-261217_060000-2.txt"));
  EXPECT_EQ(dir.Read("run.set-aside-261217_060000-2.txt"), "0\r\n1\r\n2\r\n");
  EXPECT_EQ(dir.Read("run.txt"), "0\r\n1\r\n2\r\n");
}

}  // namespace
}  // namespace corvalen
