#include "store/RunStore.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>

#include "core/DiskWorker.h"
#include "store/RunDatabase.h"

namespace corvalen {
namespace {

// A commit that takes longer than this is a slow disk's.
constexpr std::chrono::milliseconds kSlowCommit{500};

struct Job {
  enum class Kind { Write, End, Delete, List, Load } kind;
  RunChange change;
  int64_t id = 0;
  int64_t ms = 0;
  std::optional<JournalMark> mark = std::nullopt;
  uint64_t number = 0;  // of a change to the database
};

RunDatabase::Op OpOf(const Job& job) {
  RunDatabase::Op op;
  op.kind = job.kind == Job::Kind::End      ? RunDatabase::Op::Kind::End
            : job.kind == Job::Kind::Delete ? RunDatabase::Op::Kind::Delete
                                            : RunDatabase::Op::Kind::Write;
  op.change = job.change;
  op.id = job.id;
  op.ms = job.ms;
  op.mark = job.mark;
  return op;
}

}  // namespace

// Shared with the jobs on the disk worker, which may outlive the store when the disk hangs at the
// program's end. The database is opened, used and closed on the worker's thread only.
struct RunStore::State : std::enable_shared_from_this<RunStore::State> {
  std::string path;
  Stamp stamp;
  std::shared_ptr<PassingsJournal> journal;

  mutable std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> writes;  // in order; those at the front are retried until they are written
  int writing = 0;         // taken from `writes`, in the transaction being written
  uint64_t asked = 0;      // the number of the last change asked for
  bool writePosted = false;  // a job that writes `writes` is waiting on the worker
  bool failing = false;
  std::atomic<bool> open{false};
  RunStore* receiver = nullptr;  // cleared when the store goes
  std::deque<std::function<void(RunStore&)>> inbox;
  std::map<int64_t, int> rowsHeld;  // by run: the rows the file holds, as far as known

  // The worker's own, touched on its thread only.
  std::unique_ptr<RunDatabase> db;
  bool retrying = false;
  bool slowDisk = false;

  // Runs `answer` on the store's own thread, if the store is still there.
  void Post(std::function<void(RunStore&)> answer) {
    std::lock_guard lock(mutex);
    if (!receiver) return;
    inbox.push_back(std::move(answer));
    if (inbox.size() == 1)
      QMetaObject::invokeMethod(
          receiver, [r = receiver] { r->Deliver(); }, Qt::QueuedConnection);
  }

  void Notice(std::string text) {
    Post([text = std::move(text)](RunStore& s) { emit s.Notice(text); });
  }

  // The newest unfinished run (the older ones are ended: only one can have been cut short
  // last) and the passings the journal holds that the database does not.
  void Recover() {
    std::optional<StoredRun> unfinished;
    const std::vector<int64_t> ids = db->Unfinished();
    if (!ids.empty()) unfinished = db->Load(ids.front());
    if (unfinished) Held(*unfinished);
    for (std::size_t i = 1; i < ids.size(); ++i) db->End(ids[i], 0);
    std::vector<Passing> replay;
    if (journal) replay = PassingsJournal::NotHeld(journal->Earlier(), db->Marks());
    Post([run = std::move(unfinished), replay = std::move(replay)](RunStore& s) mutable {
      emit s.Opened(std::move(run), std::move(replay));
    });
  }

  void Held(const StoredRun& run) {
    std::lock_guard lock(mutex);
    rowsHeld[run.header.id] = static_cast<int>(run.rows.size());
  }

  // Every job begins here: the file is opened by the first (Open(), or the first change or
  // question asked), and while the disk refuses it, tried again by each.
  void EnsureOpen(const DiskWorker::Turn& turn) {
    if (!db) {
      db = std::make_unique<RunDatabase>(path);
      const RunDatabase::Opening opening = db->Open(stamp());
      open = opening.open;
      retrying = opening.retry;
      if (!opening.notice.empty()) Notice(opening.notice);
      if (opening.open) {
        Recover();
      } else {
        // The run goes on meanwhile; the database is tried again every second and the run it
        // held is offered once it opens.
        Post([retry = opening.retry](RunStore& s) { emit s.Waiting(retry); });
      }
      return;
    }
    if (db->IsOpen() || !retrying || turn.Abandoned()) return;
    const RunDatabase::Opening opening = db->Open(stamp());
    if (opening.open) {
      open = true;
      retrying = false;
      Post([](RunStore& s) { emit s.CaughtUp(); });
      Recover();
    } else if (!opening.retry) {
      retrying = false;
      Notice(opening.notice);
    }
  }

  // Writes the changes waiting, all of them in one transaction, so that a backlog on a slow disk
  // costs one sync, not one per change; then those asked for meanwhile, before any question
  // asked after them. What the disk refuses stays at the front and is tried again after a rest,
  // behind the questions asked meanwhile: a full disk does not hold them up.
  void WriteWaiting(DiskWorker::Turn& turn) {
    EnsureOpen(turn);
    std::unique_lock lock(mutex);
    for (;;) {
      if (writes.empty() || turn.Abandoned()) {
        writePosted = false;
        return;
      }
      if (!db->IsOpen() && !retrying) {
        // Never to be opened (a newer program's file): nothing is kept.
        const uint64_t through = writes.back().number;
        writes.clear();
        writePosted = false;
        changed.notify_all();
        lock.unlock();
        Settle(through);
        return;
      }
      const uint64_t tried = writes.back().number;
      bool written = false;
      if (db->IsOpen()) {
        std::vector<RunDatabase::Op> ops;
        std::optional<JournalMark> mark;
        for (const Job& job : writes) {
          ops.push_back(OpOf(job));
          if (job.mark) mark = job.mark;
        }
        writing = static_cast<int>(ops.size());
        lock.unlock();
        // The journal reaches the disk with the database, so a power cut takes no more from one
        // than from the other. The two are flushed side by side: a slow disk costs one sync for
        // both, not one after the other. Either order is safe, since the journal is cut back
        // only after both: a commit without the journal's flush still holds what it marks, a
        // flushed journal without the commit is replayed.
        const auto began = std::chrono::steady_clock::now();
        std::thread journalSync;
        if (journal) journalSync = std::thread([j = journal] { j->Sync(); });
        written = db->Apply(ops);
        if (journalSync.joinable()) journalSync.join();
        slowDisk = std::chrono::steady_clock::now() - began > kSlowCommit;
        if (written && journal && mark) journal->Held(*mark);
        lock.lock();
        if (written) {
          for (int i = 0; i < std::min<int>(writing, static_cast<int>(writes.size())); ++i) {
            const Job& job = writes[static_cast<std::size_t>(i)];
            if (job.kind == Job::Kind::Write)
              rowsHeld[job.change.header.id] = job.change.header.rowCount;
            if (job.kind == Job::Kind::Delete) rowsHeld.erase(job.id);
          }
          writes.erase(writes.begin(),
                       writes.begin() + std::min<std::ptrdiff_t>(writing, std::ssize(writes)));
        }
        writing = 0;
        changed.notify_all();
      }
      lock.unlock();
      Settle(tried);
      lock.lock();
      if (written) {
        if (failing && writes.empty()) {
          failing = false;
          lock.unlock();
          Post([](RunStore& s) { emit s.CaughtUp(); });
          lock.lock();
        }
        continue;
      }
      if (!failing && db->IsOpen()) {
        failing = true;
        const std::string why = db->LastError();
        lock.unlock();
        Notice(
            "The run database cannot be written: the laps go on in the table and the lap "
            "data file, and the database catches up when it can. (" +
            why + ")");
        lock.lock();
      }
      failing = true;
      lock.unlock();
      // Still counted as posted: the changes asked for during the rest wait for the next try.
      if (turn.Rest(kRetry)) turn.Post(WriteJob());
      return;
    }
  }

  // True when a job that writes what waits should be posted now, and counts it posted.
  bool WritePosted() {
    std::lock_guard lock(mutex);
    if (writePosted) return false;
    writePosted = true;
    return true;
  }
  DiskWorker::Job WriteJob() {
    return [state = shared_from_this()](DiskWorker::Turn& turn) { state->WriteWaiting(turn); };
  }

  void Settle(uint64_t through) {
    Post([through](RunStore& s) { emit s.Settled(through); });
  }

  void Answer(DiskWorker::Turn& turn, const Job& job) {
    EnsureOpen(turn);
    if (job.kind == Job::Kind::List) {
      Post([runs = db->List()](RunStore& s) mutable { emit s.Listed(std::move(runs)); });
      return;
    }
    std::optional<StoredRun> run = db->Load(job.id);
    if (run) Held(*run);
    Post([run = std::move(run)](RunStore& s) mutable { emit s.Loaded(std::move(run)); });
  }

  // On the store's own thread: a question goes to the worker as it is, a change joins those
  // waiting, which one job writes.
  void Push(DiskWorker& worker, Job job) {
    const bool read = job.kind == Job::Kind::List || job.kind == Job::Kind::Load;
    if (read) {
      worker.Post([state = shared_from_this(), job = std::move(job)](DiskWorker::Turn& turn) {
        state->Answer(turn, job);
      });
      return;
    }
    {
      std::lock_guard lock(mutex);
      job.number = ++asked;
      writes.push_back(std::move(job));
    }
    if (WritePosted()) worker.Post(WriteJob());
  }

  // On the worker's thread as it ends. The end of the program does not wait for the log to be
  // folded in on a disk that took long over the last commit.
  void Close() {
    if (db && slowDisk && db->IsOpen()) db->LeaveLogOnClose();
    db.reset();
  }
};

RunStore::RunStore(std::string path, Stamp stamp, std::shared_ptr<PassingsJournal> journal,
                   QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
  state_->path = std::move(path);
  state_->stamp = std::move(stamp);
  state_->journal = std::move(journal);
  state_->receiver = this;
  worker_ = std::make_unique<DiskWorker>(kQuitWait, [state = state_] { state->Close(); });
}

// The worker waits for the changes still waiting (unless abandoned) and leaves a stuck one
// behind; what it answers meanwhile has nobody to reach.
RunStore::~RunStore() {
  {
    std::lock_guard lock(state_->mutex);
    state_->receiver = nullptr;
  }
  worker_.reset();
}

void RunStore::Open() {
  worker_->Post([state = state_](DiskWorker::Turn& turn) { state->EnsureOpen(turn); });
}

void RunStore::Write(RunChange change, std::optional<JournalMark> mark) {
  Job job{Job::Kind::Write, std::move(change)};
  job.mark = mark;
  state_->Push(*worker_, std::move(job));
}

void RunStore::End(int64_t id, int64_t endedMs, std::optional<JournalMark> mark) {
  Job job{Job::Kind::End, {}};
  job.id = id;
  job.ms = endedMs;
  job.mark = mark;
  state_->Push(*worker_, std::move(job));
}

void RunStore::Delete(int64_t id) {
  Job job{Job::Kind::Delete, {}};
  job.id = id;
  state_->Push(*worker_, std::move(job));
}

void RunStore::List() { state_->Push(*worker_, Job{Job::Kind::List, {}}); }

void RunStore::Load(int64_t id) {
  Job job{Job::Kind::Load, {}};
  job.id = id;
  state_->Push(*worker_, std::move(job));
}

uint64_t RunStore::LastChange() const {
  std::lock_guard lock(state_->mutex);
  return state_->asked;
}

RunStore::Backlog RunStore::Pending() const {
  std::lock_guard lock(state_->mutex);
  return {static_cast<int>(state_->writes.size()), state_->failing};
}

int RunStore::RowsHeld(int64_t id) const {
  std::lock_guard lock(state_->mutex);
  const auto found = state_->rowsHeld.find(id);
  return found == state_->rowsHeld.end() ? 0 : found->second;
}

// Only the writes after those in the transaction being written can be taken back; an end in
// that transaction reaches the disk all the same.
bool RunStore::TakeBackEnd(int64_t id) {
  std::lock_guard lock(state_->mutex);
  auto& writes = state_->writes;
  const auto waiting =
      writes.begin() + std::min<std::ptrdiff_t>(state_->writing, std::ssize(writes));
  const auto isEnd = [id](const Job& job) { return job.kind == Job::Kind::End && job.id == id; };
  const bool beingWritten = std::any_of(writes.begin(), waiting, isEnd);
  const auto taken = std::remove_if(waiting, writes.end(), isEnd);
  const bool any = taken != writes.end();
  writes.erase(taken, writes.end());
  return any && !beingWritten;
}

bool RunStore::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit, [&] { return state_->writes.empty(); });
}

bool RunStore::IsOpen() const { return state_->open; }

void RunStore::Abandon() {
  worker_->Abandon();
  std::lock_guard lock(state_->mutex);
  state_->writes.clear();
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
