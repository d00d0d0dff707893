#pragma once

#include <cstdint>
#include <string>

namespace corvalen {

// What made a row: kept with the run so that a run read back knows its laps from its stops,
// restarts and added lines whatever their texts say.
enum class RowKind : uint8_t {
  Base,   // the fresh base row before a start
  Start,  // row 0 once the run has started
  Lap,
  Stop,      // the lap the Stop command recorded
  Restart,   // the stop mark a lap turned into a lap of zero length
  Inserted,  // an empty line added by Insert Line
  Current,   // the lap now running
  StopMark,  // the "End" row after a stop
};

// One row of the lap table: the six fields shown in the list and saved to the lap data file, and
// the display row, a stored text that only lap capture and the line commands rebuild (the
// clipboard copies a fresh join of the fields instead, so that it holds what the list shows).
struct LapRecord {
  std::string display;
  std::string lap;      // " " and the row number; empty in a fresh base row
  std::string time;     // wall clock of the lap, or "Ready", "Running", "End"
  std::string split;    // time text, empty until the row is finished
  std::string lapTime;  // time text, empty until the row is finished
  std::string driver;
  std::string comment;
  RowKind made = RowKind::Base;

  // The row after a stopped run's last lap: "End", with no driver and no comment. Its display
  // row is left as it is, as for every change but a capture's and the line commands'.
  void MakeStopMark() {
    time = "End";
    driver.clear();
    comment.clear();
    made = RowKind::StopMark;
  }

  // Two spaces, the number, then the other five fields, each after a TAB.
  std::string BuildDisplayRow() const {
    return " " + lap + '\t' + time + '\t' + split + '\t' + lapTime + '\t' + driver + '\t' + comment;
  }
};

}  // namespace corvalen
