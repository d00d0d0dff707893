// The session's parts alone: the notice line, the preferences, the lap announcer and the lap data
// files, each driven without a session around it.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <string>
#include <vector>

#include "core/ConfigFile.h"
#include "core/SpokenLap.h"
#include "core/Stopwatch.h"
#include "session/LapAnnouncer.h"
#include "session/LapFileKeeping.h"
#include "session/Preferences.h"
#include "session/RunNotices.h"
#include "tests/support/FakeHost.h"
#include "tests/support/FakeMessages.h"
#include "tests/support/FakeSpeaker.h"
#include "tests/support/TempDir.h"

namespace corvalen::test {
namespace {

// A notice line that counts how often it was told to show again.
struct CountedNotices {
  CountedNotices() {
    QObject::connect(&notices, &RunNotices::Changed, [this] { ++changes; });
  }
  RunNotices notices;
  int changes = 0;
};

// The device counters are said when they grow, once per growth, each replacing the notice before.
TEST(RunNoticesTest, CountersAreSaidWhenTheyGrow) {
  CountedNotices line;
  RunNotices& n = line.notices;
  n.ReportIgnoredBytes(0);
  n.ReportDroppedEvents(0);
  n.ReportRefusedLaps({}, 5000);
  EXPECT_EQ(line.changes, 0);
  EXPECT_EQ(n.Text(), "");

  n.ReportIgnoredBytes(3);
  n.ReportIgnoredBytes(3);
  EXPECT_EQ(line.changes, 1);
  EXPECT_EQ(n.Text(), "3 device bytes ignored: neither a lap nor a clear.");
  n.ReportDroppedEvents(2);
  EXPECT_EQ(n.Text(), "2 device events were lost: they came faster than they could be taken.");
  n.ReportRefusedLaps({1, 1234}, 5000);
  EXPECT_EQ(n.Text(),
            "A device lap 1.234 s after the lap before it was not taken: it is under the minimum "
            "lap time of 5.000 s (1 lap not taken in all).");
  n.ReportRefusedLaps({1, 1234}, 5000);
  n.ReportRefusedLaps({2, 800}, 5000);
  EXPECT_NE(n.Text().find("(2 laps not taken in all)"), std::string::npos);
  EXPECT_EQ(line.changes, 4);
  n.Dismiss();
  EXPECT_EQ(n.Text(), "");
}

// The database's fault goes when the database catches up, but not a newer notice that replaced
// it; a lost device is said once for as long as it stays away.
TEST(RunNoticesTest, DatabaseFaultAndLostDevice) {
  CountedNotices line;
  RunNotices& n = line.notices;
  n.SetDatabaseFault("The disk takes no writes.");
  n.DatabaseCaughtUp();
  EXPECT_EQ(n.Text(), "");
  n.SetDatabaseFault("The disk takes no writes.");
  n.Set("File Access Conflict. (laps.txt)");
  n.DatabaseCaughtUp();
  EXPECT_EQ(n.Text(), "File Access Conflict. (laps.txt)");

  const std::vector<std::pair<DeviceState, bool>> steps = {
      {DeviceState::Connected, false}, {DeviceState::Lost, true}, {DeviceState::Lost, false},
      {DeviceState::Waiting, false},   {DeviceState::Lost, true},
  };
  for (const auto& [state, sound] : steps) EXPECT_EQ(n.DeviceJustLost(state), sound);
}

struct PreferencesTest : ::testing::Test {
  PreferencesTest() {
    Settings initial;
    SetDefaultSettings(initial);
    initial.DriversFile = dir.File("drivers.txt");
    dir.Write("lap.cfg", FormatParameters(initial));
    dir.Write("drivers.txt", "Ann\nBea\n");
    dir.Write("others.txt", "Cy\n");
    services.messages = &messages;
    services.programFolder = dir.Path();
  }
  TempDir dir;
  FakeMessages messages;
  AppServices services;
  Preferences prefs{messages};
};

// The folders are the program's, not the dialog's; the file name only when the dialog set it;
// the word lists are read again only when their file changed.
TEST_F(PreferencesTest, ApplyKeepsFoldersAndRereadsChangedWordLists) {
  prefs.Load(services);
  ASSERT_EQ(prefs.Words().drivers, (std::vector<std::string>{"Ann", "Bea"}));
  Settings chosen = prefs.Current();
  chosen.ProgramFolder = "/elsewhere/";
  chosen.SaveFileName = "other.txt";
  chosen.AlarmInterval = 45;
  dir.Write("drivers.txt", "Dee\n");
  Preferences::Applied applied = prefs.Apply(chosen, false, {});
  EXPECT_FALSE(applied.wordsReloaded);
  EXPECT_EQ(prefs.Current().ProgramFolder, dir.Path());
  EXPECT_EQ(prefs.Current().SaveFileName, "laptime.txt");
  EXPECT_EQ(prefs.Current().AlarmInterval, 45);
  EXPECT_EQ(prefs.Words().drivers, (std::vector<std::string>{"Ann", "Bea"}));

  chosen.DriversFile = dir.File("others.txt");
  applied = prefs.Apply(chosen, true, {});
  EXPECT_TRUE(applied.wordsReloaded);
  EXPECT_EQ(applied.before.AlarmInterval, 45);
  EXPECT_EQ(prefs.Current().SaveFileName, "other.txt");
  EXPECT_EQ(prefs.Words().drivers, (std::vector<std::string>{"Cy"}));
  EXPECT_NE(dir.Read("lap.cfg").find("others.txt"), std::string::npos);
  EXPECT_TRUE(messages.shown.empty());
}

// A view choice made before the start read "corvalen.ini" would overwrite the racer's; after
// it, each change is written and an unchanged one is not.
TEST_F(PreferencesTest, ViewChoicesAreWrittenOnceReadAndChanged) {
  dir.Write("corvalen.ini", "[View]\nSpeakLapTimes=true\n");
  prefs.SpeakLapTimes(false);
  EXPECT_EQ(dir.Read("corvalen.ini"), "[View]\nSpeakLapTimes=true\n");
  prefs.Load(services);
  EXPECT_TRUE(prefs.View().speakLapTimes);
  std::filesystem::remove(dir.File("corvalen.ini"));
  prefs.SpeakLapTimes(true);
  EXPECT_FALSE(dir.Exists("corvalen.ini"));
  prefs.ShowDriverSummary(true, QRect(10, 20, 300, 200));
  EXPECT_TRUE(dir.Exists("corvalen.ini"));
  EXPECT_EQ(ViewSettings::Load(dir.Path()).summaryPlace, QRect(10, 20, 300, 200));
}

// A run of three rows timed by hand: the start, a lap of 61.25 s, the lap running.
struct TimedRun {
  explicit TimedRun(const std::function<void(Settings&)>& set = nullptr) {
    if (set) set(settings);
    settings.LapSoundMode = std::string("0");
    sw.Reset(0);
    sw.LapCapture(1000);
    sw.LapCapture(62250);
  }
  Settings settings;
  FakeHost host;
  Stopwatch sw{settings, host};
};

TEST(LapAnnouncerTest, SaysFinishedLapsOnlyWhileOn) {
  TimedRun run;
  FakeSpeaker speaker;
  LapAnnouncer announcer(&speaker);
  announcer.LapRecorded(run.sw.Table(), 1);
  EXPECT_TRUE(speaker.said.isEmpty());
  announcer.TurnOn(true);
  announcer.LapRecorded(run.sw.Table(), 0);  // the start has no lap time
  EXPECT_TRUE(speaker.said.isEmpty());
  announcer.LapRecorded(run.sw.Table(), 1);
  ASSERT_EQ(speaker.said.size(), 1);
  EXPECT_EQ(speaker.said.front(), QString::fromStdString(SpokenLapTime(61250, "")));
  LapAnnouncer silent(nullptr);
  silent.TurnOn(true);
  silent.LapRecorded(run.sw.Table(), 1);  // no speech here: nothing to call
}

// Lap data files written by a writer the test holds: what it lets through and what fails.
struct LapFileKeepingTest : ::testing::Test {
  AppServices HeldWriter() {
    AppServices services;
    services.messages = &messages;
    services.lapFileWriter = [this](const std::string& path, const std::string& contents,
                                    std::atomic<std::size_t>& written) {
      while (held) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (failing) return false;
      std::lock_guard lock(filesMutex);
      files[path] = contents;
      written = contents.size();
      return true;
    };
    return services;
  }
  void Finish() {
    held = false;
    ASSERT_TRUE(keeping.WaitIdle(std::chrono::seconds(5)));
    keeping.ReportFinishedSaves();
  }
  bool Written(const std::string& path) {
    std::lock_guard lock(filesMutex);
    return files.contains(path);
  }
  TimedRun run{[](Settings& s) {
    s.AutoSave = 1;
    s.SaveFileName = "laps.txt";
  }};
  FakeMessages messages;
  RunNotices notices;
  std::mutex filesMutex;
  std::map<std::string, std::string> files;
  std::atomic<bool> held{false};
  std::atomic<bool> failing{false};
  LapFileKeeping keeping{HeldWriter(), run.settings, run.sw, notices,
                         [] { return std::string("261216_140509"); }};
};

// With no database an automatic save goes at once; a failure is said where it does not stop the
// racer (an automatic save) or in a box (the racer's own Save).
TEST_F(LapFileKeepingTest, FailuresAreSaidWhereTheSaveWasAsked) {
  keeping.WantAutoSave("laps.txt");
  keeping.QueueAutoSave();
  Finish();
  EXPECT_TRUE(Written("laps.txt"));
  EXPECT_TRUE(notices.Text().empty());

  failing = true;
  keeping.WantAutoSave("laps.txt");
  keeping.QueueAutoSave();
  Finish();
  EXPECT_NE(notices.Text().find("(laps.txt)"), std::string::npos);
  EXPECT_TRUE(messages.shown.empty());

  notices.Dismiss();
  keeping.SaveNow("mine.txt");
  Finish();
  EXPECT_EQ(messages.shown.size(), 1u);
  EXPECT_TRUE(notices.Text().empty());
}

// While the writer holds a save, a quit now would leave rows out, and says which; once written,
// nothing is left out.
TEST_F(LapFileKeepingTest, WhatAQuitWouldLeaveOut) {
  held = true;
  keeping.SaveNow("mine.txt");
  const std::vector<std::string> writing = keeping.StillWriting();
  ASSERT_EQ(writing.size(), 1u);
  EXPECT_EQ(writing.front(), "The lap data file 'mine.txt': 2 rows.");
  EXPECT_NE(keeping.MissingIfQuitNow({}, 0).find("'mine.txt' would lack rows 0 to 1."),
            std::string::npos);
  Finish();
  EXPECT_TRUE(keeping.StillWriting().empty());
  EXPECT_EQ(keeping.MissingIfQuitNow({}, 0), "");
  EXPECT_EQ(keeping.MissingIfQuitNow({}, 1),
            "The run database would lack the last 1 change of the run.");
}

}  // namespace
}  // namespace corvalen::test
