#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/PassingsJournal.h"
#include "store/StoredRun.h"

namespace corvalen {

class DiskWorker;

// Keeps the runs in the run database on a thread of its own: the window hands over each change
// of the table and goes on; nothing here waits for the disk on the caller's thread. Changes are
// written in the order they came, all those waiting in one transaction. What cannot be written (a
// full disk, a read-only file, another program holding the file) is held in memory and tried
// again every second, so the database catches up by itself; only a file SQLite finds damaged is
// moved aside. Answers (the unfinished run at the start, the list of runs, a run read
// back) arrive as signals on the thread that made the store.
class RunStore : public QObject {
  Q_OBJECT

 public:
  // The date and time now as yymmdd_hhmmss, for the name of a damaged file moved aside.
  using Stamp = std::function<std::string()>;

  // How long the end of the program waits at most when nobody asked (a store still writing when
  // its owner goes); the window asks first and shows what is being written.
  static constexpr std::chrono::milliseconds kQuitWait{5000};
  static constexpr std::chrono::milliseconds kRetry{1000};

  // The store's thread waits for Open(), or for the first change or question asked of it.
  // The passings journal (none: not kept) is synced before each commit and told how far the
  // database holds it.
  RunStore(std::string path, Stamp stamp, std::shared_ptr<PassingsJournal> journal = nullptr,
           QObject* parent = nullptr);
  ~RunStore() override;
  RunStore(const RunStore&) = delete;
  RunStore& operator=(const RunStore&) = delete;

  // Opens the file on the store's thread, then reports Opened with the newest run that was not
  // ended (older ones are ended: only one run can have been cut short last), or Waiting.
  void Open();

  // `mark`: how far the journal is held once this is written. Each change to the database is
  // numbered in the order it was asked for, from 1; Settled says how far they are through.
  void Write(RunChange change, std::optional<JournalMark> mark = std::nullopt);
  void End(int64_t id, int64_t endedMs, std::optional<JournalMark> mark = std::nullopt);
  void Delete(int64_t id);
  // The number of the last change asked for; 0 before the first.
  uint64_t LastChange() const;
  void List();
  void Load(int64_t id);

  struct Backlog {
    int changes = 0;       // written or waiting to be
    bool failing = false;  // the last try failed: waiting for the disk
  };
  Backlog Pending() const;
  // How many rows of the run the database holds now (the rows from there on are only waiting to
  // be written, or nowhere): counted from the writes done and the run read back.
  int RowsHeld(int64_t id) const;
  // An end handed over for a quit the racer called off: taken back if it is still waiting, and
  // true then; false when it is being written or written already.
  bool TakeBackEnd(int64_t id);
  // The database could be opened (false until it has been, and after a fault that left it shut).
  bool IsOpen() const;
  // For tests and the end of the program: until every change is written, at most `limit`.
  bool WaitIdle(std::chrono::milliseconds limit);
  // The program ends now: what is not written stays unwritten, the thread is left to the end of
  // the process.
  void Abandon();

 signals:
  // With the passings of the journal the database does not hold, to be replayed in this order.
  void Opened(std::optional<StoredRun> unfinished, std::vector<Passing> replay);
  // The database could not be opened; `retrying`: it is tried again every second (and Opened
  // follows when it opens).
  void Waiting(bool retrying);
  void Listed(std::vector<RunSummary> runs);
  void Loaded(std::optional<StoredRun> run);
  // Said once per fault: a damaged file moved aside, a file in use, a disk that takes no writes.
  void Notice(std::string text);
  // The changes held back by a fault have all been written.
  void CaughtUp();
  // Every change up to `through` has been tried: committed, or refused by a database that cannot
  // take it now (it is held and tried again, but what waits for it need not wait longer).
  void Settled(uint64_t through);

 private:
  struct State;
  void Deliver();
  std::shared_ptr<State> state_;
  std::unique_ptr<DiskWorker> worker_;
};

}  // namespace corvalen
