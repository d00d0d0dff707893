/*
 * Writes a table's finished laps to a text file through an AtomicFile, one formatted line at a
 * time. LapFileBusy is held from the end of the wait until the write is over, and a second write
 * waits for it to clear.
 */
#include "list/LapFile.h"

#include <chrono>
#include <thread>

#include "base/AtomicFile.h"

namespace corvalen {
namespace {

constexpr int kBusyWaits = 1001;

class SleepingWait : public RetryWait {
 public:
  void WaitOneMs() override { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }
};

}  // namespace

RetryWait& SleepingRetryWait() {
  static SleepingWait wait;
  return wait;
}

void AppendLapLine(std::string& out, const LapRecord& row) {
  out += row.lap;
  out += ',';
  out += row.time;
  out += ',';
  out += row.split;
  out += ',';
  out += row.lapTime;
  out += ",\"";
  out += row.driver;
  out += "\",\"";
  out += row.comment;
  out += "\"\r\n";
}

void LapFileWriter::WriteLapFile(const LapTable& table, const std::string& path) {
  for (int waits = 0; LapFileBusy; ++waits) {
    // Reached after 1001 waits of a millisecond, so a blocked write gives up after about a second.
    if (waits == kBusyWaits) {
      host_.ShowMessage("File Access Conflict.");
      return;
    }
    wait_.WaitOneMs();
  }
  LapFileBusy = true;

  // A table of 5 rows writes 4; with one row or none the existing file is left untouched.
  const int rows = table.Count() - 1;
  if (rows <= 0) {
    LapFileBusy = false;
    return;
  }

  AtomicFile file(path);
  bool written = file.Open();
  if (written) {
    progress_.Begin(rows);
    std::string line;
    for (int r = 0; r < rows; ++r) {
      line.clear();
      AppendLapLine(line, table.Row(r));
      file.Write(line);
      progress_.Step(r);
    }
    // A failed Open skips the progress display, and both failures end in the same message below.
    written = file.Commit();
    progress_.End();
  }
  // The flag goes before the message: while the box is open nothing is being written, and laps
  // taken meanwhile must be able to save.
  LapFileBusy = false;
  if (!written) host_.ShowMessage("Can not open SAVE file." + host_.FileStampNow() + ".txt");
}

}  // namespace corvalen
