#pragma once

#include <QSqlDatabase>
#include <QSqlQuery>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/StoredRun.h"

namespace corvalen {

// The runs in "corvalen.db": one row per run and one per table row, WAL journal, synchronous
// FULL, held exclusively by this program. Synchronous: it lives on the store's thread and is used
// only there (a Qt SQL connection belongs to the thread that made it); tests and benchmarks use it
// directly.
class RunDatabase {
 public:
  // The schema this build writes, in user_version.
  static constexpr int kSchemaVersion = 1;

  explicit RunDatabase(std::string path);
  ~RunDatabase();
  RunDatabase(const RunDatabase&) = delete;
  RunDatabase& operator=(const RunDatabase&) = delete;

  struct Opening {
    bool open = false;
    // Said once to the racer: the file was damaged and moved aside, or could not be used.
    std::string notice;
  };
  // Opens the file or makes it. One that is damaged or not a database is moved aside under a
  // name with `stamp` (yymmdd_hhmmss) and a new one is made; one that another program holds is
  // left alone.
  Opening Open(const std::string& stamp);
  bool IsOpen() const { return open_; }

  // One change as one transaction; false when it did not reach the disk (it may be tried again:
  // writing the same change twice leaves the same run).
  bool Write(const RunChange& change);
  bool End(int64_t id, int64_t endedMs);
  bool Delete(int64_t id);

  std::optional<StoredRun> Load(int64_t id);
  // The runs that were not ended, newest first.
  std::vector<int64_t> Unfinished();
  // Every run, newest first.
  std::vector<RunSummary> List();

  const std::string& Path() const { return path_; }
  std::string LastError() const { return lastError_; }

 private:
  enum class Health { Good, Damaged, InUse, Newer, Unusable };
  Health TryOpen();
  bool MakeSchema();
  bool Exec(const char* sql);
  void Close();

  std::string path_;
  QString connection_;
  QSqlDatabase db_;
  bool open_ = false;
  std::string lastError_;
  std::optional<QSqlQuery> putRun_, putRow_, dropRows_;
};

}  // namespace corvalen
