/*
 * Moves the stopwatch between Ready, Running and Stopped around LapCapture, which does the
 * recording. Reset must come before the first lap, because LapCapture finishes the table's last
 * row and so needs the base row to be there. Stopping adds the run's time to HeldTotal, from which
 * a restart goes on, and clearing returns to a lone base row.
 */
#include "Stopwatch.h"
#include "TimeText.h"

namespace corvalen {

RunCaptions CaptionsFor(RunState state) {
  switch (state) {
    case RunState::Running:
      return {"LAP", "Lap(&L)", "Lap", true, true};
    case RunState::Stopped:
      return {"START", "Start(&L)", "Start", false, true};
    case RunState::Ready:
      break;
  }
  return {"START", "Start(&L)", "Start", false, false};
}

Stopwatch::Stopwatch(Settings& s, StopwatchHost& h) : settings(s), host(h) {}

void Stopwatch::Reset(uint32_t tick) {
  StartTick = tick;
  State = RunState::Ready;
  HeldTotal = 0;
  LastSplit = 0;
  PrevSplit = 0;
  LastLapTime = 0;
  AlarmArmed = false;
  ConfirmOpen = false;
  fields = {};
  readOuts = {};

  table.RemoveAll();
  LapRecord base;
  base.time = "Ready";
  table.Append(std::move(base));
  table.FocusOnly(0);
}

void Stopwatch::Start() { LapCapture(host.TickCount()); }

void Stopwatch::Stop() {
  if (State != RunState::Running) return;
  const uint32_t tick = host.TickCount();
  PendingComment = "(Stop) " + PendingComment;
  LapCapture(tick);
  // A lap that fills the table has already stopped the watch; marking it again would add the same
  // interval to HeldTotal twice.
  if (State == RunState::Running) MarkStopped(tick);
}

// Closes the running interval at tick and turns the new last row into the stop mark.
void Stopwatch::MarkStopped(uint32_t tick) {
  // Started at tick 1000 and stopped at 6000, this holds 5000; restarted at 9000 and stopped at
  // 10000, it holds 6000.
  HeldTotal += TickDiff(tick, StartTick);
  State = RunState::Stopped;
  LapRecord& mark = table.Row(table.Last());
  mark.time = "End";
  mark.driver.clear();
  mark.comment.clear();
  table.Touch();
  fields.lap = "0";
}

void Stopwatch::Clear() {
  if (State == RunState::Ready || ConfirmOpen) return;

  // Set while the question is open, so that another Clear meanwhile returns at once.
  ConfirmOpen = true;
  if (host.AskReset()) {
    // The driver, the pending comment and the file already written are kept; the next start
    // sets the timing variables afresh.
    State = RunState::Ready;
    // The next start adds HeldTotal to its tick, so it must be 0 by then.
    HeldTotal = 0;
    table.RemoveAll();
    readOuts.total = MakeTimeFormat(0);
    fields.split = MakeTimeFormat(0);
    fields.lapTime = MakeTimeFormat(0);
    fields.lap = "0";
    fields.driver.clear();
    settings.SaveFileName.clear();
    LapRecord base;
    base.time = "Ready";
    table.Append(std::move(base));
    table.FocusOnly(0);
    host.FocusLapButton();
  }
  ConfirmOpen = false;
}

}  // namespace corvalen
