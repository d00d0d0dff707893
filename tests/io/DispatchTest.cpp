// The input dispatch against the hand-over record, and a real poller feeding it concurrently.
#include <gtest/gtest.h>

#include <thread>

#include "engine/Stopwatch.h"
#include "io/DevicePoller.h"
#include "tests/support/FakeHost.h"
#include "tests/support/FakePortIo.h"

namespace corvalen {
namespace {

// Fills the hand-over record by hand as a poller would, calls the stopwatch's dispatch, and reads
// the outcome from the lap table. The fake port gives out its bytes front first and logs the size
// asked for in each read, so a test can see both what was drained and in what pieces. The last
// test fills the record from a poll cycle on a second thread instead.
class FakeSerialInput : public SerialInput {
 public:
  int32_t Read(char* buffer, uint32_t count) override {
    if (!present) return -1;
    reads.push_back(count);
    const uint32_t n = std::min<uint32_t>(count, static_cast<uint32_t>(bytes.size()));
    std::copy_n(bytes.begin(), n, buffer);
    bytes.erase(0, n);
    return static_cast<int32_t>(n);
  }
  bool present = true;
  std::string bytes;
  std::vector<uint32_t> reads;
};

class DispatchTest : public ::testing::Test {
 protected:
  // After a reset the table holds one row, the current lap, so the counts expected below are the
  // captured laps plus one.
  DispatchTest() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  // The pending flag is stored last, so a reader that sees it set also finds the count and the
  // stamp of this batch.
  void Serial(const std::string& bytes, uint32_t tick) {
    port.bytes = bytes;
    h.SerialCount = static_cast<int32_t>(bytes.size());
    h.SerialTick = tick;
    h.SerialPending.store(1);
  }
  void Switch(uint32_t bits, uint32_t tick) {
    h.SwitchBits = bits;
    h.SwitchTick = tick;
    h.SwitchPending.store(1);
  }
  void Dispatch() { sw.DispatchInputs(h, port); }

  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
  InputHandoff h;
  FakeSerialInput port;
};

TEST_F(DispatchTest, SerialCommandsByFirstByte) {
  const struct {
    const char* name;
    std::string batch;
    int rowsAfter;
  } cases[] = {
      {"lap", "@", 2},
      {"two laps in one batch are one lap", "@@", 2},
      {"other first byte", "x@", 1},
      {"clear while Ready does nothing", "*", 1},
  };
  for (const auto& c : cases) {
    sw.Reset(0);
    Serial(c.batch, 4000);
    Dispatch();
    EXPECT_EQ(sw.Table().Count(), c.rowsAfter) << c.name;
    EXPECT_EQ(h.SerialPending.load(), 0) << c.name;
    EXPECT_TRUE(port.bytes.empty()) << c.name << ": the rest of the batch is read away";
  }
  sw.Reset(0);
  Serial("@", 4000);
  Dispatch();
  EXPECT_EQ(sw.StartTick(), 4000u) << "the device lap carries the poller's stamp";
}

// With at most 255 bytes a read, these 1000 bytes need at least four reads; only the leading "@"
// makes a lap.
TEST_F(DispatchTest, BatchLongerThanTheBufferIsReadInPieces) {
  Serial("@" + std::string(999, 'z'), 100);
  Dispatch();
  EXPECT_EQ(sw.Table().Count(), 2);
  EXPECT_TRUE(port.bytes.empty());
  for (uint32_t n : port.reads) EXPECT_LE(n, 255u);
}

// A failed read makes no lap, yet the flag is still cleared, so the batch is not tried again on
// the next dispatch.
TEST_F(DispatchTest, NoPortDropsTheBatch) {
  port.present = false;
  Serial("@", 100);
  Dispatch();
  EXPECT_EQ(sw.Table().Count(), 1);
  EXPECT_EQ(h.SerialPending.load(), 0);
}

TEST_F(DispatchTest, SwitchBits) {
  // This lap starts the run at 1000, so the switch at 2500 gives row 1 a split of 1500 ms.
  sw.LapCapture(1000);
  Switch(1, 2500);
  Dispatch();
  EXPECT_EQ(sw.Table().Count(), 3);
  EXPECT_EQ(sw.Table().Row(1).split, "00:00:01.500");

  // Bit 1 is the lap and bit 2 the clear. The No keeps the table, so the new lap shows as a fourth
  // row.
  host.answer = false;
  Switch(3, 3000);  // a lap, then the reset question
  Dispatch();
  EXPECT_EQ(sw.Table().Count(), 4);
  EXPECT_EQ(host.questions, 1);
  EXPECT_EQ(h.SwitchPending.load(), 0);
}

// Splits count from the start of the run: the second is 1.500, not the 0.500 since the lap before
// it. Taking the switch first would put 1.500 in row 1.
TEST_F(DispatchTest, SerialFirstThenSwitchEachWithItsOwnStamp) {
  sw.LapCapture(0);
  Serial("@", 1000);
  Switch(1, 1500);
  Dispatch();
  EXPECT_EQ(sw.Table().Row(1).split, "00:00:01.000");
  EXPECT_EQ(sw.Table().Row(2).split, "00:00:01.500");
}

// While the reset question is open, device events answer it: "*" Yes, "@" No.
TEST_F(DispatchTest, DevicesAnswerAnOpenResetQuestion) {
  const struct {
    const char* name;
    std::string batch;
    uint32_t switchBits;
    RunState after;
  } cases[] = {
      {"serial clear answers Yes", "*", 0, RunState::Ready},
      {"serial lap answers No", "@", 0, RunState::Running},
      {"switch lap answers No", "", 1, RunState::Running},
      {"switch lap and clear: Yes, given last", "", 3, RunState::Ready},
  };
  for (const auto& c : cases) {
    sw.Reset(0);
    // The stopwatch must be running, since a clear while Ready asks nothing.
    sw.LapCapture(0);
    Serial("*", 100);
    // The inner dispatch runs while the outer one still waits for its answer, on the same record
    // and stopwatch.
    host.whileAsking = [&] {
      // A display tick inside the question's own loop takes the next device event.
      if (!c.batch.empty()) Serial(c.batch, 200);
      if (c.switchBits) Switch(c.switchBits, 200);
      Dispatch();
    };
    Dispatch();
    host.whileAsking = nullptr;
    EXPECT_EQ(sw.State(), c.after) << c.name;
    // The host outlives the cases, so its total grows by one question each: 3 after the third
    // case.
    EXPECT_EQ(host.questions, &c - cases + 1) << c.name << ": no second question";
    // A No leaves the start row and the current lap. A third row would mean the answering "@" had
    // also been taken as a lap.
    EXPECT_EQ(sw.Table().Count(), c.after == RunState::Ready ? 1 : 2) << c.name;
  }
}

// A real poller thread and the dispatch on this thread share the record without a lock.
TEST(DispatchWithPoller, EveryBatchIsTakenOnce) {
  struct Source : SerialSource {
    std::atomic<int32_t> waiting{0};
    int32_t BytesWaiting(uint64_t& install) override {
      install = 0;
      return waiting.load();
    }
  } source;
  struct Reader : SerialInput {
    Source* source = nullptr;
    // Taking the bytes off the waiting count keeps the poller from reporting them again.
    int32_t Read(char* buffer, uint32_t count) override {
      buffer[0] = '@';
      source->waiting.fetch_sub(static_cast<int32_t>(count));
      return static_cast<int32_t>(count);
    }
  } reader;
  reader.source = &source;

  InputHandoff h;
  SwitchSelection switches;
  test::FakePortIo io;
  PollCycle cycle(h, source, switches, io, [] { return 5000u; });
  std::atomic<bool> stop{false};
  std::thread poller([&] {
    while (!stop.load()) cycle.Sample();
  });

  Settings settings;
  settings.LapSoundMode = "0";
  test::FakeHost host;
  Stopwatch sw(settings, host);
  sw.Reset(0);
  // One byte is added per round and its batch awaited before dispatching, because two bytes in one
  // batch would make a single lap.
  for (int lap = 0; lap < 200; ++lap) {
    source.waiting.fetch_add(1);
    while (h.SerialPending.load(std::memory_order_acquire) == 0) std::this_thread::yield();
    sw.DispatchInputs(h, reader);
  }
  stop.store(true);
  poller.join();
  // 200 laps and the current row.
  EXPECT_EQ(sw.Table().Count(), 201);
}

}  // namespace
}  // namespace corvalen
