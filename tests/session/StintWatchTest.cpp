// The stint rules as "corvalen.ini" keeps them, and the stint notices of a run driven through a
// stopwatch on a clock the test sets: when they come, what they say and how they sound.
#include "session/StintWatch.h"

#include <gtest/gtest.h>

#include <QSettings>
#include <string>
#include <vector>

#include "core/TickCount.h"
#include "session/StintRulesSetting.h"
#include "tests/support/FakeHost.h"
#include "tests/support/FakeSound.h"
#include "tests/support/SessionServices.h"
#include "tests/support/TempDir.h"

namespace corvalen {
namespace {

// Rules are held in milliseconds while the ini gives minutes, so the expected values here are
// products of this.
constexpr int64_t kMinute = 60 * 1000;

// Fractions of a minute count: 42.5 becomes 42 * 60000 + 30000 = 2550000 ms. Zero, a negative
// number, a word and inf all leave the rule unset, and a huge value is cut to 100 hours.
TEST(StintRulesSettingTest, ReadFromTheIni) {
  const struct {
    const char* ini;
    StintRules rules;
  } cases[] = {
      {"", {}},
      {"[Stints]\nMaxStintMinutes=45\n", {.maxStintMs = 45 * kMinute}},
      {"[Stints]\nMinDriveMinutes=120\n", {.minDriveMs = 120 * kMinute}},
      {"[Stints]\nMaxStintMinutes=42.5\nMinDriveMinutes=90\n",
       {.maxStintMs = 42 * kMinute + 30000, .minDriveMs = 90 * kMinute}},
      {"[Stints]\nMaxStintMinutes=0\nMinDriveMinutes=-5\n", {}},
      {"[Stints]\nMaxStintMinutes=soon\nMinDriveMinutes=inf\n", {}},
      {"[Stints]\nMaxStintMinutes=999999\n", {.maxStintMs = 100 * 60 * kMinute}},
  };
  for (const auto& c : cases) {
    test::TempDir dir;
    dir.Write("corvalen.ini", c.ini);
    EXPECT_EQ(LoadStintRules(dir.Path()), c.rules) << c.ini;
  }
}

TEST(StintRulesSettingTest, KeptBesideOtherChoices) {
  test::TempDir dir;
  dir.Write("corvalen.ini", "[View]\nDriverSummary=true\n");
  const StintRules rules{.maxStintMs = 45 * kMinute, .minDriveMs = 100 * kMinute + 30000};
  SaveStintRules(dir.Path(), rules);
  EXPECT_EQ(LoadStintRules(dir.Path()), rules);
  // Read through QSettings itself to see the stored form: the rule is kept as 45 minutes, not as
  // 2700000 ms, and the View group written earlier survives the save.
  QSettings ini(QString::fromStdString(dir.File("corvalen.ini")), QSettings::IniFormat);
  EXPECT_EQ(ini.value(QStringLiteral("Stints/MaxStintMinutes")).toString(), QStringLiteral("45"));
  EXPECT_TRUE(ini.value(QStringLiteral("View/DriverSummary")).toBool());
  SaveStintRules(dir.Path(), {});
  EXPECT_EQ(LoadStintRules(dir.Path()), StintRules{});
}

// Time passes only when a test moves host.tick, and the watch learns the run's time through the
// RunMs callback. Each warning is kept with the whole second of the run at which it came, so one
// comparison checks both text and moment. Members are initialised in the order declared: the watch
// comes after the services, settings and stopwatch it is given.
class StintWatchTest : public ::testing::Test {
 protected:
  StintWatchTest() {
    settings.LapSoundMode = "0";
    settings.AlarmSoundMode = "1";
    sw.Reset(host.tick);
    QObject::connect(&watch, &StintWatch::Warn, [this](const std::string& text) {
      warnings.push_back(std::to_string(RunMs() / 1000) + " s " + text);
    });
  }
  // The held total is added in 32 bits, so the sum wraps as the tick itself does before TickDiff
  // compares it with the start.
  int64_t RunMs() const {
    if (sw.State() != RunState::Running) return 0;
    return TickDiff(host.tick + static_cast<uint32_t>(sw.HeldTotal()), sw.StartTick());
  }
  // Display ticks every 100 ms up to `untilS` seconds of the run; a lap every 61 s.
  void DriveUntil(int untilS) {
    // RunMs stays 0 unless the stopwatch runs, so this loop ends only after StartRun or a restart.
    while (RunMs() < int64_t{untilS} * 1000) {
      host.tick += 100;
      if (RunMs() >= nextLapMs) {
        sw.LapCapture(host.tick);
        nextLapMs += 61000;
      }
      watch.Tick();
    }
  }
  void StartRun(const char* driver) {
    // The driver is set before the capture that starts the run, so the first stint is already
    // under that name.
    sw.SetCurrentDriver(driver);
    sw.LapCapture(host.tick);
    nextLapMs = 61000;
  }

  test::TempDir dir;
  test::FakeSound sound;
  AppServices services = [this] {
    AppServices s = test::SessionServices(nullptr, &sound, nullptr);
    s.programFolder = dir.Path();
    return s;
  }();
  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
  StintWatch watch{services, sw, settings, [this] { return RunMs(); }};
  int64_t nextLapMs = 0;
  std::vector<std::string> warnings;
};

// Three drivers over two hours with a maximum stint of 45 minutes: Ann hands over after 40 laps,
// Bob stays out too long, Cy's stint is not long enough to be warned.
TEST_F(StintWatchTest, AnEnduranceRun) {
  // The first notice is due 2400 s into a stint, the second at 2700 s. Ann drives 2440 s and gets
  // only the first. Bob starts at 2440 s, so his come at 4840 s and 5140 s, before he leaves at
  // 5307 s. Cy's would be due at 7707 s, after the run's end at 7200 s.
  dir.Write("corvalen.ini", "[Stints]\nMaxStintMinutes=45\n");
  watch.LoadRules();
  StartRun("Ann");
  DriveUntil(40 * 61);  // Ann's 40 laps
  EXPECT_EQ(watch.CurrentRunningMs(), RunMs()) << "Ann's stint began with the run";
  sw.SetCurrentDriver("Bob");
  host.tick += 100;
  EXPECT_EQ(watch.CurrentRunningMs(), 100) << "Bob's began with the lap now running";
  DriveUntil(87 * 61);  // Bob's 47 laps
  sw.SetCurrentDriver("Cy");
  DriveUntil(2 * 3600);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "2400 s Stint of Ann: 5 minutes to the maximum of 45:00",
                          "4840 s Stint of Bob: 5 minutes to the maximum of 45:00",
                          "5140 s Stint of Bob: the maximum of 45:00 is reached",
                      }));
  EXPECT_EQ(sound.played, (std::vector<std::string>(3, ""))) << "one sound per notice";
  const std::vector<Stint>& stints = watch.Book().Stints(sw.Table());
  ASSERT_EQ(stints.size(), 3u);
  EXPECT_EQ(stints[1].driver, "Bob");
  EXPECT_TRUE(stints[1].overMaximum);
  EXPECT_FALSE(stints[0].overMaximum);
}

TEST_F(StintWatchTest, AStopAndARestartBeginAnotherStint) {
  // Notices are due 300 s into a stint. The restart comes at 360.1 s of the run, because the ten
  // stopped minutes do not count, so the second notice falls at 660.1 s. Had the stint gone on
  // through the stop, the maximum would have been reached at 600 s instead.
  watch.SetRules({.maxStintMs = 10 * kMinute});
  StartRun("Ann");
  DriveUntil(6 * 60);
  host.tick += 100;
  sw.Stop();
  host.tick += 600000;  // ten minutes stopped: no notice, no running time
  watch.Tick();
  EXPECT_EQ(watch.CurrentRunningMs(), 0);
  sw.LapCapture(host.tick);  // the restart
  // Without this the old target of 366 s would end the first lap after the restart within 6 s.
  nextLapMs = RunMs() + 61000;
  DriveUntil(6 * 60 + 5 * 60 + 30);
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "300 s Stint of Ann: 5 minutes to the maximum of 10:00",
                          "660 s Stint of Ann: 5 minutes to the maximum of 10:00",
                      }));
}

// Mode 2 plays the file named in the settings; 3 and a word are silent, as 0 is. With a maximum of
// 6 minutes the notice is due at 60 s, so 70 s of driving brings exactly one.
TEST_F(StintWatchTest, TheAlarmSoundOfTheSettings) {
  const struct {
    const char* mode;
    std::vector<std::string> played;
  } cases[] = {
      {"0", {}},
      {"1", {""}},
      {"2", {"/sounds/box.wav"}},
      {"3", {}},
      {"loud", {}},
  };
  settings.AlarmSoundFile = "/sounds/box.wav";
  watch.SetRules({.maxStintMs = 6 * kMinute});
  for (const auto& c : cases) {
    settings.AlarmSoundMode = c.mode;
    sound.played.clear();
    warnings.clear();
    // A fresh run for each mode, so that the same notice comes again.
    sw.Reset(host.tick);
    StartRun("Ann");
    DriveUntil(70);
    EXPECT_EQ(warnings.size(), 1u) << "the notice comes whatever the sound, mode " << c.mode;
    EXPECT_EQ(sound.played, c.played) << "mode " << c.mode;
  }
}

TEST_F(StintWatchTest, RulesKeptAndAnnounced) {
  int changes = 0;
  QObject::connect(&watch, &StintWatch::RulesChanged, [&] { ++changes; });
  watch.SetRules({.maxStintMs = 45 * kMinute});
  watch.SetRules({.maxStintMs = 45 * kMinute});
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(LoadStintRules(dir.Path()).maxStintMs, 45 * kMinute);
  // This replaces the whole file, so the maximum saved above is gone and loading must drop it too.
  dir.Write("corvalen.ini", "[Stints]\nMinDriveMinutes=60\n");
  watch.LoadRules();
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(watch.Rules(), (StintRules{.minDriveMs = 60 * kMinute}));

  StartRun("Ann");
  DriveUntil(3 * 3600);
  EXPECT_TRUE(warnings.empty()) << "no maximum, no notice";
}

}  // namespace
}  // namespace corvalen
