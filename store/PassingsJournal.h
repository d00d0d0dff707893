#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "core/DeviceEventQueue.h"

namespace corvalen {

// One thing that takes a lap (or clears), as the journal keeps it. Each start of the program is
// an `instance` of its own (a random number), whose passings are numbered from 1 in the order
// they were recorded; an Opening entry (number 0) marks where a start began writing.
struct Passing {
  // Refused: a lap the run could not take (its table was full), kept as a record of when it
  // happened; never replayed, and kept when the file is cut back.
  enum class Kind : uint8_t { Opening = 0, Serial = 1, Switch = 2, Press = 3, Refused = 4 };
  uint64_t instance = 0;
  uint64_t seq = 0;
  uint32_t tick = 0;   // the tick count of that start, read at the same look as wallMs
  int64_t wallMs = 0;  // ms since the epoch
  Kind kind = Kind::Opening;
  uint8_t value = 0;  // the byte ('@', '*'), or the switch lines that rose
  uint64_t origin = 0;

  // What the run does with it when it is replayed.
  bool IsLap() const;
  bool IsClear() const;
  bool operator==(const Passing&) const = default;
};

// How far the run database has caught up with one start: every passing of `instance` up to
// `seq` is in the database's runs, and, once `earlierHeld`, so is every passing of the starts
// before it (that start replayed them). A start writes its mark from its first change on, before
// it has replayed anything; the marks of the starts before it stay until it has.
struct JournalMark {
  uint64_t instance = 0;
  uint64_t seq = 0;
  bool earlierHeld = false;
  bool operator==(const JournalMark&) const = default;
};

// The passings journal: every lap and clear the device thread stamps, and every press that takes
// a lap, appended at once to a file in the program folder by a thread of its own, so that a
// process killed a moment after a passing still has it on disk (in the page cache, which outlives
// the process) even though the window had not taken it yet. At the next start the passings the
// database does not hold are replayed into the run. The file is cut back to a single entry each
// time the database holds everything written.
//
// Record() may be called from the device thread: it takes a short lock and never waits for the
// disk. Everything that touches the file runs on the journal's own thread, except Sync(), which
// the store's thread calls before it commits, so that a power cut takes no more from the journal
// than from the database.
class PassingsJournal {
 public:
  // The file is opened and read on the journal's thread; Record() may be called at once. The
  // thread shares the journal, so one stuck in a write to a dead disk can be left to the end of
  // the process without pulling the journal out from under it.
  static std::shared_ptr<PassingsJournal> Start(std::string path, uint64_t instance);
  // Ends the thread once what is queued is written, waiting at most `limitMs`; false when it is
  // still writing (it is then left to the end of the process).
  bool Stop(int limitMs);
  ~PassingsJournal();
  PassingsJournal(const PassingsJournal&) = delete;
  PassingsJournal& operator=(const PassingsJournal&) = delete;

  static uint64_t NewInstance();

  // A device event as the device thread queues it; bytes other than a lap or a clear are not
  // kept. The number it was given, or 0.
  uint64_t Record(const DeviceEvent& event);
  // A press of the LAP button (or the Start command) with its own stamp.
  uint64_t RecordPress(uint32_t tick, int64_t wallMs);

  // The session acted on this device event; device events come in the order they were recorded,
  // so those recorded before it that were never taken (a port closed meanwhile) are done too.
  void Taken(const DeviceEvent& event);
  // The session acted on this press.
  void TakenPress(uint64_t seq);
  // A lap the run refused (its table is full), stamped at `tick`: kept for good, as the only
  // place the lap is.
  void KeepRefused(uint32_t tick, int64_t wallMs);
  // Every passing of this start up to here has been acted on.
  JournalMark TakenThrough() const;

  // The passings earlier starts left in the file; waits until the journal's thread has read it
  // (for the store's thread, never the window's).
  std::vector<Passing> Earlier();
  // The database holds this much now: the file can be cut back once it holds all that was
  // written, the earlier starts' passings included.
  void Held(JournalMark mark);
  // Flushes the file to the disk; from the store's thread.
  void Sync();

  // Passings recorded but not yet in the file (the disk refuses, or the thread is behind).
  std::size_t Unwritten() const;
  // Until everything recorded is in the file, at most `limitMs`; for tests and the quit.
  bool WaitWritten(int limitMs);
  // The file could not be opened or written: the journal keeps nothing on disk for now.
  bool Failing() const;
  uint64_t Instance() const { return instance_; }
  const std::string& Path() const { return path_; }

  // The passings of `earlier` the database does not hold by `mark`, in the order to replay them:
  // start by start, by stamp within a start. Refused laps are no passing to replay.
  static std::vector<Passing> NotHeld(const std::vector<Passing>& earlier,
                                      const std::vector<JournalMark>& marks);

  // On-disk form of one entry, for the tests.
  static constexpr std::size_t kEntrySize = 48;
  static std::string Encode(const Passing& passing);
  static std::optional<Passing> Decode(const char* bytes);

 private:
  PassingsJournal(std::string path, uint64_t instance);
  uint64_t Push(Passing passing, bool device);
  void Run();
  static void AskPriority();
  bool OpenAndRead();
  bool WriteAll(const std::string& bytes);
  void CutBack();
  void NoteRefused(const Passing& passing);

  const std::string path_;
  const uint64_t instance_;

  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable written_;
  std::vector<Passing> queue_;  // recorded, not yet handed to the file
  std::size_t inFlight_ = 0;    // handed to the file by the thread, not yet written
  uint64_t lastSeq_ = 0;
  uint64_t lastWrittenSeq_ = 0;
  struct Untaken {
    uint64_t seq;
    bool device;
    DeviceEvent event;
  };
  std::deque<Untaken> untaken_;
  JournalMark held_;
  bool cutWanted_ = false;
  bool read_ = false;
  bool failing_ = false;
  bool stopping_ = false;
  bool ended_ = false;
  std::vector<Passing> earlier_;

  int fd_ = -1;  // the journal's thread's; Sync() uses it once the file is read
  int64_t size_ = 0;
  std::string opening_;  // this start's Opening entry, the first of the file once cut back
  // The refused laps written so far, this start's and earlier ones', the most recent
  // kKeptRefused; they follow the Opening entry when the file is cut back. The journal's thread's.
  std::deque<std::string> refused_;
  std::atomic<std::size_t> keptRefused_{0};  // how many, for the store's thread
};

}  // namespace corvalen
