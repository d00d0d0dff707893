#include "session/KeptRuns.h"

#include <QDateTime>
#include <QTimer>

#include "core/LapStats.h"
#include "core/TickCount.h"
#include "session/PassingsReplay.h"
#include "text/LocalTime.h"

namespace corvalen {

KeptRuns::KeptRuns(const AppServices& services, Preferences& preferences, Stopwatch& watch,
                   DeviceInputs& devices, LapFileKeeping& files, RunNotices& notices,
                   AskResume ask)
    : services_(services),
      preferences_(preferences),
      watch_(watch),
      devices_(devices),
      files_(files),
      notices_(notices),
      ask_(std::move(ask)),
      keeper_(*services.clock) {}

void KeptRuns::StartJournal() {
  if (!services_.keepRuns) return;
  journal_ = PassingsJournal::Start(preferences_.Current().ProgramFolder + "corvalen.passings",
                                    PassingsJournal::NewInstance());
  holdingLaps_ = true;
}

std::function<void(const DeviceEvent&)> KeptRuns::JournalHook() const {
  if (!journal_) return nullptr;
  return [journal = journal_](const DeviceEvent& event) { journal->Record(event); };
}

uint64_t KeptRuns::RecordPress(uint32_t tick, int64_t wallMs) {
  return journal_ ? journal_->RecordPress(tick, wallMs) : 0;
}

bool KeptRuns::HoldPress(uint32_t tick, uint64_t seq) {
  if (holdingLaps_) heldPresses_.push_back({tick, seq});
  return holdingLaps_;
}

void KeptRuns::Taken(const DeviceEvent& event) {
  if (journal_) journal_->Taken(event);
}

void KeptRuns::TakenPress(uint64_t seq) {
  if (seq && journal_) journal_->TakenPress(seq);
}

// The lap is in no table and no file: the journal keeps when it happened.
void KeptRuns::KeepRefused(uint32_t tick, int64_t wallMs) {
  if (journal_) journal_->KeepRefused(tick, wallMs);
}

void KeptRuns::OpenDatabase() {
  if (!services_.keepRuns) return;
  store_ = std::make_unique<RunStore>(
      preferences_.Current().ProgramFolder + "corvalen.db",
      [stamp = FileStamp(QDateTime::fromMSecsSinceEpoch(services_.clock->WallMs()))] { return stamp; }, journal_);
  // Loading the database driver and opening the file would share the processors with the
  // window's start; they wait for the first turn of the event loop (the window is up by then),
  // unless a change comes first.
  QTimer::singleShot(0, store_.get(), &RunStore::Open);
  keeper_.Attach(store_.get());
  files_.WaitFor(store_.get());
  // Every change says how far this start's passings are taken; only once the passings earlier
  // starts left have been replayed does it say that those are held too.
  keeper_.SetMark([this]() -> std::optional<JournalMark> {
    if (!journal_) return std::nullopt;
    JournalMark mark = journal_->TakenThrough();
    mark.earlierHeld = marking_;
    return mark;
  });
  connect(store_.get(), &RunStore::Opened, this, &KeptRuns::Opened);
  // The database cannot be opened now: the laps go to a new run meanwhile.
  connect(store_.get(), &RunStore::Waiting, this, [this] {
    answered_ = true;
    ReleaseLaps();
  });
  QTimer::singleShot(kResumeHoldMs, this, [this] {
    if (!answered_) ReleaseLaps();
  });
  connect(store_.get(), &RunStore::Loaded, this, &KeptRuns::ShowOpenedRun);
  connect(store_.get(), &RunStore::Listed, this, &KeptRuns::RunsListed);
  connect(store_.get(), &RunStore::Notice, &notices_, &RunNotices::SetDatabaseFault);
  connect(store_.get(), &RunStore::Settled, &files_, &LapFileKeeping::Settled);
  connect(store_.get(), &RunStore::CaughtUp, &notices_, &RunNotices::DatabaseCaughtUp);
}

// The passings the database lacks go into the run they belong to before anything else; then
// that run is offered, and the laps held meanwhile go to the run chosen.
void KeptRuns::Opened(std::optional<StoredRun> run, std::vector<Passing> replay) {
  answered_ = true;
  if (!replay.empty()) {
    const int before = run ? CountLaps(run->rows) : 0;
    JournalMark mark = journal_->TakenThrough();
    mark.earlierHeld = true;
    run = ReplayPassings(std::move(run), replay, preferences_.Current(), store_.get(), mark);
    const int after = run ? CountLaps(run->rows) : 0;
    if (after > before)
      notices_.Set(std::to_string(after - before) + (after - before == 1 ? " lap" : " laps") +
                   " the program had not kept before it ended came back from the passings "
                   "journal.");
  }
  marking_ = true;
  OfferResume(std::move(run));
  ReleaseLaps();
}

// A run the program did not end (a crash, a power cut, a kill) is offered back, unless a run
// has begun in the meantime: that one is not replaced, the other is kept ended.
void KeptRuns::OfferResume(std::optional<StoredRun> run) {
  if (!run) return;
  const RunHeader& h = run->header;
  const std::string started =
      StartedText(QDateTime::fromMSecsSinceEpoch(h.startedMs), QDateTime::fromMSecsSinceEpoch(services_.clock->WallMs()).date());
  const int laps = CountLaps(run->rows);
  const auto keepEnded = [&] {
    store_->End(h.id, h.updatedMs);
    notices_.Set("The run started at " + started +
                 " was not resumed: it is kept, ended (File > Open Run... shows it).");
  };
  if (watch_.State() != RunState::Ready) return keepEnded();
  const std::string question = "Resume the run started at " + started + " (" +
                               std::to_string(laps) + (laps == 1 ? " lap" : " laps") + ")?";
  if (!ask_(question)) {
    store_->End(h.id, h.updatedMs);
    return;
  }
  if (watch_.State() != RunState::Ready) return keepEnded();
  keeper_.PutBack(std::move(*run), true, watch_, preferences_.Shared());
  files_.KeepIfItHoldsMore();
  emit RunPutBack();
}

// The presses and the device events held meanwhile, merged by their stamps.
void KeptRuns::ReleaseLaps() {
  if (!holdingLaps_) return;
  holdingLaps_ = false;
  const std::vector<HeldPress> presses = std::move(heldPresses_);
  heldPresses_.clear();
  DeviceEvent event;
  const auto take = [this](const DeviceEvent& e) {
    watch_.ActOnDeviceEvent(e);
    Taken(e);
  };
  bool waiting = devices_.NextEvent(event);
  for (const HeldPress& press : presses) {
    for (; waiting && TickDiff(press.tick, event.tick) >= 0; waiting = devices_.NextEvent(event))
      take(event);
    watch_.LapCapture(press.tick);
    TakenPress(press.seq);
  }
  if (waiting) take(event);
  emit LapsReleased();
}

void KeptRuns::ListRuns() {
  if (store_)
    store_->List();
  else
    emit RunsListed({});
}

bool KeptRuns::OpenRun(int64_t id) {
  if (!store_) return false;
  if (watch_.State() == RunState::Running) {
    services_.messages->Show("Stop the watch before opening another run.");
    return false;
  }
  openingRun_ = id;
  store_->Load(id);
  return true;
}

void KeptRuns::ShowOpenedRun(std::optional<StoredRun> run) {
  const int64_t wanted = openingRun_;
  openingRun_ = 0;
  if (!run) {
    if (wanted) services_.messages->Show("The run cannot be read from the run database.");
    return;
  }
  if (run->header.id != wanted) return;
  if (watch_.State() == RunState::Running) {
    services_.messages->Show("Stop the watch before opening another run.");
    return;
  }
  keeper_.EndRun();
  keeper_.PutBack(std::move(*run), false, watch_, preferences_.Shared());
  files_.KeepIfItHoldsMore();
  emit RunPutBack();
}

bool KeptRuns::DeleteRun(int64_t id) {
  if (!store_) return false;
  if (keeper_.Keeps(id)) {
    services_.messages->Show("This run is the one in the window: it cannot be deleted.");
    return false;
  }
  store_->Delete(id);
  store_->List();
  return true;
}

// Laps still held for the database's answer go to the run in the window and end with it; a
// run the database kept unfinished stays offered at the next start.
void KeptRuns::ReleaseForQuit() {
  answered_ = true;
  ReleaseLaps();
  Persist();
}

std::vector<std::string> KeptRuns::StillWriting() const {
  if (!store_) return {};
  const RunStore::Backlog backlog = store_->Pending();
  if (backlog.changes == 0) return {};
  return {"The run database: " + std::to_string(backlog.changes) +
          (backlog.changes == 1 ? " change" : " changes") +
          (backlog.failing ? " (the disk takes no writes now)." : ".")};
}

LapWhereabouts KeptRuns::Whereabouts() const {
  LapWhereabouts where;
  if (store_) {
    // The last row the database holds is the lap then running (stopped: the stop mark), never a
    // finished lap.
    const int held = keeper_.CurrentId() ? store_->RowsHeld(keeper_.CurrentId()) : 0;
    where.databaseRows = std::max(0, held - 1);
  }
  if (journal_) where.journalUnwritten = journal_->Unwritten();
  return where;
}

void KeptRuns::Abandon() {
  if (store_) store_->Abandon();
}

void KeptRuns::Close(bool abandoned) {
  store_.reset();
  if (journal_) journal_->Stop(abandoned ? 0 : static_cast<int>(RunStore::kRetry.count()));
}

}  // namespace corvalen
