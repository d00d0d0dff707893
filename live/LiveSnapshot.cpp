/*
 * Turns a stopwatch and its lap table into the compact JSON text a live page draws from. The two
 * shorter overloads work out what the caller did not pass, the drivers' figures or a stint book,
 * and hand over to the third, which builds the object with the helpers above it. Values that do
 * not apply are left out instead of sent as null, so a page must test for a key before using it.
 * LiveRunMessage then wraps the finished text with a tick, which stays outside the snapshot
 * because it changes between sends while the run may not.
 */
#include "live/LiveSnapshot.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <climits>

#include "text/LocalText.h"
#include "core/LapChartPoints.h"
#include "core/LapStats.h"
#include "core/StintBook.h"
#include "core/Stopwatch.h"
#include "core/TimeText.h"

namespace corvalen {
namespace {

const char* StateName(RunState state) {
  switch (state) {
    case RunState::Running:
      return "running";
    case RunState::Stopped:
      return "stopped";
    case RunState::Ready:
      break;
  }
  return "ready";
}

QJsonObject LapOf(const LapTable& table, int row) {
  const LapRecord& r = table.Row(row);
  // RenumberRows writes lap numbers with a leading space; trimming turns " 7" into "7".
  return QJsonObject{{QStringLiteral("lap"), Local(r.lap).trimmed()},
                     {QStringLiteral("time"), Local(r.time)},
                     {QStringLiteral("split"), Local(r.split)},
                     {QStringLiteral("lapTime"), Local(r.lapTime)},
                     {QStringLiteral("driver"), Local(r.driver)},
                     {QStringLiteral("comment"), Local(r.comment)}};
}

// The latest counted lap: the one the driver just finished.
int LastCountedRow(const LapTable& table) {
  // With Last() at 0 the loop does not run and the answer is -1, which makes LiveSnapshot leave
  // "last" out.
  for (int row = table.Last() - 1; row >= 0; --row)
    if (CountsAsLap(table, row)) return row;
  return -1;
}

QJsonArray DriversOf(const std::vector<DriverFigures>& figures) {
  QJsonArray drivers;
  for (const DriverFigures& f : figures)
    drivers.append(QJsonObject{{QStringLiteral("driver"), Local(f.driver)},
                               {QStringLiteral("laps"), f.laps},
                               {QStringLiteral("best"), Local(FormatDuration(f.best))},
                               {QStringLiteral("average"), Local(FormatDuration(f.average))},
                               {QStringLiteral("last"), Local(FormatDuration(f.last))},
                               {QStringLiteral("gap"), Local(FormatDuration(f.gap))}});
  return drivers;
}

// Finished rows only: the last row is the lap still running (or the stop mark).
QJsonArray LatestRows(const LapTable& table, const BestLaps& best, int count) {
  QJsonArray rows;
  for (int row = table.Last() - 1; row >= 0 && rows.size() < count; --row) {
    QJsonObject lap = LapOf(table, row);
    // The run's best is tested first, so a row that is also its driver's best carries only "best";
    // other rows get no mark at all.
    if (row == best.overall)
      lap.insert(QStringLiteral("mark"), QStringLiteral("best"));
    else if (best.IsDriverBest(row))
      lap.insert(QStringLiteral("mark"), QStringLiteral("driverBest"));
    rows.append(lap);
  }
  return rows;
}

QString ColourText(uint32_t rgb) {
  // Six is a minimum width filled with zeros: 0x00ff7f becomes #00ff7f, not #ff7f.
  return QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0'));
}

QJsonArray StintsOf(const std::vector<Stint>& stints) {
  QJsonArray out;
  for (auto s = stints.rbegin(); s != stints.rend() && out.size() < kLiveLatestStints; ++s) {
    // driveMs is capped before it is narrowed to 32 bits, where a larger value would change; the
    // cap, 2,147,483,647 ms, is a little under 25 days.
    QJsonObject stint{{QStringLiteral("driver"), Local(s->driver)},
                      {QStringLiteral("first"), s->firstRow},
                      {QStringLiteral("last"), s->lastRow},
                      {QStringLiteral("laps"), s->laps},
                      {QStringLiteral("drive"), Local(FormatDuration(static_cast<int32_t>(
                                                    std::min<int64_t>(s->driveMs, INT32_MAX))))},
                      {QStringLiteral("best"), Local(FormatDuration(s->best))},
                      {QStringLiteral("average"), Local(FormatDuration(s->average))}};
    if (s->pitRow >= 0) stint.insert(QStringLiteral("pit"), Local(FormatDuration(s->pitMs)));
    if (s->overMaximum) stint.insert(QStringLiteral("over"), true);
    out.append(stint);
  }
  return out;
}

// The latest laps as points: [lap, ms, driver index, 1 when above the scale].
QJsonObject ChartOf(const LapChartPoints& chart) {
  QJsonArray drivers;
  QJsonArray colours;
  // The two arrays run in parallel: points and bands name a driver by the index used here, so
  // names and colours must stay in this order.
  for (std::size_t i = 0; i < chart.drivers.size(); ++i) {
    drivers.append(Local(chart.drivers[i]));
    colours.append(ColourText(DriverColour(static_cast<int>(i))));
  }
  QJsonArray points;
  // For example, [12, 83450, 1, 0] is row 12 at 83,450 ms by the second driver in the list, within
  // the scale.
  for (const LapChartPoints::Point& p : chart.points)
    points.append(QJsonArray{p.row, p.ms, p.driverIndex, p.aboveScale ? 1 : 0});
  QJsonArray bands;
  for (const LapChartPoints::Band& b : chart.bands)
    bands.append(QJsonArray{b.firstRow, b.lastRow, b.driverIndex});
  return QJsonObject{{QStringLiteral("drivers"), drivers},
                     {QStringLiteral("colours"), colours},
                     {QStringLiteral("points"), points},
                     {QStringLiteral("bands"), bands},
                     {QStringLiteral("median"), chart.medianMs},
                     {QStringLiteral("top"), chart.scaleTopMs}};
}

}  // namespace

QByteArray LiveSnapshot(const Stopwatch& watch, int latestRows) {
  return LiveSnapshot(watch, SummarizeDrivers(watch.Table()), latestRows);
}

QByteArray LiveSnapshot(const Stopwatch& watch, const std::vector<DriverFigures>& figures,
                        int latestRows) {
  // A book made here has the default rules and is dropped on return, so each call through this
  // overload works the stints out from nothing.
  StintBook stints;
  return LiveSnapshot(watch, figures, stints, latestRows);
}

QByteArray LiveSnapshot(const Stopwatch& watch, const std::vector<DriverFigures>& figures,
                        StintBook& stintBook, int latestRows) {
  const LapTable& table = watch.Table();
  // best holds row numbers taken from the figures, and they index this table below: figures worked
  // out before the table was edited could point at the wrong rows.
  const BestLaps best = FindBestLaps(figures);

  QJsonObject run{{QStringLiteral("state"), QLatin1String(StateName(watch.State()))},
                  {QStringLiteral("driver"), Local(table.Row(table.Last()).driver)},
                  {QStringLiteral("drivers"), DriversOf(figures)},
                  {QStringLiteral("laps"), LatestRows(table, best, latestRows)}};
  // What the phone counts its read-outs from; only a running watch has them (the timing
  // variables of a stopped or cleared run are left as they were and mean nothing to a page).
  if (watch.State() == RunState::Running) {
    run.insert(QStringLiteral("start"), static_cast<qint64>(watch.StartTick()));
    run.insert(QStringLiteral("held"), watch.HeldTotal());
    run.insert(QStringLiteral("lastSplit"), watch.LastSplit());
  }
  // While Stopped the read-outs stand still on the stop lap, as the window's do.
  if (watch.State() == RunState::Stopped && table.Count() >= 2) {
    // The row before the last is the stop lap, since the last holds the stop mark: with five rows
    // it is row 3. The count test above keeps the index from going below zero.
    run.insert(QStringLiteral("total"), Local(table.Row(table.Count() - 2).split));
    run.insert(QStringLiteral("lapTotal"), Local(table.Row(table.Count() - 2).lapTime));
  }
  if (const int last = LastCountedRow(table); last >= 0)
    run.insert(QStringLiteral("last"), LapOf(table, last));
  if (best.overall >= 0) run.insert(QStringLiteral("best"), LapOf(table, best.overall));

  const std::vector<Stint>& stints = stintBook.Stints(table);
  run.insert(QStringLiteral("stints"), StintsOf(stints));
  run.insert(QStringLiteral("chart"),
             ChartOf(LapChartPoints::Latest(table, stints, kLiveChartLaps)));
  const CurrentStint current =
      stintBook.Current(table, watch.State() == RunState::Running, watch.CurrentDriver());
  if (current.running)
    run.insert(QStringLiteral("stint"),
               QJsonObject{{QStringLiteral("driver"), Local(current.driver)},
                           {QStringLiteral("laps"), current.laps},
                           {QStringLiteral("start"), static_cast<qint64>(current.startSplitMs)}});
  if (stintBook.Rules().maxStintMs > 0)
    run.insert(QStringLiteral("maxStint"), static_cast<qint64>(stintBook.Rules().maxStintMs));
  return QJsonDocument(run).toJson(QJsonDocument::Compact);
}

QByteArray LiveRunMessage(const QByteArray& snapshot, uint32_t tick) {
  // The snapshot is spliced in as text, not parsed again, so it must be a complete JSON object. An
  // empty one would leave "run" without a value, which TakeViewers checks for before sending.
  return QByteArrayLiteral("{\"t\":\"run\",\"tick\":") + QByteArray::number(tick) +
         QByteArrayLiteral(",\"run\":") + snapshot + '}';
}

}  // namespace corvalen
