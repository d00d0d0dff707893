
#include <filesystem>

#include "list/LapFile.h"
#include "tests/list/ListFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

// Logs the begin and end but keeps just the latest step, so the log compares easily however many
// rows are written.
class RecordingProgress : public WriteProgress {
 public:
  void Begin(int rows) override { log.push_back("begin " + std::to_string(rows)); }
  void Step(int row) override { last = row; }
  void End() override { log.push_back("end"); }
  std::vector<std::string> log;
  // Row numbers start at 0, so -1 means that no step was reported.
  int last = -1;
};

// Counts the writer's waits for a busy file instead of sleeping through them.
class CountedWait : public RetryWait {
 public:
  void WaitOneMs() override { ++waits; }
  int waits = 0;
};

class LapFileTest : public test::ListFixture {
 protected:
  test::TempDir dir;
  RecordingProgress progress;
  CountedWait wait;
  // Members are built in declaration order, so this must stay below progress and wait, which it is
  // given.
  LapFileWriter writer{host, progress, wait};
};

TEST_F(LapFileTest, WritesEveryFinishedRowByteForByte) {
  host.clock = "9:05:01";
  sw.SetCurrentDriver("Kim \"K\" Lee");
  sw.SetPendingComment("dry, warm");
  Run({61000, 123500});
  // Stopping closes a last lap: 130.000 - 123.500 = 6.500 seconds, written as row 3 with the stop
  // mark as its comment.
  host.tick = 130000;
  sw.Stop();
  writer.WriteLapFile(sw.Table(), dir.File("run.txt"));
  EXPECT_EQ(dir.Read("run.txt"),
            " 0,9:05:01,00:00:00.000,00:00:00.000,\"Kim \"K\" Lee\",\"dry, warm\"\r\n"
            " 1,9:05:01,00:01:01.000,00:01:01.000,\"Kim \"K\" Lee\",\"\"\r\n"
            " 2,9:05:01,00:02:03.500,00:01:02.500,\"Kim \"K\" Lee\",\"\"\r\n"
            " 3,9:05:01,00:02:10.000,00:00:06.500,\"Kim \"K\" Lee\",\"(Stop) \"\r\n");
  EXPECT_EQ(progress.log, (std::vector<std::string>{"begin 4", "end"}));
  EXPECT_EQ(progress.last, 3);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(writer.LapFileBusy);
}

TEST_F(LapFileTest, BaseRowAloneWritesNothing) {
  writer.WriteLapFile(sw.Table(), dir.File("none.txt"));
  EXPECT_FALSE(dir.Exists("none.txt"));
  EXPECT_TRUE(host.messages.empty());
  EXPECT_FALSE(writer.LapFileBusy);
}

TEST_F(LapFileTest, ReplacesAnExistingFileWhole) {
  // Far longer than the new content, so old bytes would remain if the file were overwritten
  // without being cut.
  dir.Write("run.txt", std::string(10000, 'x'));
  Run({1000});
  writer.WriteLapFile(sw.Table(), dir.File("run.txt"));
  const std::string text = dir.Read("run.txt");
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

TEST_F(LapFileTest, UnwritableFolderShowsTheMessageWithTheDateStamp) {
  Run({1000});
  host.stamp = "261216_101500";
  writer.WriteLapFile(sw.Table(), dir.File("missing/run.txt"));
  // The name shown is built from the host's stamp and not from the path that failed.
  EXPECT_EQ(host.messages, std::vector<std::string>{"Can not open SAVE file.261216_101500.txt"});
  EXPECT_FALSE(writer.LapFileBusy);
  writer.WriteLapFile(sw.Table(), dir.File("run.txt"));
  EXPECT_TRUE(dir.Exists("run.txt")) << "the next call tries again";
}

// A write that fails half way must leave the previous file as it was, and say so.
TEST_F(LapFileTest, FailedWriteKeepsThePreviousFile) {
  Run({1000});
  writer.WriteLapFile(sw.Table(), dir.File("run.txt"));
  const std::string before = dir.Read("run.txt");
  // Grows the table to 3000 rows. The two 12-character times in each row alone come to about 70
  // kB, far past the 4096-byte limit below.
  for (uint32_t t = 2000; sw.Table().Count() < 3000; t += 1000) sw.LapCapture(t);

  {
    test::FileSizeLimit limit(4096);
    writer.WriteLapFile(sw.Table(), dir.File("run.txt"));
  }

  EXPECT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(dir.Read("run.txt"), before);
  // The one entry is run.txt itself: the failed write leaves no partial file beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
  EXPECT_FALSE(writer.LapFileBusy);
}

TEST_F(LapFileTest, BusyWriterGivesUpWithAConflict) {
  Run({1000});
  writer.LapFileBusy = true;  // held by a write still in progress
  writer.WriteLapFile(sw.Table(), dir.File("run.txt"));
  EXPECT_EQ(host.messages, std::vector<std::string>{"File Access Conflict."});
  EXPECT_EQ(wait.waits, 1001) << "about a second of 1 ms waits before giving up";
  EXPECT_FALSE(dir.Exists("run.txt"));
  EXPECT_TRUE(writer.LapFileBusy) << "the flag belongs to the call that holds it";
}

TEST_F(LapFileTest, AutoSaveHoldsRowsUpToTheLastLap) {
  settings.AutoSave = 1;
  // Passes each automatic save on to a real writer. The writer needs the host first, so the
  // pointers are filled in afterwards; they must be set before the first capture, as WriteLapFile
  // uses them unchecked.
  struct Host : test::FakeHost {
    LapFileWriter* writer = nullptr;
    const LapTable* table = nullptr;
    void WriteLapFile(const std::string& path) override { writer->WriteLapFile(*table, path); }
  } autoHost;
  RecordingProgress p;
  LapFileWriter w(autoHost, p);
  Stopwatch run(settings, autoHost);
  autoHost.writer = &w;
  autoHost.table = &run.Table();
  settings.SaveFolder = dir.Path();
  run.Reset(0);
  for (int k = 0; k < 4; ++k) {
    run.LapCapture(1000 + k * 1000);
    const std::string text = dir.Read("261216_120000.txt");
    // Each capture rewrites the same file with one more line: one after the first capture, four
    // after the fourth.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), k + 1) << "after lap " << k;
  }
}

}  // namespace
}  // namespace corvalen
