// The run as a live page sees it: the values its read-outs run from, the last and best lap, the
// driver summary with the window's own texts, and the latest rows newest first.
#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "core/LapStats.h"
#include "core/StintBook.h"
#include "core/Stopwatch.h"
#include "core/TimeText.h"
#include "live/LiveSnapshot.h"
#include "tests/support/FakeHost.h"

namespace corvalen {
namespace {

class LiveSnapshotTest : public ::testing::Test {
 protected:
  LiveSnapshotTest() {
    settings.LapSoundMode = "0";
    sw.Reset(0);
  }
  // A lap at tick t, credited to `driver` (who drives the lap that ends there).
  void Lap(uint32_t t, const char* driver) {
    sw.SetCurrentDriver(driver);
    sw.SetDriverOf(sw.Table().Last(), driver);
    host.tick = t;
    sw.LapCapture(t);
  }
  QJsonObject Snapshot(int rows = kLiveLatestRows) {
    return QJsonDocument::fromJson(LiveSnapshot(sw, rows)).object();
  }
  static QString Text(const QJsonObject& o, const char* key) {
    return o.value(QLatin1String(key)).toString();
  }

  Settings settings;
  test::FakeHost host;
  Stopwatch sw{settings, host};
};

TEST_F(LiveSnapshotTest, AReadyRunHasNothingToShowYet) {
  const QJsonObject run = Snapshot();
  EXPECT_EQ(Text(run, "state"), QStringLiteral("ready"));
  EXPECT_TRUE(run.value(QStringLiteral("laps")).toArray().isEmpty());
  EXPECT_TRUE(run.value(QStringLiteral("drivers")).toArray().isEmpty());
  EXPECT_FALSE(run.contains(QStringLiteral("last")));
  EXPECT_FALSE(run.contains(QStringLiteral("best")));
}

TEST_F(LiveSnapshotTest, ARunningRunCarriesWhatThePhoneCountsFromAndTheLapsNewestFirst) {
  Lap(1000, "Ann");    // the start
  Lap(61000, "Ann");   // 60.000
  Lap(126000, "Bob");  // 65.000
  const QJsonObject run = Snapshot();
  EXPECT_EQ(Text(run, "state"), QStringLiteral("running"));
  EXPECT_EQ(run.value(QStringLiteral("start")).toInteger(), 1000);
  EXPECT_EQ(run.value(QStringLiteral("held")).toInteger(), 0);
  EXPECT_EQ(run.value(QStringLiteral("lastSplit")).toInteger(), 125000);
  EXPECT_EQ(Text(run, "driver"), QStringLiteral("Bob"));

  const QJsonArray laps = run.value(QStringLiteral("laps")).toArray();
  ASSERT_EQ(laps.size(), 3);  // the finished rows; the lap running is not one
  const struct {
    const char* lap;
    const char* lapTime;
    const char* mark;
  } rows[] = {{"2", "00:01:05.000", "driverBest"},
              {"1", "00:01:00.000", "best"},
              {"0", "00:00:00.000", ""}};
  for (int i = 0; i < 3; ++i) {
    const QJsonObject lap = laps[i].toObject();
    EXPECT_EQ(Text(lap, "lap"), QLatin1String(rows[i].lap)) << i;
    EXPECT_EQ(Text(lap, "lapTime"), QLatin1String(rows[i].lapTime)) << i;
    EXPECT_EQ(Text(lap, "mark"), QLatin1String(rows[i].mark)) << i;
  }
  EXPECT_EQ(Text(run.value(QStringLiteral("last")).toObject(), "lap"), QStringLiteral("2"));
  EXPECT_EQ(Text(run.value(QStringLiteral("best")).toObject(), "driver"), QStringLiteral("Ann"));
}

// The page's summary is the window's: the same figures in the same order, as the same texts.
TEST_F(LiveSnapshotTest, TheDriverSummaryHasTheWindowsFigures) {
  Lap(0, "Ann");
  Lap(60500, "Ann");
  Lap(125000, "Bob");
  Lap(183250, "Ann");
  Lap(250000, "");
  const std::vector<DriverFigures> window = SummarizeDrivers(sw.Table());
  const QJsonArray page = Snapshot().value(QStringLiteral("drivers")).toArray();
  ASSERT_EQ(page.size(), static_cast<qsizetype>(window.size()));
  for (std::size_t i = 0; i < window.size(); ++i) {
    const QJsonObject d = page[static_cast<qsizetype>(i)].toObject();
    const DriverFigures& f = window[i];
    EXPECT_EQ(Text(d, "driver").toStdString(), f.driver);
    EXPECT_EQ(d.value(QStringLiteral("laps")).toInt(), f.laps);
    EXPECT_EQ(Text(d, "best").toStdString(), FormatDuration(f.best));
    EXPECT_EQ(Text(d, "average").toStdString(), FormatDuration(f.average));
    EXPECT_EQ(Text(d, "last").toStdString(), FormatDuration(f.last));
    EXPECT_EQ(Text(d, "gap").toStdString(), FormatDuration(f.gap));
  }
}

// Stopped, the read-outs stand on the stop lap as the window's do; the last lap shown large is
// the last one driven in full, not the one Stop cut short.
TEST_F(LiveSnapshotTest, AStoppedRunStandsOnTheStopLap) {
  Lap(0, "Ann");
  Lap(60000, "Ann");
  host.tick = 70000;
  sw.Stop();
  const QJsonObject run = Snapshot();
  EXPECT_EQ(Text(run, "state"), QStringLiteral("stopped"));
  EXPECT_EQ(Text(run, "total"), QStringLiteral("00:01:10.000"));
  EXPECT_EQ(Text(run, "lapTotal"), QStringLiteral("00:00:10.000"));
  EXPECT_EQ(Text(run.value(QStringLiteral("last")).toObject(), "lapTime"),
            QStringLiteral("00:01:00.000"));
}

TEST_F(LiveSnapshotTest, OnlyTheLatestRowsAreSent) {
  for (int i = 0; i < 10; ++i) Lap(static_cast<uint32_t>(i) * 1000, "Ann");
  const QJsonArray laps = Snapshot(3).value(QStringLiteral("laps")).toArray();
  ASSERT_EQ(laps.size(), 3);
  EXPECT_EQ(Text(laps[0].toObject(), "lap"), QStringLiteral("9"));
  EXPECT_EQ(Text(laps[2].toObject(), "lap"), QStringLiteral("7"));
}

// A page is sent a run only when something it shows changed: the list's selection is not.
TEST_F(LiveSnapshotTest, TheSameRunGivesTheSameBytes) {
  Lap(0, "Ann");
  Lap(60000, "Ann");
  const QByteArray before = LiveSnapshot(sw);
  sw.Selection().FocusOnly(0);
  EXPECT_EQ(LiveSnapshot(sw), before);
  Lap(120000, "Ann");
  EXPECT_NE(LiveSnapshot(sw), before);
}

// The stints as the pit wall follows them: the current one (its clock runs on the phone from the
// run's time it began at), the stints newest first, the rules' maximum and the small chart.
TEST_F(LiveSnapshotTest, TheStintsAndTheChartOfTheLatestLaps) {
  StintBook book;
  book.SetRules({.maxStintMs = 45 * 60000});
  auto snapshot = [&] {
    return QJsonDocument::fromJson(LiveSnapshot(sw, SummarizeDrivers(sw.Table()), book)).object();
  };
  Lap(1000, "Ann");    // the start
  Lap(61000, "Ann");   // 60.000
  Lap(122000, "Ann");  // 61.000
  Lap(217000, "Bob");  // 95.000, the pit lap
  Lap(276000, "Bob");  // 59.000
  QJsonObject run = snapshot();

  const QJsonObject stint = run.value(QStringLiteral("stint")).toObject();
  EXPECT_EQ(Text(stint, "driver"), QStringLiteral("Bob"));
  EXPECT_EQ(stint.value(QStringLiteral("laps")).toInt(), 2);
  EXPECT_EQ(stint.value(QStringLiteral("start")).toInteger(), 121000);
  EXPECT_EQ(run.value(QStringLiteral("maxStint")).toInteger(), 45 * 60000);

  const QJsonArray stints = run.value(QStringLiteral("stints")).toArray();
  ASSERT_EQ(stints.size(), 2);
  const QJsonObject bob = stints[0].toObject();
  EXPECT_EQ(Text(bob, "driver"), QStringLiteral("Bob"));
  EXPECT_EQ(bob.value(QStringLiteral("first")).toInt(), 3);
  EXPECT_EQ(bob.value(QStringLiteral("last")).toInt(), 4);
  EXPECT_EQ(Text(bob, "drive"), QStringLiteral("00:02:34.000"));
  EXPECT_EQ(Text(bob, "best"), QStringLiteral("00:00:59.000"));
  EXPECT_EQ(Text(bob, "pit"), QStringLiteral("00:01:35.000"));
  EXPECT_FALSE(bob.contains(QStringLiteral("over")));
  EXPECT_FALSE(stints[1].toObject().contains(QStringLiteral("pit"))) << "the run's first stint";

  const QJsonObject chart = run.value(QStringLiteral("chart")).toObject();
  EXPECT_EQ(chart.value(QStringLiteral("drivers")).toArray(),
            (QJsonArray{QStringLiteral("Ann"), QStringLiteral("Bob")}));
  EXPECT_EQ(chart.value(QStringLiteral("colours")).toArray(),
            (QJsonArray{QStringLiteral("#0072b2"), QStringLiteral("#d55e00")}));
  EXPECT_EQ(chart.value(QStringLiteral("points")).toArray(),
            (QJsonArray{QJsonArray{1, 60000, 0, 0}, QJsonArray{2, 61000, 0, 0},
                        QJsonArray{3, 95000, 1, 1}, QJsonArray{4, 59000, 1, 0}}));
  EXPECT_EQ(chart.value(QStringLiteral("median")).toInt(), 60500);

  // The next driver named: the current stint is theirs from the lap now running.
  sw.SetCurrentDriver("Cy");
  EXPECT_EQ(snapshot().value(QStringLiteral("stint")).toObject(),
            (QJsonObject{{QStringLiteral("driver"), QStringLiteral("Cy")},
                         {QStringLiteral("laps"), 0},
                         {QStringLiteral("start"), 275000}}));
  // Stopped: no stint runs; the stints stay (the Stop lap, cut short, is in none).
  host.tick = 300000;
  sw.Stop();
  run = snapshot();
  EXPECT_FALSE(run.contains(QStringLiteral("stint")));
  EXPECT_EQ(run.value(QStringLiteral("stints")).toArray().size(), 2);
  // No maximum set, none sent.
  book.SetRules({});
  EXPECT_FALSE(snapshot().contains(QStringLiteral("maxStint")));
}

TEST_F(LiveSnapshotTest, OnlyTheLatestStintsAndChartLapsAreSent) {
  Lap(0, "Ann");
  for (int i = 1; i <= 45; ++i) Lap(static_cast<uint32_t>(i) * 60000, i % 2 ? "Bob" : "Ann");
  const QJsonObject run = Snapshot();
  const QJsonArray stints = run.value(QStringLiteral("stints")).toArray();
  ASSERT_EQ(stints.size(), kLiveLatestStints);
  EXPECT_EQ(stints[0].toObject().value(QStringLiteral("first")).toInt(), 45);
  const QJsonArray points = run.value(QStringLiteral("chart")).toObject().value(
      QStringLiteral("points")).toArray();
  ASSERT_EQ(points.size(), kLiveChartLaps);
  EXPECT_EQ(points[0].toArray()[0].toInt(), 45 - kLiveChartLaps + 1);
}

TEST_F(LiveSnapshotTest, TheMessageCarriesTheTickItWasSentAt) {
  const QJsonObject message =
      QJsonDocument::fromJson(LiveRunMessage(LiveSnapshot(sw), 4294967295u)).object();
  EXPECT_EQ(Text(message, "t"), QStringLiteral("run"));
  EXPECT_EQ(message.value(QStringLiteral("tick")).toInteger(), 4294967295LL);
  EXPECT_EQ(Text(message.value(QStringLiteral("run")).toObject(), "state"),
            QStringLiteral("ready"));
}

}  // namespace
}  // namespace corvalen
