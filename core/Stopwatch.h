#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/TickCount.h"
#include "core/DeviceEventQueue.h"
#include "core/LapTable.h"
#include "core/StopwatchHost.h"
#include "core/Settings.h"

namespace corvalen {

enum class RunState : int16_t { Ready = 0, Running = 1, Stopped = 2 };

// What the "Data Edit" group shows: the row's lap number, split, lap time, driver and comment.
struct DataEditFields {
  std::string lap;
  std::string split;
  std::string lapTime;
  std::string driver;
  std::string comment;
};

// The three read-outs: the total time, the current lap and the clock.
struct ReadOuts {
  std::string total;
  std::string currentLap;
  std::string clock;
};

// Captions and enabled states of the run-control items, which follow RunState alone.
struct RunCaptions {
  const char* lapButton;   // LAP
  const char* startItem;   // the menu's Start item
  const char* startPopup;  // the list menu's Start item
  bool stopEnabled;        // both Stop items
  bool clearEnabled;       // both Clear items
};
RunCaptions CaptionsFor(RunState state);

// The timing variables of a run besides its start tick, as kept with the run so that it can go
// on after the program has ended.
struct RunTiming {
  int32_t heldTotal = 0;
  int32_t lastSplit = 0;
  int32_t prevSplit = 0;
  int32_t lastLapTime = 0;
};

// The stopwatch of one window: the lap table, the run's timing variables and the texts the
// window shows. Its state is read through the accessors and changed only through the operations
// below, which keep the last row the lap the next capture finishes. Every operation runs on the
// user-interface thread.
class Stopwatch {
 public:
  Stopwatch(Settings& settings, StopwatchHost& host);

  // Start-up: timing variables, the base row, focused and selected.
  void Reset(uint32_t tick);
  // Puts back a run that was kept while the program was not running: its rows (the last one the
  // current lap or the stop mark), its state and timing. A running run gets the tick at which its
  // total was zero, as the caller works it out from the wall clock.
  void Restore(std::vector<LapRecord> rows, RunState state, uint32_t startTick,
               const RunTiming& timing, std::string currentDriver, std::string pendingComment);

  // The one operation that records time: starts, laps or restarts at the given tick. The Time
  // column gets the wall clock of that tick: given (a device event's own), or else worked out from
  // the wall clock and the tick count now.
  void LapCapture(uint32_t tick);
  void LapCapture(uint32_t tick, int64_t wallMs);
  void Start();  // the Start command: a lap now
  void Stop();
  void Clear();  // asks first; does nothing while Ready
  // The 100 ms display tick, without the device inputs.
  void DisplayTick();
  // One device event, as the display tick takes it from the queue: a lap at its stamped tick, a
  // clear, or the answer to an open reset question ("*" or CTS Yes, "@" or DSR No).
  void ActOnDeviceEvent(const DeviceEvent& event);
  // Every event `next` hands out, in its order, acted on as above. With a press, its lap is taken
  // among them by its stamp: after every event stamped at or before it, before any stamped later,
  // so laps are recorded in the order they happened whichever input they came from.
  using NextDeviceEvent = std::function<bool(DeviceEvent&)>;
  void TakeDeviceEvents(const NextDeviceEvent& next, std::optional<uint32_t> pressTick = {});

  // Device laps not taken for coming sooner than the minimum lap time after the lap before.
  struct RefusedLaps {
    uint64_t count = 0;
    int32_t lastGapMs = 0;  // how soon the latest one came
  };
  const RefusedLaps& Refused() const { return refused_; }

  // Record and line editing.
  void SetCurrentDriver(std::string driver) { currentDriver_ = std::move(driver); }
  void SetPendingComment(std::string comment) { pendingComment_ = std::move(comment); }
  void SetDriverOf(int row, std::string driver);
  void SetCommentOf(int row, std::string comment);
  void SetLapTimeOf(int row, std::string lapTime);  // a finished lap's
  // An empty row with the given comment above row `at` (never below the current lap), then every
  // row renumbered. Refused with a message when the table has no room left for it and the lap
  // that fills the table.
  bool InsertRow(int at, std::string comment);
  // Removes the rows whose flag is 0; the base row and the current lap always stay. Then every
  // row is renumbered.
  void KeepRows(std::vector<uint8_t> keep);
  void ShowFields(DataEditFields fields) { fields_ = std::move(fields); }

  // The selection and the focused row, which the selection and editing commands change.
  LapTable& Selection() { return table_; }

  const LapTable& Table() const { return table_; }
  RunState State() const { return state_; }
  uint32_t StartTick() const { return startTick_; }
  int32_t HeldTotal() const { return heldTotal_; }
  // The run's time at tick `now` while the watch runs, as the total read-out shows it; 0 else.
  int64_t RunningMs(uint32_t now) const {
    if (state_ != RunState::Running) return 0;
    return TickDiff(now + static_cast<uint32_t>(heldTotal_), startTick_);
  }
  int32_t LastSplit() const { return lastSplit_; }
  int32_t PrevSplit() const { return prevSplit_; }
  int32_t LastLapTime() const { return lastLapTime_; }
  bool AlarmArmed() const { return alarmArmed_; }
  bool ClearQuestionOpen() const { return clearQuestionOpen_; }
  RunTiming Timing() const { return {heldTotal_, lastSplit_, prevSplit_, lastLapTime_}; }
  const std::string& CurrentDriver() const { return currentDriver_; }
  const std::string& PendingComment() const { return pendingComment_; }
  const DataEditFields& Fields() const { return fields_; }
  const ReadOuts& ReadOutTexts() const { return readOuts_; }

 private:
  void PlayLapSound();
  void MarkStopped(uint32_t tick);
  std::string NewSaveFileName();
  void SoundAlarmIfDue(int32_t measure);
  void DeviceLap(uint32_t tick, int64_t wallMs);
  void DeviceClear();
  void AppendBaseRow();

  Settings& settings_;
  StopwatchHost& host_;

  LapTable table_;
  std::string currentDriver_;
  std::string pendingComment_;

  RunState state_ = RunState::Ready;
  uint32_t startTick_ = 0;
  int32_t heldTotal_ = 0;
  int32_t lastSplit_ = 0;
  int32_t prevSplit_ = 0;
  int32_t lastLapTime_ = 0;
  bool alarmArmed_ = false;
  bool clearQuestionOpen_ = false;

  DataEditFields fields_;
  ReadOuts readOuts_;
  uint64_t fullTableRefusals_ = 0;  // laps refused since the table filled
  bool stopping_ = false;  // the capture in progress is the Stop command's
  RefusedLaps refused_;
};

}  // namespace corvalen
