#include "core/LapFileSaver.h"

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string_view>
#include <thread>

#include "core/AtomicFile.h"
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

// Shared with the thread, so that a thread stuck on a dead disk at the program's end can be left
// behind without pulling its state out from under it.
struct LapFileSaver::State {
  Writer writer;
  Clock clock;

  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> waiting;  // at most one save per path after each check of that path
  bool inFlight = false;
  int64_t startedAt = 0;
  uint64_t flight = 0;
  uint64_t conflictToldFor = 0;
  bool stopping = false;
  bool abandoned = false;
  std::vector<Outcome> finished;

  std::atomic<std::size_t> done{0};
  std::atomic<std::size_t> total{0};

  std::thread thread;

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || !waiting.empty(); });
      if (waiting.empty()) return;  // stopping, and nothing left to write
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
        changed.notify_all();
        continue;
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
      changed.notify_all();
    }
  }
};

LapFileSaver::LapFileSaver() : LapFileSaver(&LapFileSaver::WriteReplacing, &MonotonicMs) {}

LapFileSaver::LapFileSaver(Writer writer, Clock clock) : state_(std::make_shared<State>()) {
  state_->writer = std::move(writer);
  state_->clock = std::move(clock);
  state_->thread = std::thread([state = state_] { state->Run(); });
}

LapFileSaver::~LapFileSaver() {
  const bool idle = !state_->abandoned && WaitIdle(kQuitWait);
  bool stuck = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    // A disk that has not answered for so long gets no more work: the program ends.
    if (!idle) state_->waiting.clear();
    stuck = state_->inFlight;
  }
  state_->changed.notify_all();
  // Only a thread inside a disk call is left behind; one that is waiting ends at once, and joining
  // it keeps it from outliving what it uses.
  if (stuck)
    state_->thread.detach();
  else
    state_->thread.join();
}

void LapFileSaver::Abandon() {
  std::lock_guard lock(state_->mutex);
  state_->abandoned = true;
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
    if (same != s.waiting.rend() && !same->check)
      same->contents = std::move(contents);
    else
      s.waiting.push_back({std::move(path), std::move(contents), {}, false});
    if (s.inFlight && s.clock() - s.startedAt >= kStuckMs && s.conflictToldFor != s.flight) {
      s.conflictToldFor = s.flight;
      request = Request::Conflict;
    }
  }
  state_->changed.notify_all();
  return request;
}

void LapFileSaver::KeepIfItHoldsMore(std::string path, std::string contents, std::string stamp) {
  {
    std::lock_guard lock(state_->mutex);
    state_->waiting.push_back({std::move(path), std::move(contents), std::move(stamp), true});
  }
  state_->changed.notify_all();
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

bool LapFileSaver::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit,
                                  [&] { return !state_->inFlight && state_->waiting.empty(); });
}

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
