#include "session/RunKeeper.h"

#include <QRandomGenerator>
#include <algorithm>

#include "core/TimeText.h"

namespace corvalen {

bool RunKeeper::Persist(Stopwatch& sw, const Settings& settings) {
  const LapTable::ChangedRows changed = sw.Selection().TakeChangedRows();
  if (changed.Empty() || !store_) return false;
  if (sw.State() == RunState::Ready) {
    // Cleared: the run stays in the database as it was, ended.
    EndRun();
    return false;
  }
  if (runId_ == 0) {
    // Ids are random, never derived from a clock that can be set back onto an older run's.
    runId_ = static_cast<int64_t>(QRandomGenerator::system()->generate64() >> 2) + 1;
    const int32_t running = sw.State() == RunState::Running
                                ? TickDiff(clock_.Tick() + sw.Timing().heldTotal, sw.StartTick())
                                : 0;
    startedMs_ = NowMs() - std::max(0, running);
  }
  RunChange change{Header(sw, settings), changed.first, {}};
  const LapTable& table = sw.Table();
  change.rows.reserve(static_cast<std::size_t>(changed.last - changed.first + 1));
  for (int i = changed.first; i <= changed.last; ++i) change.rows.push_back(table.Row(i));
  store_->Write(std::move(change), MarkNow());
  if (quitting_) store_->End(runId_, NowMs(), MarkNow());
  return true;
}

RunHeader RunKeeper::Header(const Stopwatch& sw, const Settings& settings) {
  RunHeader h;
  h.id = runId_;
  h.startedMs = startedMs_;
  h.fileName = settings.SaveFileName;
  h.state = sw.State() == RunState::Running ? StoredState::Running : StoredState::Stopped;
  h.updatedMs = NowMs();
  h.timing = sw.Timing();
  // Read together with the tick, so that the wall clock carries the running total over a
  // restart of the program or of the machine.
  if (sw.State() == RunState::Running)
    h.zeroMs = h.updatedMs -
               TickDiff(clock_.Tick() + static_cast<uint32_t>(h.timing.heldTotal), sw.StartTick());
  h.currentDriver = sw.CurrentDriver();
  h.pendingComment = sw.PendingComment();
  h.rowCount = sw.Table().Count();
  return h;
}

void RunKeeper::PutBack(StoredRun run, bool resume, Stopwatch& sw, Settings& settings) {
  RunHeader& h = run.header;
  std::vector<LapRecord>& rows = run.rows;
  const bool running = resume && h.state == StoredState::Running;
  RunTiming timing = h.timing;
  uint32_t startTick = clock_.Tick();
  if (running) {
    // Total = wall clock now - the instant it was zero; laps missed meanwhile are not invented.
    const int64_t elapsed = std::clamp<int64_t>(NowMs() - h.zeroMs, 0, INT32_MAX);
    startTick =
        clock_.Tick() + static_cast<uint32_t>(timing.heldTotal) - static_cast<uint32_t>(elapsed);
  } else if (rows.back().made != RowKind::StopMark) {
    // It was running when it ended: shown as stopped at its last lap, the row after it the
    // stop mark. Its display row is made afresh: the one read back was the running lap's.
    LapRecord& mark = rows.back();
    mark.MakeStopMark();
    mark.display = mark.BuildDisplayRow();
    timing.heldTotal = rows.size() >= 2 ? std::max(0, ParseDuration(rows[rows.size() - 2].split)) : 0;
  }
  const RunState state = running ? RunState::Running : RunState::Stopped;
  sw.Restore(std::move(rows), state, startTick, timing, std::move(h.currentDriver),
             std::move(h.pendingComment));
  settings.SaveFileName = h.fileName;
  runId_ = h.id;
  startedMs_ = h.startedMs;

  // Only the last row (a stop mark made here) and the run's state and timing are written.
  sw.Selection().TakeChangedRows();
  if (!store_) return;
  const LapTable& table = sw.Table();
  store_->Write({Header(sw, settings), table.Last(), {table.Row(table.Last())}}, MarkNow());
}

StoredRun RunKeeper::Snapshot(const Stopwatch& sw, const Settings& settings) {
  StoredRun run;
  run.header = Header(sw, settings);
  const LapTable& table = sw.Table();
  for (int i = 0; i < table.Count(); ++i) run.rows.push_back(table.Row(i));
  return run;
}

void RunKeeper::EndForQuit() {
  quitting_ = true;
  if (runId_ != 0 && store_) store_->End(runId_, NowMs(), MarkNow());
}

void RunKeeper::CallOffEnd(const Stopwatch& sw, const Settings& settings) {
  quitting_ = false;
  if (runId_ == 0 || !store_ || store_->TakeBackEnd(runId_)) return;
  const RunHeader h = Header(sw, settings);
  store_->Write({h, h.rowCount, {}}, MarkNow());
}

void RunKeeper::EndRun() {
  if (runId_ != 0 && store_) store_->End(runId_, NowMs(), MarkNow());
  runId_ = 0;
}

}  // namespace corvalen
