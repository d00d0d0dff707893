#include <string>

#include "core/Stopwatch.h"
#include "core/TimeText.h"

namespace corvalen {

void Stopwatch::LapCapture(uint32_t tick) {
  // The wall clock at the tick: now, less the time since the tick.
  const uint32_t now = host_.Clock().Tick();
  LapCapture(tick, host_.Clock().WallMs() - TickDiff(now, tick));
}

void Stopwatch::LapCapture(uint32_t tick, int64_t wallMs) {
  // The table is full only while Stopped (see below); refusing the restart keeps every lap. The
  // refused lap comes from a device or a press in the middle of a race: it is said, and when.
  if (table_.Count() >= LapTable::kMaxRows) {
    ++fullTableRefusals_;
    host_.LapRefused(tick, wallMs);
    // What matters first, since a long notice is shortened in its middle.
    host_.ShowNotice("Lap at " + host_.LongTimeAt(wallMs) + " not taken (" +
                     std::to_string(fullTableRefusals_) +
                     " in all): the lap table is full (32,767 rows). Save the laps, then Clear to "
                     "start a new run.");
    return;
  }

  const uint32_t t = tick + static_cast<uint32_t>(heldTotal_);
  const int rows = table_.Count();
  const int oldFocus = table_.Focus();
  const bool follow = oldFocus == rows - 1;
  // The last row a 16-bit row number can reach: this lap is the stop lap, as a Stop would make
  // it, so the run is kept whole and can still be saved.
  const bool fills = rows + 1 >= LapTable::kMaxRows;
  if (fills && !stopping_ && state_ == RunState::Running)
    pendingComment_ = "(Stop) " + pendingComment_;
  RowKind made = stopping_ || fills ? RowKind::Stop : RowKind::Lap;

  PlayLapSound();
  alarmArmed_ = true;

  switch (state_) {
    case RunState::Ready:
      state_ = RunState::Running;
      lastSplit_ = 0;
      prevSplit_ = 0;
      startTick_ = t;  // HeldTotal is 0 while Ready, so this is the tick itself
      lastLapTime_ = 0;
      settings_.SaveFileName = NewSaveFileName();
      made = RowKind::Start;
      break;
    case RunState::Stopped:
      // A restart: the stop mark becomes a lap of zero length at the held total, and the run
      // goes on in the same file.
      state_ = RunState::Running;
      prevSplit_ = lastSplit_;
      startTick_ = tick;
      lastSplit_ = heldTotal_;
      lastLapTime_ = 0;
      pendingComment_ = "(Restart) " + pendingComment_;
      made = RowKind::Restart;
      break;
    case RunState::Running:
      prevSplit_ = lastSplit_;
      lastSplit_ = TickDiff(t, startTick_);
      lastLapTime_ = lastSplit_ - prevSplit_;
      break;
  }

  const int n = rows - 1;
  LapRecord finished = table_.Row(n);
  finished.lap = " " + std::to_string(n);
  finished.time = host_.LongTimeAt(wallMs);
  finished.split = FormatDuration(lastSplit_);
  finished.lapTime = FormatDuration(lastLapTime_);
  finished.driver = currentDriver_;
  finished.comment = pendingComment_;
  finished.made = made;
  finished.display = finished.BuildDisplayRow();
  table_.Replace(n, std::move(finished));

  LapRecord current;
  current.lap = " " + std::to_string(n + 1);
  current.time = "Running";
  current.driver = currentDriver_;
  current.made = RowKind::Current;
  table_.Append(std::move(current));

  const int focus = follow ? n + 1 : (oldFocus < 0 ? 0 : oldFocus);
  table_.FocusOnly(focus);

  const LapRecord& shown = table_.Row(focus);
  fields_.lap = shown.lap;
  fields_.split = shown.split;
  fields_.lapTime = shown.lapTime;
  fields_.driver = follow ? currentDriver_ : shown.driver;
  fields_.comment.clear();

  pendingComment_.clear();

  host_.LapRecorded(n);
  if (fills) MarkStopped(tick);

  if (settings_.SaveFileName.empty()) {
    settings_.SaveFolder =
        settings_.Installed ? settings_.DocumentsFolder : settings_.ProgramFolder;
    settings_.SaveFileName = NewSaveFileName();
    host_.SaveSettings();
  }
  if (settings_.AutoSave != 0) host_.SaveLapFile(settings_.SaveFileName);

  if (fills) {
    fullTableRefusals_ = 0;
    host_.ShowNotice(
        "The lap table is full (32,767 rows): the watch has been stopped. Save the laps, then "
        "Clear to start a new run.");
  }
}

void Stopwatch::PlayLapSound() {
  if (settings_.LapSoundMode == "1")
    host_.PlaySound("");
  else if (settings_.LapSoundMode == "2")
    host_.PlaySound(settings_.LapSoundFile);
}

std::string Stopwatch::NewSaveFileName() {
  return LapFolder(settings_) + host_.FileStampNow() + ".txt";
}

}  // namespace corvalen
