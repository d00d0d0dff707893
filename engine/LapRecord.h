#pragma once

#include <string>

namespace corvalen {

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

  // Two spaces, the number, then the other five fields, each after a TAB.
  std::string BuildDisplayRow() const {
    return " " + lap + '\t' + time + '\t' + split + '\t' + lapTime + '\t' + driver + '\t' + comment;
  }
};

}  // namespace corvalen
