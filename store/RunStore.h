#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/StoredRun.h"

namespace corvalen {

// Keeps the runs in the run database on a thread of its own: the window hands over each change
// of the table and goes on; nothing here waits for the disk on the caller's thread. Changes are
// written in the order they came, one transaction each. One that cannot be written (a full
// disk) is tried again every second, with the ones after it waiting behind it, so the database
// catches up by itself. Answers (the unfinished run at the start, the list of runs, a run read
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
  RunStore(std::string path, Stamp stamp, QObject* parent = nullptr);
  ~RunStore() override;
  RunStore(const RunStore&) = delete;
  RunStore& operator=(const RunStore&) = delete;

  // Opens the file on the store's thread, then reports Opened with the newest run that was not
  // ended (older ones are ended: only one run can have been cut short last).
  void Open();

  void Write(RunChange change);
  void End(int64_t id, int64_t endedMs);
  void Delete(int64_t id);
  void List();
  void Load(int64_t id);

  struct Backlog {
    int changes = 0;       // written or waiting to be
    bool failing = false;  // the last try failed: waiting for the disk
  };
  Backlog Pending() const;
  // The database could be opened (false until it has been, and after a fault that left it shut).
  bool IsOpen() const;
  // For tests and the end of the program: until every change is written, at most `limit`.
  bool WaitIdle(std::chrono::milliseconds limit);
  // The program ends now: what is not written stays unwritten, the thread is left to the end of
  // the process.
  void Abandon();

 signals:
  void Opened(std::optional<StoredRun> unfinished);
  void Listed(std::vector<RunSummary> runs);
  void Loaded(std::optional<StoredRun> run);
  // Said once per fault: a damaged file moved aside, a file in use, a disk that takes no writes.
  void Notice(std::string text);
  // The changes held back by a fault have all been written.
  void CaughtUp();

 private:
  struct State;
  void Deliver();
  std::shared_ptr<State> state_;
};

}  // namespace corvalen
