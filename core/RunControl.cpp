/*
 * Takes a run through its states: ready, running, stopped and back to ready. Start and Stop both
 * record through LapCapture; a stop is taken as a lap first, and the row that then stands last
 * becomes the stop mark. Reset and Clear empty the table and put back one base row, while Restore
 * swaps in kept rows together with the state and timing that belong to them.
 */
#include "core/Stopwatch.h"
#include "core/TimeText.h"

namespace corvalen {

// The enabled flags mirror the early returns in Stop() and Clear(), so change them together.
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

Stopwatch::Stopwatch(Settings& s, StopwatchHost& h) : settings_(s), host_(h) {}

void Stopwatch::Reset(uint32_t tick) {
  startTick_ = tick;
  state_ = RunState::Ready;
  heldTotal_ = 0;
  lastSplit_ = 0;
  prevSplit_ = 0;
  lastLapTime_ = 0;
  alarmArmed_ = false;
  clearQuestionOpen_ = false;
  fields_ = {};
  readOuts_ = {};

  table_.RemoveAll();
  AppendBaseRow();
}

// The fresh base row, focused and selected: what the table holds before a run starts.
void Stopwatch::AppendBaseRow() {
  LapRecord base;
  base.time = "Ready";
  base.made = RowKind::Base;
  table_.Append(std::move(base));
  table_.FocusOnly(0);
}

void Stopwatch::Restore(std::vector<LapRecord> rows, RunState state, uint32_t startTick,
                        const RunTiming& timing, std::string currentDriver,
                        std::string pendingComment) {
  // Without rows nothing is touched; the read of the last row below needs at least one.
  if (rows.empty()) return;
  state_ = state;
  startTick_ = startTick;
  heldTotal_ = timing.heldTotal;
  lastSplit_ = timing.lastSplit;
  prevSplit_ = timing.prevSplit;
  lastLapTime_ = timing.lastLapTime;
  alarmArmed_ = false;
  currentDriver_ = std::move(currentDriver);
  pendingComment_ = std::move(pendingComment);
  table_.Restore(std::move(rows));
  const LapRecord& last = table_.Row(table_.Last());
  fields_ = {state == RunState::Running ? last.lap : "0", last.split, last.lapTime,
             state == RunState::Running ? currentDriver_ : last.driver,
             state == RunState::Running ? pendingComment_ : last.comment};
}

void Stopwatch::Start() { LapCapture(host_.Clock().Tick()); }

void Stopwatch::Stop() {
  if (state_ != RunState::Running) return;
  // One tick serves both the lap and MarkStopped, so the held total ends exactly where the Stop
  // lap does.
  const uint32_t tick = host_.Clock().Tick();
  pendingComment_ = "(Stop) " + pendingComment_;
  stopping_ = true;
  LapCapture(tick);
  stopping_ = false;
  if (state_ == RunState::Running) MarkStopped(tick);
}

// Closes the running interval at tick and turns the new last row into the stop mark.
void Stopwatch::MarkStopped(uint32_t tick) {
  // With 60000 ms held and a stop 30000 ms after startTick_, the held total becomes 90000.
  heldTotal_ += TickDiff(tick, startTick_);
  state_ = RunState::Stopped;
  LapRecord mark = table_.Row(table_.Last());
  mark.MakeStopMark();
  table_.Replace(table_.Last(), std::move(mark));
  fields_.lap = "0";
}

void Stopwatch::Clear() {
  if (state_ == RunState::Ready || clearQuestionOpen_) return;

  // Set while the question is open, so a second Clear arriving meanwhile returns at once; both
  // answers must reach the line that resets it.
  clearQuestionOpen_ = true;
  if (host_.AskReset()) {
    // The driver, the pending comment and the file already written are kept; the next start
    // sets the timing variables afresh.
    state_ = RunState::Ready;
    heldTotal_ = 0;
    table_.RemoveAll();
    readOuts_.total = FormatDuration(0);
    fields_.split = FormatDuration(0);
    fields_.lapTime = FormatDuration(0);
    fields_.lap = "0";
    fields_.driver.clear();
    settings_.SaveFileName.clear();
    AppendBaseRow();
    host_.FocusLapButton();
  }
  clearQuestionOpen_ = false;
}

}  // namespace corvalen
