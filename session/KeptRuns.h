#pragma once

#include <QObject>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Stopwatch.h"
#include "devices/DeviceInputs.h"
#include "session/AppServices.h"
#include "session/LapFileKeeping.h"
#include "session/LapWhereabouts.h"
#include "session/Preferences.h"
#include "session/RunKeeper.h"
#include "session/RunNotices.h"
#include "store/PassingsJournal.h"
#include "store/RunStore.h"

namespace corvalen {

// The runs kept in the run database and the passings journal: every change of the run is handed
// to the database, a run the program did not end is offered back at the start (with the passings
// the database lacked replayed into it), kept runs are listed, opened and deleted. While the
// start decides which run they go to, the laps are held here.
class KeptRuns : public QObject {
  Q_OBJECT

 public:
  // The laps wait for the run database's answer at the start at most this long; a run kept in
  // a database that answers later is kept ended, and its laps are not lost.
  static constexpr int kResumeHoldMs = 10000;

  // Asks whether to resume a run the program did not end; true for Yes.
  using AskResume = std::function<bool(const std::string& question)>;
  KeptRuns(const AppServices& services, Preferences& preferences, Stopwatch& watch,
           DeviceInputs& devices, LapFileKeeping& files, RunNotices& notices, AskResume ask);

  // The journal takes every passing from the first one on; the laps wait for the database's
  // answer, which may bring back a run they belong to. Nothing when runs are not kept.
  void StartJournal();
  // What the device thread calls for each event it stamps; none when runs are not kept.
  std::function<void(const DeviceEvent&)> JournalHook() const;
  void OpenDatabase();

  // Laps (device events and presses) are held while the start decides which run they go to.
  bool HoldingLaps() const { return holdingLaps_; }
  // A press, journalled first: its number in the journal (0 when none is kept), and whether it
  // is held.
  uint64_t RecordPress(uint32_t tick, int64_t wallMs);
  bool HoldPress(uint32_t tick, uint64_t seq);
  void Taken(const DeviceEvent& event);
  void TakenPress(uint64_t seq);
  // A lap refused at a full table: the journal keeps when it happened.
  void KeepRefused(uint32_t tick, int64_t wallMs);

  // After every change of the run.
  void Persist() { keeper_.Persist(watch_, preferences_.Shared()); }

  // The list and a run arrive later (RunsListed, RunPutBack). Opening is refused while the watch
  // runs, deleting the run in the window is refused; both say why.
  void ListRuns();
  bool OpenRun(int64_t id);
  bool DeleteRun(int64_t id);
  int64_t RunInWindow() const { return keeper_.CurrentId(); }

  // The quit: held laps go to the run in the window, which is ended with the changes waiting.
  void ReleaseForQuit();
  void EndForQuit() { keeper_.EndForQuit(); }
  void CallOffQuit() { keeper_.CallOffEnd(watch_, preferences_.Current()); }
  // The database's changes still being written, in a line; none when all are written.
  std::vector<std::string> StillWriting() const;
  // How far the database and the journal hold the run's rows.
  LapWhereabouts Whereabouts() const;
  int PendingChanges() const { return store_ ? store_->Pending().changes : 0; }
  RunStore::Backlog Backlog() const { return store_ ? store_->Pending() : RunStore::Backlog{}; }
  // Waits for the database to write what it was handed (tests).
  bool WaitIdle(std::chrono::milliseconds limit) { return !store_ || store_->WaitIdle(limit); }
  void Abandon();
  // The database finishes (or gives up on) its writes before the journal ends.
  void Close(bool abandoned);

 signals:
  // A kept run now fills the window.
  void RunPutBack();
  // The held laps have gone to the run in the window; the device events queued since follow.
  void LapsReleased();
  void RunsListed(std::vector<RunSummary> runs);

 private:
  void Opened(std::optional<StoredRun> run, std::vector<Passing> replay);
  void OfferResume(std::optional<StoredRun> run);
  void ShowOpenedRun(std::optional<StoredRun> run);
  // The held laps go to the run now in the window, in stamp order.
  void ReleaseLaps();

  const AppServices& services_;
  Preferences& preferences_;
  Stopwatch& watch_;
  DeviceInputs& devices_;
  LapFileKeeping& files_;
  RunNotices& notices_;
  AskResume ask_;
  std::shared_ptr<PassingsJournal> journal_;
  std::unique_ptr<RunStore> store_;
  RunKeeper keeper_;
  bool holdingLaps_ = false;
  struct HeldPress {
    uint32_t tick;
    uint64_t seq;
  };
  std::vector<HeldPress> heldPresses_;
  // The passings earlier starts left in the journal are replayed: changes now say so.
  bool marking_ = false;
  bool answered_ = false;
  int64_t openingRun_ = 0;
};

}  // namespace corvalen
