#include <string>

#include "Stopwatch.h"
#include "TimeText.h"

namespace corvalen {

void Stopwatch::LapCapture(uint32_t tick) {
  // The table is full only while Stopped (see below); refusing the restart keeps every lap.
  if (table.Count() >= LapTable::kMaxRows) {
    if (!tableFullShown_) {
      tableFullShown_ = true;
      host.ShowMessage(
          "The lap table is full (32,767 rows). Save the laps, then Clear to start a new run.");
      tableFullShown_ = false;
    }
    return;
  }

  const uint32_t t = tick + static_cast<uint32_t>(HeldTotal);
  const int rows = table.Count();
  const int oldFocus = table.Focus();
  const bool follow = oldFocus == rows - 1;

  PlayLapSound();
  AlarmArmed = true;

  switch (State) {
    case RunState::Ready:
      State = RunState::Running;
      LastSplit = 0;
      PrevSplit = 0;
      StartTick = t;  // HeldTotal is 0 while Ready, so this is the tick itself
      LastLapTime = 0;
      settings.SaveFileName = NewSaveFileName();
      break;
    case RunState::Stopped:
      // A restart: the stop mark becomes a lap of zero length at the held total, and the run
      // goes on in the same file.
      State = RunState::Running;
      PrevSplit = LastSplit;
      StartTick = tick;
      LastSplit = HeldTotal;
      LastLapTime = 0;
      PendingComment = "(Restart) " + PendingComment;
      break;
    case RunState::Running:
      PrevSplit = LastSplit;
      LastSplit = TickDiff(t, StartTick);
      LastLapTime = LastSplit - PrevSplit;
      break;
  }

  const int n = rows - 1;
  LapRecord& finished = table.Row(n);
  finished.lap = " " + std::to_string(n);
  finished.time = host.LongTimeNow();
  finished.split = MakeTimeFormat(LastSplit);
  finished.lapTime = MakeTimeFormat(LastLapTime);
  finished.driver = CurrentDriver;
  finished.comment = PendingComment;
  finished.display = finished.BuildDisplayRow();

  LapRecord current;
  current.lap = " " + std::to_string(n + 1);
  current.time = "Running";
  current.driver = CurrentDriver;
  table.Append(std::move(current));

  const int focus = follow ? n + 1 : (oldFocus < 0 ? 0 : oldFocus);
  table.FocusOnly(focus);

  const LapRecord& shown = table.Row(focus);
  fields.lap = shown.lap;
  fields.split = shown.split;
  fields.lapTime = shown.lapTime;
  fields.driver = follow ? CurrentDriver : shown.driver;
  fields.comment.clear();

  PendingComment.clear();

  // The last row a 16-bit row number can reach: stop here, with this lap as the stop lap, so the
  // run is kept whole and can still be saved.
  const bool full = table.Count() >= LapTable::kMaxRows;
  if (full) MarkStopped(tick);

  if (settings.SaveFileName.empty()) {
    settings.SaveFolder = settings.ProgramFolder;
    settings.SaveFileName = NewSaveFileName();
    host.SaveSettings();
  }
  if (settings.AutoSave != 0) host.WriteLapFile(settings.SaveFileName);

  if (full)
    host.ShowMessage(
        "The lap table is full (32,767 rows): the watch has been stopped. Save the laps, then "
        "Clear to start a new run.");
}

void Stopwatch::PlayLapSound() {
  if (settings.LapSoundMode == "1")
    host.PlaySound("");
  else if (settings.LapSoundMode == "2")
    host.PlaySound(settings.LapSoundFile);
}

std::string Stopwatch::NewSaveFileName() {
  return settings.SaveFolder + host.FileStampNow() + ".txt";
}

}  // namespace corvalen
