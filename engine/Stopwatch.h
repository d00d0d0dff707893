#pragma once

#include <cstdint>
#include <string>

#include "InputHandoff.h"
#include "LapTable.h"
#include "Settings.h"
#include "StopwatchHost.h"

namespace corvalen {

// The serial port as the display tick reads it.
class SerialInput {
 public:
  virtual ~SerialInput() = default;
  // Bytes read, or -1 when there is no port.
  virtual int32_t Read(char* buffer, uint32_t count) = 0;
};

enum class RunState : int16_t { Ready = 0, Running = 1, Stopped = 2 };

// What the "Data Edit" group shows: Label9, DataSprit, DataLap, ComboBox2, DataComment.
struct DataEditFields {
  std::string lap;
  std::string split;
  std::string lapTime;
  std::string driver;
  std::string comment;
};

// The three read-outs: Label1 (total), Label11 (current lap), Label5 (clock).
struct ReadOuts {
  std::string total;
  std::string currentLap;
  std::string clock;
};

// Captions and enabled states of the run-control items, which follow RunState alone.
struct RunCaptions {
  const char* lapButton;   // LAP
  const char* startItem;   // START1
  const char* startPopup;  // Start2
  bool stopEnabled;        // Stop1, Stop2
  bool clearEnabled;       // CLEAR1, Clear2
};
RunCaptions CaptionsFor(RunState state);

// The stopwatch of one window: the lap table, the run's timing variables and the texts the
// window shows. Every operation runs on the user-interface thread.
class Stopwatch {
 public:
  Stopwatch(Settings& settings, StopwatchHost& host);

  // Start-up: timing variables, the base row, focused and selected.
  void Reset(uint32_t tick);

  // The one operation that records time: starts, laps or restarts at the given tick.
  void LapCapture(uint32_t tick);
  void Start();  // the Start command: a lap now
  void Stop();
  void Clear();  // asks first; does nothing while Ready
  // The 100 ms display tick, without the device inputs.
  void DisplayTick();
  // The end of every display tick: device laps at their stamped ticks, device clears, or the
  // answer to an open reset question.
  void DispatchInputs(InputHandoff& handoff, SerialInput& serial);

  Settings& settings;
  StopwatchHost& host;

  LapTable table;
  std::string CurrentDriver;
  std::string PendingComment;

  RunState State = RunState::Ready;
  uint32_t StartTick = 0;
  int32_t HeldTotal = 0;
  int32_t LastSplit = 0;
  int32_t PrevSplit = 0;
  int32_t LastLapTime = 0;
  bool AlarmArmed = false;
  bool ConfirmOpen = false;

  DataEditFields fields;
  ReadOuts readOuts;

 private:
  void PlayLapSound();
  void MarkStopped(uint32_t tick);
  std::string NewSaveFileName();
  void SoundAlarmIfDue(int32_t measure);
  void DeviceLap(uint32_t tick);
  void DeviceClear();

  bool tableFullShown_ = false;
};

// Tick arithmetic is 32-bit with wrap-around, so a wrap of the tick counter inside a run does not
// disturb the times.
inline int32_t TickDiff(uint32_t later, uint32_t earlier) {
  return static_cast<int32_t>(later - earlier);
}

}  // namespace corvalen
