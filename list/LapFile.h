#pragma once

#include <string>

#include "engine/LapTable.h"
#include "engine/StopwatchHost.h"

namespace corvalen {

// Shows how far a lap data file has been written.
class WriteProgress {
 public:
  virtual ~WriteProgress() = default;
  virtual void Begin(int rows) = 0;
  virtual void Step(int row) = 0;
  virtual void End() = 0;
};

// How the writer waits before it looks again whether a write in progress has ended. Tests pass
// one that does not sleep.
class RetryWait {
 public:
  virtual ~RetryWait() = default;
  virtual void WaitOneMs() = 0;
};

// The real one: a millisecond of sleep.
RetryWait& SleepingRetryWait();

// The lap data file: one comma-separated line per finished row (every row but the last), CR LF
// after each, Driver and Comment in double quotes, nothing escaped.
class LapFileWriter {
 public:
  LapFileWriter(StopwatchHost& host, WriteProgress& progress, RetryWait& wait = SleepingRetryWait())
      : host_(host), progress_(progress), wait_(wait) {}

  // Rewrites the whole file from the table; reports its own failures. The old file is replaced
  // only once the new one is complete on disk.
  void WriteLapFile(const LapTable& table, const std::string& path);

  // Set while a write is in progress.
  bool LapFileBusy = false;

 private:
  StopwatchHost& host_;
  WriteProgress& progress_;
  RetryWait& wait_;
};

// One line of the file, with its CR LF.
void AppendLapLine(std::string& out, const LapRecord& row);

}  // namespace corvalen
