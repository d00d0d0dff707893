#include "core/LapFileSaver.h"

#include <algorithm>
#include <cerrno>
#include <deque>
#include <mutex>
#include <string_view>

#include "core/AtomicFile.h"
#include "core/DiskWorker.h"
#include "core/KeptBeside.h"
#include "core/TickCount.h"

namespace corvalen {
namespace {

struct Job {
  std::string path;
  std::string contents;
  std::string keepStamp;  // a KeepIfItHoldsMore check, named with this stamp
  bool check = false;
};

}  // namespace

// Shared with the jobs on the disk worker, which may outlive the saver when the disk hangs at the
// program's end.
struct LapFileSaver::State {
  Writer writer;
  Clock clock;

  std::mutex mutex;
  std::deque<Job> waiting;  // at most one save per path after each check of that path
  bool inFlight = false;
  int64_t startedAt = 0;
  uint64_t flight = 0;
  uint64_t conflictToldFor = 0;
  std::vector<Outcome> finished;

  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};

  // One of these is posted to the worker for each job put in `waiting`: it takes the job at the
  // front, which a newer save to its path may have updated meanwhile.
  void WriteNext() {
    std::unique_lock lock(mutex);
    if (waiting.empty()) return;
    Job job = std::move(waiting.front());
    waiting.pop_front();
    inFlight = true;
    startedAt = clock();
    ++flight;
    done.store(0);
    total.store(job.contents.size());
    lock.unlock();

    if (job.check) {
      std::string kept = KeepBesideIfItHoldsMore(job.path, job.contents, job.keepStamp);
      lock.lock();
      inFlight = false;
      finished.push_back({std::move(job.path), true, 0, 0, true, std::move(kept)});
      return;
    }
    errno = 0;
    const bool written = writer(job.path, job.contents, done);
    // The failed call's errno is the cause the notice gives (a full disk, a refused folder).
    const int error = written ? 0 : errno;

    lock.lock();
    inFlight = false;
    const auto lines =
        static_cast<std::size_t>(std::count(job.contents.begin(), job.contents.end(), '\n'));
    finished.push_back({std::move(job.path), written, lines, error, false, {}});
  }
};

LapFileSaver::LapFileSaver() : LapFileSaver(&LapFileSaver::WriteReplacing, &MonotonicMs) {}

LapFileSaver::LapFileSaver(Writer writer, Clock clock)
    : state_(std::make_shared<State>()), worker_(std::make_unique<DiskWorker>(kQuitWait)) {
  state_->writer = std::move(writer);
  state_->clock = std::move(clock);
}

// The worker waits for the saves still waiting (unless abandoned) and leaves a stuck one behind.
LapFileSaver::~LapFileSaver() = default;

void LapFileSaver::Abandon() {
  worker_->Abandon();
  std::lock_guard lock(state_->mutex);
  state_->waiting.clear();
}

LapFileSaver::Request LapFileSaver::Save(std::string path, std::string contents) {
  Request request = Request::Queued;
  {
    std::lock_guard lock(state_->mutex);
    State& s = *state_;
    // Only a save after the last check of the path takes the newer contents: the check must see
    // the file as it was before it.
    auto same = std::find_if(s.waiting.rbegin(), s.waiting.rend(),
                             [&](const Job& job) { return job.path == path; });
    if (same != s.waiting.rend() && !same->check) {
      same->contents = std::move(contents);
    } else {
      s.waiting.push_back({std::move(path), std::move(contents), {}, false});
      worker_->Post([state = state_](DiskWorker::Turn&) { state->WriteNext(); });
    }
    if (s.inFlight && s.clock() - s.startedAt >= kStuckMs && s.conflictToldFor != s.flight) {
      s.conflictToldFor = s.flight;
      request = Request::Conflict;
    }
  }
  return request;
}

void LapFileSaver::KeepIfItHoldsMore(std::string path, std::string contents, std::string stamp) {
  std::lock_guard lock(state_->mutex);
  state_->waiting.push_back({std::move(path), std::move(contents), std::move(stamp), true});
  worker_->Post([state = state_](DiskWorker::Turn&) { state->WriteNext(); });
}

std::vector<LapFileSaver::Outcome> LapFileSaver::TakeFinished() {
  std::lock_guard lock(state_->mutex);
  std::vector<Outcome> out;
  out.swap(state_->finished);
  return out;
}

LapFileSaver::Progress LapFileSaver::Current() const {
  std::lock_guard lock(state_->mutex);
  const bool busy = state_->inFlight || !state_->waiting.empty();
  if (!state_->inFlight) return {busy, 0, 0};
  return {busy, state_->done.load(), state_->total.load()};
}

bool LapFileSaver::WaitIdle(std::chrono::milliseconds limit) { return worker_->WaitIdle(limit); }

bool LapFileSaver::WriteReplacing(const std::string& path, const std::string& contents,
                                  std::atomic<std::size_t>& written) {
  constexpr std::size_t kPiece = 64 * 1024;
  AtomicFile file(path);
  if (!file.Open()) return false;
  const std::string_view all = contents;
  for (std::size_t at = 0; at < all.size(); at += kPiece) {
    file.Write(all.substr(at, kPiece));
    written.store(std::min(all.size(), at + kPiece));
  }
  return file.Commit();
}

}  // namespace corvalen
