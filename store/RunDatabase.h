#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/PassingsJournal.h"
#include "store/StoredRun.h"

namespace corvalen {

// The runs in "corvalen.db": one row per run and one per table row, WAL journal, synchronous
// FULL, held exclusively by this program. Synchronous: it lives on the store's thread and is used
// only there (a Qt SQL connection belongs to the thread that made it); tests and benchmarks use it
// directly.
class RunDatabase {
 public:
  // The schema this build writes, in user_version.
  // 2: the passings journal's mark.
  static constexpr int kSchemaVersion = 2;

  explicit RunDatabase(std::string path);
  ~RunDatabase();
  RunDatabase(const RunDatabase&) = delete;
  RunDatabase& operator=(const RunDatabase&) = delete;

  struct Opening {
    bool open = false;
    bool retry = false;
    // Said once to the racer: the file was damaged and moved aside, or could not be used.
    std::string notice;
  };
  // Opens the file or makes it. Only one that SQLite finds damaged or not a database (or that
  // fails its quick check) is moved aside under a name with `stamp` (yymmdd_hhmmss) and a new one
  // is made; one that another program holds, a full disk, a read-only file or an I/O error leave
  // it where it is, closed (`retry`: opening it again later may work).
  Opening Open(const std::string& stamp);
  bool IsOpen() const { return open_; }

  // One change of the runs, with how far the passings journal is held once it is written.
  struct Op {
    enum class Kind { Write, End, Delete } kind = Kind::Write;
    RunChange change;
    int64_t id = 0;
    int64_t ms = 0;
    std::optional<JournalMark> mark;
  };
  // The changes in one transaction; false when they did not reach the disk (they may be tried
  // again: writing the same change twice leaves the same run).
  bool Apply(const std::vector<Op>& ops);
  bool Write(const RunChange& change);
  bool End(int64_t id, int64_t endedMs);
  bool Delete(int64_t id);
  // How far the passings journal is held, one mark per start that wrote one.
  std::vector<JournalMark> Marks();

  std::optional<StoredRun> Load(int64_t id);
  // The runs that were not ended, newest first.
  std::vector<int64_t> Unfinished();
  // Every run, newest first.
  std::vector<RunSummary> List();

  // Closing folds the write-ahead log back into the file, which syncs it twice. On a disk that
  // takes seconds per sync the program's end should not wait for that: the log is left beside
  // the file, as safe as the file (every commit in it was synced), and folded in at the next
  // start. False when SQLite does not let it be left.
  bool LeaveLogOnClose();

  const std::string& Path() const { return path_; }
  std::string LastError() const { return lastError_; }

 private:
  enum class Health { Good, Damaged, InUse, Newer, Unusable };
  Health TryOpen();
  bool MakeSchema();
  bool Prepare();
  bool WriteRun(const RunChange& change);
  bool EndRun(int64_t id, int64_t endedMs);
  bool DeleteRun(int64_t id);
  void NoteError(const QSqlQuery& query);
  bool Exec(const char* sql);
  void Close();

  std::string path_;
  QString connection_;
  QSqlDatabase db_;
  bool open_ = false;
  std::string lastError_;
  int lastCode_ = 0;  // SQLite's primary result code of the last failed statement
  std::optional<QSqlQuery> putRun_, putRow_, dropRows_, putMark_, dropMarks_;
};

}  // namespace corvalen
