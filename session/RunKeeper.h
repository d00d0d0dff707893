#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "core/RunClock.h"
#include "core/Stopwatch.h"
#include "core/Settings.h"
#include "store/RunStore.h"

namespace corvalen {

// Keeps the run of the window in the run database as it changes: after every change of the table
// it hands the store the rows that changed (two for a lap, whatever the run's length) with the
// run's timing; and it puts a kept run back into the stopwatch.
class RunKeeper {
 public:
  explicit RunKeeper(RunClock& clock) : clock_(clock) {}

  // None: nothing is kept (the rows changed are still taken, so nothing piles up).
  void Attach(RunStore* store) { store_ = store; }
  // How far the passings journal is held once a change is written; asked at each change.
  using Mark = std::function<std::optional<JournalMark>()>;
  void SetMark(Mark mark) { mark_ = std::move(mark); }

  // After every operation on the run. A run starts being kept at its start and stops at a
  // Clear, which ends it in the database and leaves its rows there. True when a change was
  // handed to the store.
  bool Persist(Stopwatch& sw, const Settings& settings);

  // Puts a kept run into the stopwatch and goes on keeping it. Resumed, a running run keeps
  // running from its recorded start by the wall clock, its current lap from its last lap;
  // otherwise (or if it was stopped) it is shown stopped, as after a Stop, so that a lap
  // continues it. It writes its own lap data file again.
  void PutBack(StoredRun run, bool resume, Stopwatch& sw, Settings& settings);

  // The run in the window is ended in the database (the program ends, another run is opened).
  void EndRun();
  // The same at the end of the program, which may yet be called off: the run stays the one kept,
  // and its next change makes it unfinished again. Handed over with the changes still waiting,
  // so that they and the end cost one transaction.
  void EndForQuit();
  // The quit was called off: an end still waiting is taken back, one written (or being written)
  // is undone, so that a crash from here on still offers the run.
  void CallOffEnd(const Stopwatch& sw, const Settings& settings);

  // The run as the database will hold it once what was handed over is written.
  StoredRun Snapshot(const Stopwatch& sw, const Settings& settings);

  int64_t CurrentId() const { return runId_; }
  // The run of the given id is no longer kept (deleted).
  bool Keeps(int64_t id) const { return runId_ != 0 && runId_ == id; }

 private:
  int64_t NowMs() { return clock_.WallMs(); }
  RunHeader Header(const Stopwatch& sw, const Settings& settings);
  std::optional<JournalMark> MarkNow() const { return mark_ ? mark_() : std::nullopt; }

  RunClock& clock_;
  RunStore* store_ = nullptr;
  Mark mark_;
  int64_t runId_ = 0;
  int64_t startedMs_ = 0;
  // Between the quit's end and its calling off: a change (a lap while the quit waits for the
  // disk) is followed by the end again, so the run ends in the state it was left in.
  bool quitting_ = false;
};

}  // namespace corvalen
