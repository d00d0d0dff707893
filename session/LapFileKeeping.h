#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "core/LapFileSaver.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/Stopwatch.h"
#include "session/AppServices.h"
#include "session/LapWhereabouts.h"
#include "session/RunNotices.h"
#include "store/RunStore.h"

namespace corvalen {

// The lap data files of the run: what a lap, an edit or a command asks to be saved is formatted
// here and handed to the saver, which writes it off this thread. An automatic save waits for the
// run database to take the change it shows; edits are saved once their burst ends. It says the
// saves that failed, and what a quit now would leave out of the files.
class LapFileKeeping : public QObject {
  Q_OBJECT

 public:
  // An automatic save waits for the run database to take the change it shows, so the lap data
  // file is never ahead of the database; a database slower than this does not hold it longer.
  static constexpr int kSaveWaitsForDatabaseMs = 2000;
  // Edits (drivers, comments, lines) reach the lap data file this long after the last of a burst.
  static constexpr int kEditSaveDelayMs = 700;

  // `fileStamp` gives the local date and time now as a file name stamp.
  LapFileKeeping(const AppServices& services, const Settings& settings, const Stopwatch& watch,
                 RunNotices& notices, std::function<std::string()> fileStamp);
  ~LapFileKeeping() override;

  // The database whose changes the automatic saves wait for; none: they wait for nothing.
  void WaitFor(RunStore* store) { store_ = store; }
  // The database has written its changes up to `through`.
  void Settled(uint64_t through);

  // Asked in the middle of a capture: the save follows once the change is handed to the database
  // (QueueAutoSave).
  void WantAutoSave(const std::string& path) { autoSaveWanted_ = path; }
  // The automatic save a change asked for, once that change has been handed to the database.
  void QueueAutoSave();
  // Hands the saver the automatic saves whose change the database has settled (all of them when
  // `all`), and those that have waited kSaveWaitsForDatabaseMs.
  void HandOverSettledSaves(bool all = false);
  // A save the racer asked for: a failure is said in a box.
  void SaveNow(const std::string& path);
  // The run as CSV, written at once; a failure is said in a box, with why.
  bool ExportCsv(const std::string& path);
  // An edit of the table: its lap data file is saved once the burst of edits ends.
  void Edited();
  // The edits' save now, if one is waiting.
  void FlushEdits();
  // A kept run put back into the window writes its lap data file again: what that file holds
  // beyond the run is kept beside it first.
  void KeepIfItHoldsMore();
  // Says the saves that ended in failure and the copies set aside.
  void ReportFinishedSaves();

  // The folder the file dialogs start in; an installed program's documents folder may not be made
  // yet: the first save makes it.
  std::string DialogFolder() const { return LapFolder(settings_); }
  LapFileSaver::Progress Progress() const { return saver_->Current(); }
  // The files still being written, one line each.
  std::vector<std::string> StillWriting() const;
  // What a quit now would leave out of the files, and per run of laps where they are and where
  // they are not; `kept` says the database's and the journal's side, `changes` the database's
  // changes not yet written.
  std::string MissingIfQuitNow(LapWhereabouts kept, int changes) const;
  // Nothing more is written; the saver's thread is left to the end of the process.
  void Abandon() { saver_->Abandon(); }
  // Waits for the saver to finish what it was handed (tests, and a quit that waits).
  bool WaitIdle(std::chrono::milliseconds limit) { return saver_->WaitIdle(limit); }

 private:
  void SaveEdits();
  void HandOver(const std::string& path, std::string contents, bool command);
  bool Busy() const { return saver_->Current().busy || !waitingSaves_.empty(); }
  // The saver's writer; it makes `folder` when the first file goes there.
  static LapFileSaver::Writer WriterMakingFolder(std::string folder);

  Messages& messages_;
  const Settings& settings_;
  const Stopwatch& watch_;
  RunNotices& notices_;
  std::function<std::string()> fileStamp_;
  RunStore* store_ = nullptr;
  // Lap data files are written on the saver's thread; the display tick reports the failed ones.
  std::unique_ptr<LapFileSaver> saver_;
  // Lines handed to the saver and lines on disk, by path: what a quit now would leave out.
  std::map<std::string, std::size_t> linesHanded_, linesWritten_;
  // The automatic save a lap asked for, until the change reaches the database's queue.
  std::optional<std::string> autoSaveWanted_;
  struct WaitingSave {
    std::string path;
    uint64_t change;  // the database's number of the change it shows
    std::string contents;
    int64_t sinceMs;
  };
  // In the order asked; at most two per path (the one the database is writing, the newest).
  std::vector<WaitingSave> waitingSaves_;
  uint64_t settledChanges_ = 0;
  QTimer editSaveTimer_;
  std::set<std::string> commandSaves_;  // paths whose save a command asked for, until it ends
};

}  // namespace corvalen
