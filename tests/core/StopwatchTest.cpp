#include <gtest/gtest.h>

#include "core/Stopwatch.h"
#include "core/TimeText.h"
#include "tests/support/FakeHost.h"

namespace corvalen {
namespace {

using test::FakeHost;

class StopwatchTest : public ::testing::Test {
 protected:
  StopwatchTest() {
    settings.ProgramFolder = "/prog/";
    settings.LapSoundMode = "1";
    settings.AlarmSoundMode = "0";
    settings.SaveFileName = "laptime.txt";
    sw.Reset(0);
  }
  void CaptureAt(uint32_t tick) { sw.LapCapture(tick); }
  void StopAt(uint32_t tick) {
    host.tick = tick;
    sw.Stop();
  }
  const LapRecord& Row(int i) const { return sw.Table().Row(i); }

  Settings settings;
  FakeHost host;
  Stopwatch sw{settings, host};
};

TEST_F(StopwatchTest, StartUpHoldsTheFreshBaseRowFocusedAndSelected) {
  ASSERT_EQ(sw.Table().Count(), 1);
  EXPECT_EQ(Row(0).time, "Ready");
  EXPECT_EQ(Row(0).lap, "");
  EXPECT_EQ(Row(0).display, "");
  EXPECT_EQ(sw.Table().Focus(), 0);
  EXPECT_TRUE(sw.Table().IsSelected(0));
  EXPECT_EQ(sw.State(), RunState::Ready);
}

// The worked example: start, two laps, stop, restart, lap.
TEST_F(StopwatchTest, WorkedExampleRun) {
  const struct {
    const char* event;
    uint32_t tick;
    uint32_t startTick;
    int32_t heldTotal, prevSplit, lastSplit, lastLapTime;
    int row;
    const char* split;
    const char* lapTime;
  } steps[] = {
      {"start", 10000, 10000, 0, 0, 0, 0, 0, "00:00:00.000", "00:00:00.000"},
      {"lap", 72500, 10000, 0, 0, 62500, 62500, 1, "00:01:02.500", "00:01:02.500"},
      {"lap", 140000, 10000, 0, 62500, 130000, 67500, 2, "00:02:10.000", "00:01:07.500"},
      {"stop", 150000, 10000, 140000, 130000, 140000, 10000, 3, "00:02:20.000", "00:00:10.000"},
      {"restart", 200000, 200000, 140000, 140000, 140000, 0, 4, "00:02:20.000", "00:00:00.000"},
      {"lap", 230000, 200000, 140000, 140000, 170000, 30000, 5, "00:02:50.000", "00:00:30.000"},
  };
  for (const auto& s : steps) {
    if (std::string(s.event) == "stop")
      StopAt(s.tick);
    else
      CaptureAt(s.tick);
    SCOPED_TRACE(s.event);
    EXPECT_EQ(sw.StartTick(), s.startTick);
    EXPECT_EQ(sw.HeldTotal(), s.heldTotal);
    EXPECT_EQ(sw.PrevSplit(), s.prevSplit);
    EXPECT_EQ(sw.LastSplit(), s.lastSplit);
    EXPECT_EQ(sw.LastLapTime(), s.lastLapTime);
    EXPECT_EQ(Row(s.row).split, s.split);
    EXPECT_EQ(Row(s.row).lapTime, s.lapTime);
    if (std::string(s.event) == "restart") {
      host.tick = 215000;
      sw.DisplayTick();
      EXPECT_EQ(sw.ReadOutTexts().total, "00:02:35.000");
      EXPECT_EQ(sw.ReadOutTexts().currentLap, "00:00:15.000");
    }
  }
  EXPECT_EQ(Row(3).comment, "(Stop) ");
  EXPECT_EQ(Row(4).comment, "(Restart) ");
}

TEST_F(StopwatchTest, TimesSurviveTheTickCounterWrapping) {
  const uint32_t start = 0xFFFFFFFFu - 30000;  // 30 s before the wrap
  CaptureAt(start);
  CaptureAt(start + 62500);  // wraps
  CaptureAt(start + 130000);
  EXPECT_EQ(Row(1).split, "00:01:02.500");
  EXPECT_EQ(Row(2).lapTime, "00:01:07.500");
  host.tick = start + 140000;
  sw.DisplayTick();
  EXPECT_EQ(sw.ReadOutTexts().total, "00:02:20.000");
  EXPECT_EQ(sw.ReadOutTexts().currentLap, "00:00:10.000");
}

TEST_F(StopwatchTest, RowsByKindAfterStartTwoLapsAndStop) {
  sw.SetCurrentDriver("Kim");
  sw.SetPendingComment("dry");
  host.clock = "9:05:01";
  CaptureAt(1000);
  CaptureAt(61000);
  CaptureAt(121000);
  ASSERT_EQ(sw.Table().Count(), 4);
  EXPECT_EQ(Row(0).lap, " 0");
  EXPECT_EQ(Row(0).time, "9:05:01");
  EXPECT_EQ(Row(0).comment, "dry");
  EXPECT_EQ(Row(1).comment, "") << "the pending comment goes to one lap only";
  EXPECT_EQ(Row(0).display, "  0\t9:05:01\t00:00:00.000\t00:00:00.000\tKim\tdry");
  EXPECT_EQ(Row(3).lap, " 3");
  EXPECT_EQ(Row(3).time, "Running");
  EXPECT_EQ(Row(3).driver, "Kim");
  EXPECT_EQ(Row(3).display, "");

  sw.SetCurrentDriver("");
  CaptureAt(130000);
  EXPECT_EQ(Row(3).display, "  3\t9:05:01\t00:02:09.000\t00:00:09.000\t\t")
      << "empty driver and comment end the display row with two TABs";

  StopAt(140000);
  EXPECT_EQ(sw.State(), RunState::Stopped);
  EXPECT_EQ(Row(4).comment, "(Stop) ");
  const LapRecord& mark = Row(5);
  EXPECT_EQ(mark.lap, " 5");
  EXPECT_EQ(mark.time, "End");
  EXPECT_EQ(mark.split + mark.lapTime + mark.driver + mark.comment + mark.display, "");
  EXPECT_EQ(sw.Fields().lap, "0");
}

TEST_F(StopwatchTest, FocusFollowsTheCurrentLapOnlyWhenItWasThere) {
  sw.SetCurrentDriver("Kim");
  CaptureAt(1000);
  CaptureAt(2000);
  EXPECT_EQ(sw.Table().Focus(), 2);
  EXPECT_EQ(sw.Fields().lap, " 2");
  EXPECT_EQ(sw.Fields().split, "");
  EXPECT_EQ(sw.Fields().driver, "Kim");

  // Focus on a finished lap stays there, showing that lap's driver.
  sw.Selection().FocusOnly(1);
  sw.SetDriverOf(1, "Lee");
  DataEditFields typed = sw.Fields();
  typed.comment = "typed";
  sw.ShowFields(typed);
  CaptureAt(3000);
  EXPECT_EQ(sw.Table().Focus(), 1);
  EXPECT_TRUE(sw.Table().IsSelected(1));
  EXPECT_FALSE(sw.Table().IsSelected(3));
  EXPECT_EQ(sw.Fields().lap, " 1");
  EXPECT_EQ(sw.Fields().split, "00:00:01.000");
  EXPECT_EQ(sw.Fields().driver, "Lee");
  EXPECT_EQ(sw.Fields().comment, "");
}

// A press lap and the device events waiting when it is taken: whatever came first by its stamp is
// recorded first, so no lap is negative and the rows are in the order the cars passed.
TEST_F(StopwatchTest, PressAndDeviceLapsAreRecordedInStampOrder) {
  const struct {
    const char* name;
    uint32_t start;
    std::vector<uint32_t> queued;  // device laps waiting, by stamp
    uint32_t press;
    std::vector<int32_t> splits;  // of rows 1..
  } cases[] = {
      {"device lap 50 ms before the press", 10000, {49950}, 50000, {39950, 40000}},
      {"device laps before and after",
       10000,
       {49920, 49990, 50010},
       50000,
       {39920, 39990, 40000, 40010}},
      {"device lap at the press's very tick", 10000, {50000}, 50000, {40000, 40000}},
      {"only later device laps", 10000, {50030, 50090}, 50000, {40000, 40030, 40090}},
      {"no device lap", 10000, {}, 50000, {40000}},
      {"across the tick counter's wrap",
       0xFFFFFF00u,
       {0xFFFFFFF0u, 0x20u},
       0x10u,
       {0xF0, 0x110, 0x120}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sw.Reset(0);
    CaptureAt(c.start);
    std::vector<DeviceEvent> waiting;
    for (uint32_t tick : c.queued)
      waiting.push_back({tick, 0, DeviceEvent::Source::Serial, '@', 0});
    std::size_t next = 0;
    sw.TakeDeviceEvents(
        [&](DeviceEvent& e) {
          if (next == waiting.size()) return false;
          e = waiting[next++];
          return true;
        },
        c.press);
    ASSERT_EQ(sw.Table().Count(), static_cast<int>(c.splits.size()) + 2);
    for (std::size_t i = 0; i < c.splits.size(); ++i) {
      const int row = static_cast<int>(i) + 1;
      EXPECT_EQ(Row(row).split, FormatDuration(c.splits[i])) << "row " << row;
      EXPECT_GE(ParseDuration(Row(row).lapTime), 0) << "row " << row;
    }
  }
}

// A lap whose stamp is older than the last lap's, because it reached the watch after that lap was
// taken (a press taken before the device thread queued an earlier passing), still reads as the
// dashes of a negative time: nothing is invented.
TEST_F(StopwatchTest, ALapStampedBeforeTheLastLapTakenReadsNegative) {
  CaptureAt(10000);
  CaptureAt(50000);
  CaptureAt(49950);
  EXPECT_EQ(Row(2).lapTime, "--:--:--.---");
  EXPECT_EQ(Row(2).split, FormatDuration(39950));
}

// The Time column is the wall clock when the lap happened: a device event's own, read by the
// device thread as it stamped it; for a press, the wall clock now less the time since its stamp.
TEST_F(StopwatchTest, TheTimeOfDayIsTheLapsOwn) {
  host.tick = 20000;
  host.wallMs = 1'800'000'000'000;
  CaptureAt(19940);  // a press handled 60 ms late
  sw.ActOnDeviceEvent({20500, 1'700'000'000'123, DeviceEvent::Source::Serial, '@', 0});
  sw.ActOnDeviceEvent({21000, 1'700'000'000'623, DeviceEvent::Source::Switch, 1, 0});
  host.tick = 0x10;  // a press stamped before the tick counter wrapped
  CaptureAt(0xFFFFFFF0u);
  host.tick = 25000;
  sw.Stop();
  EXPECT_EQ(host.timesAsked,
            (std::vector<int64_t>{1'800'000'000'000 - 60, 1'700'000'000'123, 1'700'000'000'623,
                                  1'800'000'000'000 - 32, 1'800'000'000'000}));
}

// A device lap sooner than the minimum lap time after the lap before is not taken, and counted;
// a lap at the minimum or later is. The start and a restart are never too soon; presses are the
// racer's own and always taken; while the reset question is open a device lap answers it.
TEST_F(StopwatchTest, MinimumLapTimeTurnsAwayDeviceLapsThatComeTooSoon) {
  const struct {
    const char* name;
    int32_t minimum;
    uint32_t after;  // ms after the lap before
    bool taken;
  } cases[] = {
      {"off", 0, 3, true},
      {"a double detection", 2000, 3, false},
      {"just under", 2000, 1999, false},
      {"at the minimum", 2000, 2000, true},
      {"a real lap", 2000, 45000, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    sw.Reset(0);
    settings.MinimumLapMs = c.minimum;
    const uint64_t refusedBefore = sw.Refused().count;
    sw.ActOnDeviceEvent({10000, 0, DeviceEvent::Source::Serial, '@', 0});  // the start
    sw.ActOnDeviceEvent({70000, 0, DeviceEvent::Source::Switch, 1, 0});
    ASSERT_EQ(sw.Table().Count(), 3);
    sw.ActOnDeviceEvent({70000 + c.after, 0, DeviceEvent::Source::Serial, '@', 0});
    EXPECT_EQ(sw.Table().Count(), c.taken ? 4 : 3);
    EXPECT_EQ(sw.Refused().count - refusedBefore, c.taken ? 0u : 1u);
    if (!c.taken) {
      EXPECT_EQ(sw.Refused().lastGapMs, static_cast<int32_t>(c.after));
    }
  }

  settings.MinimumLapMs = 2000;
  sw.Reset(0);
  sw.ActOnDeviceEvent({10000, 0, DeviceEvent::Source::Serial, '@', 0});
  CaptureAt(10500);  // a press 500 ms after the start
  EXPECT_EQ(sw.Table().Count(), 3) << "a press is taken whatever the minimum";
  host.tick = 11000;
  sw.Stop();
  sw.ActOnDeviceEvent({11100, 0, DeviceEvent::Source::Serial, '@', 0});
  EXPECT_EQ(sw.State(), RunState::Running) << "a restart is never too soon";
  EXPECT_EQ(Row(sw.Table().Last() - 1).made, RowKind::Restart);

  host.answer = true;
  host.whileAsking = [&] { sw.ActOnDeviceEvent({11200, 0, DeviceEvent::Source::Serial, '@', 0}); };
  sw.Clear();
  EXPECT_EQ(sw.State(), RunState::Running) << "the lap, however soon, answered No";
}

TEST_F(StopwatchTest, LapSoundByMode) {
  settings.LapSoundFile = "/snd/lap.wav";
  const struct {
    const char* mode;
    std::vector<std::string> played;
  } cases[] = {{"1", {""}}, {"2", {"/snd/lap.wav"}}, {"0", {}}, {"1 ", {}}, {"3", {}}};
  for (const auto& c : cases) {
    settings.LapSoundMode = c.mode;
    host.sounds.clear();
    CaptureAt(1000);
    EXPECT_EQ(host.sounds, c.played) << '"' << c.mode << '"';
  }
}

TEST_F(StopwatchTest, EachRunGetsItsOwnFileNamedAfterItsStart) {
  settings.SaveFolder = "/laps/";
  host.stamp = "261216_093000";
  CaptureAt(1000);
  EXPECT_EQ(settings.SaveFileName, "/laps/261216_093000.txt");
  host.stamp = "261216_094500";
  StopAt(5000);
  CaptureAt(9000);  // restart: same file
  EXPECT_EQ(settings.SaveFileName, "/laps/261216_093000.txt");
  EXPECT_EQ(host.settingsSaved, 0);
}

TEST_F(StopwatchTest, EmptySaveFileNameWhileRunningFallsBackToTheProgramFolder) {
  CaptureAt(1000);
  settings.SaveFileName.clear();
  host.stamp = "261216_100000";
  CaptureAt(2000);
  EXPECT_EQ(settings.SaveFolder, "/prog/");
  EXPECT_EQ(settings.SaveFileName, "/prog/261216_100000.txt");
  EXPECT_EQ(host.settingsSaved, 1);
}

// An installed program never drops its lap files into the folder it was started from: with no
// save folder set they go to its documents folder, also when the name has to be made anew.
TEST_F(StopwatchTest, AnInstalledProgramsLapFilesGoToItsDocumentsFolder) {
  settings.Installed = true;
  settings.DocumentsFolder = "/home/r/Documents/Corvalen/";
  host.stamp = "261216_093000";
  CaptureAt(1000);
  EXPECT_EQ(settings.SaveFileName, "/home/r/Documents/Corvalen/261216_093000.txt");
  settings.SaveFileName.clear();
  host.stamp = "261216_100000";
  CaptureAt(2000);
  EXPECT_EQ(settings.SaveFolder, "/home/r/Documents/Corvalen/");
  EXPECT_EQ(settings.SaveFileName, "/home/r/Documents/Corvalen/261216_100000.txt");
}

TEST_F(StopwatchTest, AutoSaveWritesAfterEveryLap) {
  settings.SaveFolder = "/laps/";
  CaptureAt(1000);
  EXPECT_TRUE(host.writes.empty());
  settings.AutoSave = -1;  // any non-zero value is on
  CaptureAt(2000);
  StopAt(3000);
  EXPECT_EQ(host.writes,
            (std::vector<std::string>{"/laps/261216_120000.txt", "/laps/261216_120000.txt"}));
}

TEST_F(StopwatchTest, StopAndClearMeanNothingWhileReady) {
  StopAt(5000);
  sw.Clear();
  EXPECT_EQ(sw.State(), RunState::Ready);
  EXPECT_EQ(host.questions, 0);
  EXPECT_EQ(sw.Table().Count(), 1);
}

TEST_F(StopwatchTest, ClearAnsweredNoChangesNothing) {
  CaptureAt(1000);
  CaptureAt(2000);
  host.answer = false;
  bool openDuringQuestion = false;
  host.whileAsking = [&] { openDuringQuestion = sw.ClearQuestionOpen(); };
  sw.Clear();
  EXPECT_TRUE(openDuringQuestion);
  EXPECT_FALSE(sw.ClearQuestionOpen());
  EXPECT_EQ(sw.State(), RunState::Running);
  EXPECT_EQ(sw.Table().Count(), 3);
}

TEST_F(StopwatchTest, ClearAnsweredYesDiscardsTheRunButKeepsTheDriver) {
  sw.SetCurrentDriver("Kim");
  CaptureAt(1000);
  StopAt(2000);
  host.answer = true;
  sw.Clear();
  EXPECT_EQ(sw.State(), RunState::Ready);
  EXPECT_EQ(sw.HeldTotal(), 0);
  ASSERT_EQ(sw.Table().Count(), 1);
  EXPECT_EQ(Row(0).time, "Ready");
  EXPECT_EQ(sw.Table().Focus(), 0);
  EXPECT_EQ(settings.SaveFileName, "");
  EXPECT_EQ(sw.ReadOutTexts().total, "00:00:00.000");
  EXPECT_EQ(sw.Fields().lap, "0");
  EXPECT_EQ(sw.Fields().driver, "");
  EXPECT_EQ(sw.CurrentDriver(), "Kim");
  EXPECT_EQ(host.lapButtonFocused, 1);

  CaptureAt(9000);
  EXPECT_EQ(Row(0).driver, "Kim");
}

TEST(RunCaptions, FollowTheState) {
  const struct {
    RunState state;
    std::string lap, start, popup;
    bool stop, clear;
  } cases[] = {
      {RunState::Ready, "START", "Start(&L)", "Start", false, false},
      {RunState::Running, "LAP", "Lap(&L)", "Lap", true, true},
      {RunState::Stopped, "START", "Start(&L)", "Start", false, true},
  };
  for (const auto& c : cases) {
    const RunCaptions r = CaptionsFor(c.state);
    EXPECT_EQ(r.lapButton, c.lap);
    EXPECT_EQ(r.startItem, c.start);
    EXPECT_EQ(r.startPopup, c.popup);
    EXPECT_EQ(r.stopEnabled, c.stop);
    EXPECT_EQ(r.clearEnabled, c.clear);
  }
}

TEST_F(StopwatchTest, DisplayTickReadOutsByState) {
  host.tick = 5000;
  sw.DisplayTick();
  EXPECT_EQ(sw.ReadOutTexts().total, "00:00:00.000");
  EXPECT_EQ(sw.ReadOutTexts().currentLap, "00:00:00.000");
  EXPECT_EQ(sw.ReadOutTexts().clock, "12:00:00");

  CaptureAt(10000);
  CaptureAt(20000);
  StopAt(25000);
  host.tick = 99000;
  sw.DisplayTick();
  EXPECT_EQ(sw.ReadOutTexts().total, "00:00:15.000") << "stands still on the stop lap";
  EXPECT_EQ(sw.ReadOutTexts().currentLap, "00:00:05.000");
}

TEST_F(StopwatchTest, LapAlarmSoundsOncePerOverlongLap) {
  settings.AlarmInterval = 30;
  settings.AlarmSoundMode = "1";
  settings.LapSoundMode = "0";
  CaptureAt(0);
  const struct {
    uint32_t tick;
    size_t sounds;
  } ticks[] = {{29900, 0}, {30000, 0}, {30100, 1}, {30200, 1}, {45000, 1}};
  for (const auto& t : ticks) {
    host.tick = t.tick;
    sw.DisplayTick();
    EXPECT_EQ(host.sounds.size(), t.sounds) << t.tick;
  }
  CaptureAt(50000);  // the next lap can sound again
  host.tick = 80100;
  sw.DisplayTick();
  EXPECT_EQ(host.sounds.size(), 2u);
}

TEST_F(StopwatchTest, LapAlarmModesAndIntervals) {
  settings.AlarmSoundFile = "/snd/alarm.wav";
  settings.LapSoundMode = "0";
  const struct {
    const char* name;
    int32_t interval;
    const char* mode;
    std::vector<std::string> played;
    bool armedAfter;
  } cases[] = {
      {"default sound", 30, "1", {""}, false},
      {"user file", 30, "2", {"/snd/alarm.wav"}, false},
      {"mode 0 keeps it armed", 30, "0", {}, true},
      {"mode 3 silent but used up", 30, "3", {}, false},
      {"mode not a number", 30, "x", {}, false},
      {"interval 0", 0, "1", {}, true},
      {"negative interval", -5, "1", {}, true},
      {"interval beyond 32-bit milliseconds", 2147484, "1", {}, true},
  };
  for (const auto& c : cases) {
    sw.Reset(0);
    settings.AlarmInterval = c.interval;
    settings.AlarmSoundMode = c.mode;
    host.sounds.clear();
    CaptureAt(0);
    host.tick = 2000000000;
    sw.DisplayTick();
    EXPECT_EQ(host.sounds, c.played) << c.name;
    EXPECT_EQ(sw.AlarmArmed(), c.armedAfter) << c.name;
  }
}

TEST_F(StopwatchTest, NeverAlarmsWhileReady) {
  settings.AlarmInterval = 1;
  settings.AlarmSoundMode = "1";
  host.answer = true;  // a lap arms the alarm; Clear leaves it armed and the watch Ready
  CaptureAt(0);
  sw.Clear();
  ASSERT_TRUE(sw.AlarmArmed());
  ASSERT_EQ(sw.State(), RunState::Ready);
  host.sounds.clear();  // the lap's own sound
  host.tick = 100000;
  sw.DisplayTick();
  EXPECT_TRUE(host.sounds.empty());
}

// A full table stops the watch with the lap just taken as the stop lap, as a Stop makes it, and
// refuses a restart, so no recorded lap is lost and no row number overflows. Laps come in the
// middle of a race: what they could not do is said in the notice line, never in a box; only the
// racer's own Insert Line answers with one.
TEST_F(StopwatchTest, FullTableStopsTheWatchAndKeepsEveryLap) {
  settings.LapSoundMode = "0";
  for (uint32_t i = 0; sw.State() != RunState::Stopped; ++i) {
    ASSERT_LT(sw.Table().Count(), LapTable::kMaxRows + 1);
    CaptureAt(1000 + i * 10);
  }
  EXPECT_EQ(sw.Table().Count(), LapTable::kMaxRows);
  EXPECT_EQ(Row(LapTable::kMaxRows - 1).time, "End");
  EXPECT_EQ(Row(LapTable::kMaxRows - 1).made, RowKind::StopMark);
  const LapRecord& stopLap = Row(LapTable::kMaxRows - 2);
  EXPECT_EQ(stopLap.lap, " 32765");
  EXPECT_EQ(stopLap.made, RowKind::Stop);
  EXPECT_EQ(stopLap.comment, "(Stop) ");
  EXPECT_EQ(stopLap.split, FormatDuration((LapTable::kMaxRows - 2) * 10));
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.notices.size(), 1u);
  EXPECT_NE(host.notices[0].find("the watch has been stopped"), std::string::npos);

  CaptureAt(999999);
  sw.Start();
  EXPECT_EQ(sw.State(), RunState::Stopped);
  EXPECT_EQ(sw.Table().Count(), LapTable::kMaxRows);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.notices.size(), 3u);
  EXPECT_NE(host.notices[2].find("Lap at 12:00:00 not taken (2 in all): the lap table is full"), std::string::npos)
      << host.notices[2];
  EXPECT_EQ(host.refused, (std::vector<uint32_t>{999999, host.tick})) << "kept by the session";

  EXPECT_FALSE(sw.InsertRow(1, ""));
  EXPECT_EQ(host.messages.size(), 1u);

  host.answer = true;
  sw.Clear();
  EXPECT_EQ(sw.Table().Count(), 1);
}

}  // namespace
}  // namespace corvalen
