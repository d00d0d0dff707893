#include "core/DiskWorker.h"

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>

namespace corvalen {

// Shared with the thread, so that a thread stuck on a dead disk at the program's end can be left
// behind without pulling its state (and the jobs' own, which they hold) out from under it.
struct DiskWorker::State {
  std::chrono::milliseconds quitWait{0};
  std::function<void()> atEnd;
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<Job> waiting;
  bool running = false;  // a job has been taken and has not returned
  bool resting = false;  // that job is in Rest, not in a disk call
  uint64_t posted = 0;   // jobs ever posted: a resting job wakes when it grows
  bool stopping = false;
  bool abandoned = false;
  std::thread thread;

  void Post(Job job) {
    {
      std::lock_guard lock(mutex);
      if (abandoned) return;
      waiting.push_back(std::move(job));
      ++posted;
    }
    changed.notify_all();
  }

  void Run() {
    std::unique_lock lock(mutex);
    for (;;) {
      changed.wait(lock, [&] { return stopping || abandoned || !waiting.empty(); });
      if (abandoned || waiting.empty()) break;  // abandoned, or stopping with nothing left
      Job job = std::move(waiting.front());
      waiting.pop_front();
      running = true;
      lock.unlock();
      Turn turn(*this);
      job(turn);
      job = nullptr;  // what it holds goes here, on this thread
      lock.lock();
      running = false;
      changed.notify_all();
    }
    lock.unlock();
    if (atEnd) atEnd();
  }
};

DiskWorker::DiskWorker(std::chrono::milliseconds quitWait, std::function<void()> atEnd)
    : state_(std::make_shared<State>()) {
  state_->quitWait = quitWait;
  state_->atEnd = std::move(atEnd);
  state_->thread = std::thread([state = state_] { state->Run(); });
}

DiskWorker::~DiskWorker() {
  if (!Abandoned() && !WaitIdle(state_->quitWait)) Abandon();
  bool leaveBehind = false;
  {
    std::lock_guard lock(state_->mutex);
    state_->stopping = true;
    leaveBehind = state_->abandoned && state_->running && !state_->resting;
  }
  state_->changed.notify_all();
  // Only a thread inside a disk call is left behind; one that waits or rests ends at once, and
  // joining it keeps it from outliving what it uses.
  if (leaveBehind)
    state_->thread.detach();
  else
    state_->thread.join();
}

void DiskWorker::Post(Job job) { state_->Post(std::move(job)); }

bool DiskWorker::WaitIdle(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_->mutex);
  return state_->changed.wait_for(lock, limit,
                                  [&] { return !state_->running && state_->waiting.empty(); });
}

void DiskWorker::Abandon() {
  std::deque<Job> dropped;
  {
    std::lock_guard lock(state_->mutex);
    state_->abandoned = true;
    dropped.swap(state_->waiting);
  }
  state_->changed.notify_all();
}

bool DiskWorker::Abandoned() const {
  std::lock_guard lock(state_->mutex);
  return state_->abandoned;
}

bool DiskWorker::Turn::Abandoned() const {
  std::lock_guard lock(state_.mutex);
  return state_.abandoned;
}

bool DiskWorker::Turn::Rest(std::chrono::milliseconds limit) {
  std::unique_lock lock(state_.mutex);
  const uint64_t posted = state_.posted;
  state_.resting = true;
  state_.changed.wait_for(lock, limit, [&] { return state_.abandoned || state_.posted != posted; });
  state_.resting = false;
  return !state_.abandoned;
}

void DiskWorker::Turn::Post(Job job) { state_.Post(std::move(job)); }

}  // namespace corvalen
