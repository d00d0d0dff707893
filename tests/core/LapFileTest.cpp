/*
 * Checks the lap file in two stages: the text made from the table's finished rows, and what the
 * replacing writer leaves on disk from that text. The writes are direct calls with no saver
 * thread, so each test can read the file as soon as the call returns.
 */
#include <algorithm>
#include <atomic>
#include <filesystem>

#include "core/LapFile.h"
#include "core/LapFileSaver.h"
#include "tests/core/ListFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

class LapFileTest : public test::ListFixture {
 protected:
  // The real writer, on this thread.
  bool Write(const std::string& name) {
    std::atomic<std::size_t> written{0};
    return LapFileSaver::WriteReplacing(dir.File(name), FormatLapFile(sw.Table()), written);
  }
  test::TempDir dir;
};

TEST_F(LapFileTest, WritesEveryFinishedRowByteForByte) {
  host.clock = "9:05:01";
  sw.SetCurrentDriver("Kim \"K\" Lee");
  sw.SetPendingComment("dry, warm");
  Run({61000, 123500});
  host.tick = 130000;
  sw.Stop();
  // Each row has its total, then its own time: 123500 - 61000 gives 00:01:02.500, and the stop at
  // 130000 adds 6500 ms. The pending comment goes to the first row captured and is then used up.
  EXPECT_EQ(FormatLapFile(sw.Table()),
            " 0,9:05:01,00:00:00.000,00:00:00.000,\"Kim \"K\" Lee\",\"dry, warm\"\r\n"
            " 1,9:05:01,00:01:01.000,00:01:01.000,\"Kim \"K\" Lee\",\"\"\r\n"
            " 2,9:05:01,00:02:03.500,00:01:02.500,\"Kim \"K\" Lee\",\"\"\r\n"
            " 3,9:05:01,00:02:10.000,00:00:06.500,\"Kim \"K\" Lee\",\"(Stop) \"\r\n");
}

// The row that stands there before the first start is not finished, so it gives no line.
TEST_F(LapFileTest, BaseRowAloneHasNothingToWrite) { EXPECT_EQ(FormatLapFile(sw.Table()), ""); }

TEST_F(LapFileTest, FailureMessageCarriesTheDateStamp) {
  EXPECT_EQ(SaveFailedMessage("261216_101500"), "Can not open SAVE file.261216_101500.txt");
}

// The old file is far longer than the new text, so any part of it left behind would show as an x.
TEST_F(LapFileTest, ReplacesAnExistingFileWhole) {
  dir.Write("run.txt", std::string(10000, 'x'));
  Run({1000});
  ASSERT_TRUE(Write("run.txt"));
  const std::string text = dir.Read("run.txt");
  EXPECT_EQ(text.find('x'), std::string::npos);
  EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 2);
}

// A write that fails half way must leave the previous file as it was, and say so.
TEST_F(LapFileTest, FailedWriteKeepsThePreviousFile) {
  Run({1000});
  ASSERT_TRUE(Write("run.txt"));
  const std::string before = dir.Read("run.txt");
  // The table grows to 2999 finished rows, whose text is far above the 4096 bytes allowed below.
  for (uint32_t t = 2000; sw.Table().Count() < 3000; t += 1000) sw.LapCapture(t);

  // Starts as true, so only the writer's own answer can make it false.
  bool written = true;
  {
    test::FileSizeLimit limit(4096);
    written = Write("run.txt");
  }

  EXPECT_FALSE(written);
  EXPECT_EQ(dir.Read("run.txt"), before);
  // A single entry means that the failed write left no partial file beside the old one.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(LapFileTest, AutoSaveHoldsRowsUpToTheLastLap) {
  settings.AutoSave = 1;
  struct Host : test::FakeHost {
    const LapTable* table = nullptr;
    void SaveLapFile(const std::string& path) override {
      std::atomic<std::size_t> written{0};
      LapFileSaver::WriteReplacing(path, FormatLapFile(*table), written);
    }
  } autoHost;
  Stopwatch run(settings, autoHost);
  // The stopwatch needs its host first, so the host gets the table afterwards, before any capture
  // can make it save.
  autoHost.table = &run.Table();
  settings.SaveFolder = dir.Path();
  run.Reset(0);
  for (int k = 0; k < 4; ++k) {
    run.LapCapture(1000 + k * 1000);
    const std::string text = dir.Read("261216_120000.txt");
    // The capture with k = 0 is the start and already gives one line; the lap still running is
    // never in the file.
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), k + 1) << "after lap " << k;
  }
}

}  // namespace
}  // namespace corvalen
