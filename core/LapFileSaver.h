#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace corvalen {

class DiskWorker;

// Writes lap data files on a thread of its own, so that neither a slow disk nor a long file ever
// holds up the window and the laps it stamps. The window hands over the whole contents and goes
// on. Saves coalesce: a newer save to a path that is still waiting replaces the waiting one, so
// when laps come faster than the disk the newest table is written next and the last lap always
// reaches the file, while saves to different paths are written in the order they came.
class LapFileSaver {
 public:
  // Milliseconds of a monotonic clock.
  using Clock = std::function<int64_t()>;
  // Writes contents to path as a whole, counting the bytes written so far in `written`; true
  // when the file now holds them.
  using Writer = std::function<bool(const std::string& path, const std::string& contents,
                                    std::atomic<std::size_t>& written)>;

  // A save still running after this long is stuck: the next save to arrive is told so.
  static constexpr int64_t kStuckMs = 1000;
  // How long the end of the program waits for the last saves to reach the disk.
  static constexpr std::chrono::milliseconds kQuitWait{5000};

  LapFileSaver();  // atomic replacement on the real disk, the steady clock
  LapFileSaver(Writer writer, Clock clock);
  // Waits up to kQuitWait for every waiting save, then ends its thread.
  ~LapFileSaver();
  LapFileSaver(const LapFileSaver&) = delete;
  LapFileSaver& operator=(const LapFileSaver&) = delete;

  enum class Request {
    Queued,
    // Queued too, but the save in progress has been stuck for a second or more: it cannot begin
    // yet. Said once per stuck save.
    Conflict,
  };
  Request Save(std::string path, std::string contents);
  // Before the next save to `path`, which will write `contents` or more: when the file there holds
  // rows these lack, it is kept beside it (KeepBesideIfItHoldsMore, named with `stamp`). Said in
  // TakeFinished as a check. Saves asked for later do not coalesce over it.
  void KeepIfItHoldsMore(std::string path, std::string contents, std::string stamp);

  struct Outcome {
    std::string path;
    bool written = false;
    std::size_t lines = 0;  // lines of the contents this save wrote or would have written
    int error = 0;          // the errno of the failure, 0 when written or not known
    bool check = false;     // KeepIfItHoldsMore's, not a save
    std::string keptAs;     // the check's copy of the file; empty when it needed none
  };
  // The saves that have ended since the last call, in the order they ended.
  std::vector<Outcome> TakeFinished();

  struct Progress {
    bool busy = false;  // a save is being written or waits
    std::size_t done = 0;
    std::size_t total = 0;
  };
  Progress Current() const;

  // Waits until nothing is being written or waiting, at most `limit`; true when that came.
  bool WaitIdle(std::chrono::milliseconds limit);
  // The program ends now, without waiting: waiting saves are dropped, the one in flight is left
  // to the end of the process (its temporary file is kept by the next save into its folder when
  // it holds rows its target lacks).
  void Abandon();

  // The real writer: AtomicFile, in pieces so the progress moves.
  static bool WriteReplacing(const std::string& path, const std::string& contents,
                             std::atomic<std::size_t>& written);

 private:
  struct State;
  std::shared_ptr<State> state_;
  std::unique_ptr<DiskWorker> worker_;  // goes first, waiting for the saves still waiting
};

}  // namespace corvalen
