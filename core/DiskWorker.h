#pragma once

#include <chrono>
#include <functional>
#include <memory>

namespace corvalen {

// One thread that runs jobs touching the disk, one after another in the order they were posted,
// so that whoever posts them never waits for a disk. A disk can hang (a dead SD card, a network
// folder gone): at the program's end the jobs get a bounded wait, and a job that is still inside
// a disk call then is left behind with everything it uses, for the end of the process to take.
// Nothing the thread reaches is torn down under it.
class DiskWorker {
  struct State;

 public:
  // What a running job may ask of its worker. It stays valid while the job runs, also when the
  // worker itself is gone and its thread left behind: a job never holds the DiskWorker.
  class Turn;
  using Job = std::function<void(Turn&)>;

  // `quitWait`: how long the end waits at most for the jobs still waiting. `atEnd` runs on the
  // thread as it ends, after the last job, to close what the jobs opened there; a thread left
  // behind runs it only if its disk comes back before the process ends.
  explicit DiskWorker(std::chrono::milliseconds quitWait, std::function<void()> atEnd = {});
  // Waits up to quitWait for every job, unless abandoned; then drops those still waiting and ends
  // the thread, or leaves it behind when a job is inside a disk call.
  ~DiskWorker();
  DiskWorker(const DiskWorker&) = delete;
  DiskWorker& operator=(const DiskWorker&) = delete;

  // Runs `job` after those posted before it. Dropped once abandoned.
  void Post(Job job);
  // Until no job waits or runs, at most `limit`; true when that came.
  bool WaitIdle(std::chrono::milliseconds limit);
  // The program ends now, without waiting: the waiting jobs are dropped, later ones too, and the
  // one running is left to finish by itself or to the end of the process.
  void Abandon();
  bool Abandoned() const;

 private:
  std::shared_ptr<State> state_;
};

class DiskWorker::Turn {
 public:
  explicit Turn(State& state) : state_(state) {}
  bool Abandoned() const;
  // For a job that waits for a disk to come back: rests up to `limit` without counting as a disk
  // call, and returns early when another job is posted, so that it can go behind it. False when
  // the worker has been abandoned: the job should end.
  bool Rest(std::chrono::milliseconds limit);
  // Posts a job after those waiting, from the worker's own thread.
  void Post(Job job);

 private:
  State& state_;
};

}  // namespace corvalen
