#pragma once

#include <QByteArray>
#include <cstdint>
#include <vector>

namespace corvalen {

class Stopwatch;
class StintBook;
struct DriverFigures;

// What a live page needs to show the run, as one JSON object: the state and the values the page
// runs its read-outs from (the start tick, the held total and the last split, so the phone
// computes them itself between messages), the last and best lap, the driver summary and the
// latest finished rows, newest first; the stints: the current one (its driver, laps and the run's
// time it began at, so the phone runs its clock too), the latest stints newest first, the rules'
// maximum, and the points of a small chart of the latest laps with each driver's colour. Every
// time text is the one the window shows. The same run gives the same bytes, so an unchanged run
// is never sent again.
inline constexpr int kLiveLatestRows = 30;
inline constexpr int kLiveLatestStints = 30;
inline constexpr int kLiveChartLaps = 30;
QByteArray LiveSnapshot(const Stopwatch& watch, int latestRows = kLiveLatestRows);
// The same with the drivers' figures of the table already worked out.
QByteArray LiveSnapshot(const Stopwatch& watch, const std::vector<DriverFigures>& figures,
                        int latestRows = kLiveLatestRows);
// The same with the stints of a book that follows the table, and its rules: a lap costs the
// stints of the current stint only.
QByteArray LiveSnapshot(const Stopwatch& watch, const std::vector<DriverFigures>& figures,
                        StintBook& stints, int latestRows = kLiveLatestRows);

// The message that carries a snapshot, stamped with the tick it was sent at.
QByteArray LiveRunMessage(const QByteArray& snapshot, uint32_t tick);

}  // namespace corvalen
