#include "store/RunStore.h"

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "store/RunDatabase.h"

namespace corvalen {
namespace {

struct Job {
  enum class Kind { Write, End, Delete, List, Load } kind;
  RunChange change;
  int64_t id = 0;
  int64_t ms = 0;
};

}  // namespace

// Shared with the thread, so that a thread stuck on a dead disk at the program's end can be left
// behind without pulling its state out from under it.
struct RunStore::State {
  std::string path;
  Stamp stamp;

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> writes;  // in order; the front is retried until it is written
  std::deque<Job> reads;   // after the writes before them; a full disk does not hold them up
  bool writing = false;
  bool opening = false;     // asked to open
  bool inDiskCall = false;  // from the opening on, but for the waits for work
  bool failing = false;
  bool stopping = false;
  bool abandoned = false;
  std::atomic<bool> open{false};
  RunStore* receiver = nullptr;  // cleared when the store goes
  std::deque<std::function<void(RunStore&)>> inbox;

  std::thread thread;

  // Runs `answer` on the store's own thread, if the store is still there.
  void Post(std::function<void(RunStore&)> answer) {
    std::lock_guard lock(mutex);
    if (!receiver) return;
    inbox.push_back(std::move(answer));
    if (inbox.size() == 1)
      QMetaObject::invokeMethod(
          receiver, [r = receiver] { r->Deliver(); }, Qt::QueuedConnection);
  }

  void Run() {
    {
      std::unique_lock lock(mutex);
      changed.wait(lock, [&] { return opening || stopping || !writes.empty() || !reads.empty(); });
      if (writes.empty() && reads.empty() && !opening) return;  // ended before it was needed
      inDiskCall = true;
    }
    RunDatabase db(path);
    const RunDatabase::Opening opening = db.Open(stamp());
    open = opening.open;
    if (!opening.notice.empty())
      Post([text = opening.notice](RunStore& s) { emit s.Notice(text); });
    std::optional<StoredRun> unfinished;
    const std::vector<int64_t> ids = db.Unfinished();
    if (!ids.empty()) unfinished = db.Load(ids.front());
    for (std::size_t i = 1; i < ids.size(); ++i) db.End(ids[i], 0);
    Post([run = std::move(unfinished)](RunStore& s) mutable { emit s.Opened(std::move(run)); });

    std::unique_lock lock(mutex);
    for (;;) {
      inDiskCall = false;
      changed.wait(lock, [&] { return stopping || !writes.empty() || !reads.empty(); });
      if (stopping && abandoned) return;
      inDiskCall = true;
      // A read sees the writes asked for before it, unless the disk is refusing them.
      if (!reads.empty() && (writes.empty() || failing)) {
        Job job = std::move(reads.front());
        reads.pop_front();
        lock.unlock();
        Answer(db, job);
        lock.lock();
        continue;
      }
      if (writes.empty() || abandoned) return;  // stopping, and nothing left to write
      writing = true;
      Job job = std::move(writes.front());
      writes.pop_front();
      lock.unlock();
      const bool written = !db.IsOpen() || Apply(db, job);
      lock.lock();
      writing = false;
      if (!written && !abandoned) writes.push_front(std::move(job));
      if (written) {
        if (failing && writes.empty()) {
          failing = false;
          lock.unlock();
          Post([](RunStore& s) { emit s.CaughtUp(); });
          lock.lock();
        }
      } else {
        if (!failing) {
          failing = true;
          const std::string why = db.LastError();
          lock.unlock();
          Post([why](RunStore& s) {
            emit s.Notice(
                "The run database cannot be written: the laps go on in the table and the lap "
                "data file, and the database catches up when it can. (" +
                why + ")");
          });
          lock.lock();
        }
        inDiskCall = false;
        changed.wait_for(lock, kRetry, [&] { return abandoned || !reads.empty(); });
        inDiskCall = true;
      }
      changed.notify_all();
    }
  }

  static bool Apply(RunDatabase& db, const Job& job) {
    switch (job.kind) {
      case Job::Kind::Write:
        return db.Write(job.change);
      case Job::Kind::End:
        return db.End(job.id, job.ms);
      case Job::Kind::Delete:
        return db.Delete(job.id);
      default:
        return true;
    }
  }

  void Answer(RunDatabase& db, const Job& job) {
    if (job.kind == Job::Kind::List)
      Post([runs = db.List()](RunStore& s) mutable { emit s.Listed(std::move(runs)); });
    else
      Post([run = db.Load(job.id)](RunStore& s) mutable { emit s.Loaded(std::move(run)); });
  }

  void Push(Job job) {
    {
      std::lock_guard lock(mutex);
      const bool read = job.kind == Job::Kind::List || job.kind == Job::Kind::Load;
      (read ? reads : writes).push_back(std::move(job));
    }
    changed.notify_all();
  }
};

RunStore::RunStore(std::string path, Stamp stamp, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
  state_->path = std::move(path);
  state_->stamp = std::move(stamp);
  state_->receiver = this;
  state_->thread = std::thread([state = state_] { state->Run(); });
}

RunStore::~RunStore() {
  const bool idle = state_->abandoned || WaitIdle(kQuitWait);
  bool stuck = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->receiver = nullptr;
    state_->stopping = true;
    if (!idle) state_->abandoned = true;
    stuck = state_->abandoned && state_->inDiskCall;
  }
  state_->changed.notify_all();
  // Only a thread inside a disk call is left behind; one that is waiting ends at once, and joining
  // it keeps it from outliving what it uses.
  if (stuck)
    state_->thread.detach();
  else
    state_->thread.join();
}

void RunStore::Open() {
  {
    std::lock_guard lock(state_->mutex);
    state_->opening = true;
  }
  state_->changed.notify_all();
}

void RunStore::Write(RunChange change) {
  Job job{Job::Kind::Write, std::move(change)};
  state_->Push(std::move(job));
}

void RunStore::End(int64_t id, int64_t endedMs) {
  Job job{Job::Kind::End, {}};
  job.id = id;
  job.ms = endedMs;
  state_->Push(std::move(job));
}

void RunStore::Delete(int64_t id) {
  Job job{Job::Kind::Delete, {}};
  job.id = id;
  state_->Push(std::move(job));
}

void RunStore::List() { state_->Push(Job{Job::Kind::List, {}}); }

void RunStore::Load(int64_t id) {
  Job job{Job::Kind::Load, {}};
  job.id = id;
  state_->Push(std::move(job));
}

RunStore::Backlog RunStore::Pending() const {
  std::lock_guard lock(state_->mutex);
  return {static_cast<int>(state_->writes.size()) + (state_->writing ? 1 : 0), state_->failing};
}

bool RunStore::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit,
                                  [&] { return state_->writes.empty() && !state_->writing; });
}

bool RunStore::IsOpen() const { return state_->open; }

void RunStore::Abandon() {
  {
    std::lock_guard lock(state_->mutex);
    state_->abandoned = true;
    state_->writes.clear();
  }
  state_->changed.notify_all();
}

void RunStore::Deliver() {
  std::deque<std::function<void(RunStore&)>> answers;
  {
    std::lock_guard lock(state_->mutex);
    answers.swap(state_->inbox);
  }
  for (auto& answer : answers) answer(*this);
}

}  // namespace corvalen
