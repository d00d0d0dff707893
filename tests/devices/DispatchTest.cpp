// Device events as the display tick acts on them.
#include <gtest/gtest.h>

#include "core/DeviceEventQueue.h"
#include "core/Stopwatch.h"
#include "tests/support/FakeHost.h"

namespace corvalen {
namespace {

DeviceEvent Byte(char byte, uint32_t tick) {
  return {tick, 0, DeviceEvent::Source::Serial, static_cast<uint8_t>(byte), 0};
}
DeviceEvent Switch(uint8_t lines, uint32_t tick) {
  return {tick, 0, DeviceEvent::Source::Switch, lines, 0};
}

class DispatchTest : public ::testing::Test {
 protected:
  DispatchTest() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  // What the display tick does: every queued event, in order.
  void Tick() {
    for (DeviceEvent e; queue.Pop(e);) sw.ActOnDeviceEvent(e);
  }

  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
  DeviceEventQueue queue;
};

TEST_F(DispatchTest, EachEventActsByItself) {
  const struct {
    const char* name;
    std::vector<DeviceEvent> events;
    int rowsAfter;
  } cases[] = {
      {"a lap", {Byte('@', 4000)}, 2},
      {"two bytes are two laps", {Byte('@', 4000), Byte('@', 4300)}, 3},
      {"other bytes mean nothing", {Byte('x', 4000), Byte('\0', 4000)}, 1},
      {"clear while Ready does nothing", {Byte('*', 4000)}, 1},
      {"DSR is a lap", {Switch(1, 4000)}, 2},
      {"CTS while Ready does nothing", {Switch(2, 4000)}, 1},
  };
  for (const auto& c : cases) {
    sw.Reset(0);
    for (const auto& e : c.events) queue.Push(e);
    Tick();
    EXPECT_EQ(sw.Table().Count(), c.rowsAfter) << c.name;
  }
  sw.Reset(0);
  queue.Push(Byte('@', 4000));
  Tick();
  EXPECT_EQ(sw.StartTick(), 4000u) << "the device lap carries the device thread's stamp";
}

// A burst taken late, all in one display tick: every lap keeps its own stamp, and the clear in
// the middle comes between the laps around it.
TEST_F(DispatchTest, ABurstTakenLateKeepsItsOrderAndStamps) {
  host.answer = true;
  for (const auto& e : {Byte('@', 1000), Byte('@', 1300), Switch(1, 1600), Byte('*', 1700),
                        Byte('@', 2000), Byte('@', 2300)})
    queue.Push(e);
  Tick();
  EXPECT_EQ(host.questions, 1);
  ASSERT_EQ(sw.Table().Count(), 3) << "the new run: its start, one lap, the current lap";
  EXPECT_EQ(sw.StartTick(), 2000u);
  EXPECT_EQ(sw.Table().Row(1).split, "00:00:00.300");
}

TEST_F(DispatchTest, BothSwitchLinesAreALapThenAClear) {
  sw.LapCapture(1000);
  host.answer = false;
  queue.Push(Switch(3, 3000));
  Tick();
  EXPECT_EQ(sw.Table().Count(), 3);
  EXPECT_EQ(sw.Table().Row(1).split, "00:00:02.000");
  EXPECT_EQ(host.questions, 1);
}

// While the reset question is open, device events answer it: "*" or CTS Yes, "@" or DSR No. A
// display tick inside the question's own loop takes the events that came after the one that
// opened it.
TEST_F(DispatchTest, DevicesAnswerAnOpenResetQuestion) {
  const struct {
    const char* name;
    DeviceEvent answer;
    RunState after;
  } cases[] = {
      {"serial clear answers Yes", Byte('*', 200), RunState::Ready},
      {"serial lap answers No", Byte('@', 200), RunState::Running},
      {"switch lap answers No", Switch(1, 200), RunState::Running},
      {"switch clear answers Yes", Switch(2, 200), RunState::Ready},
  };
  for (const auto& c : cases) {
    sw.Reset(0);
    sw.LapCapture(0);
    host.questions = 0;
    queue.Push(Byte('*', 100));
    queue.Push(c.answer);
    host.whileAsking = [&] { Tick(); };
    Tick();
    host.whileAsking = nullptr;
    EXPECT_EQ(sw.State(), c.after) << c.name;
    EXPECT_EQ(host.questions, 1) << c.name << ": no second question";
    EXPECT_EQ(sw.Table().Count(), c.after == RunState::Ready ? 1 : 2) << c.name;
  }
}

TEST(DeviceEventQueue, AFullQueueDropsTheNewestAndCountsThem) {
  DeviceEventQueue queue;
  const uint32_t extra = 100;
  for (uint32_t i = 0; i < DeviceEventQueue::kCapacity + extra; ++i) queue.Push(Byte('@', i));
  EXPECT_EQ(queue.Dropped(), extra);
  DeviceEvent e;
  for (uint32_t i = 0; i < DeviceEventQueue::kCapacity; ++i) {
    ASSERT_TRUE(queue.Pop(e));
    ASSERT_EQ(e.tick, i) << "the oldest are kept, in order";
  }
  EXPECT_FALSE(queue.Pop(e));
  EXPECT_TRUE(queue.Push(Byte('@', 1))) << "room again once taken";
}

}  // namespace
}  // namespace corvalen
