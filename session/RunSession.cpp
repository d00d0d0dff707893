#include "session/RunSession.h"

#include <QDateTime>
#include <QTimer>
#include <algorithm>
#include <filesystem>

#include "session/LapWhereabouts.h"
#include "text/LocalTime.h"
#include "session/MinimumLapSetting.h"
#include "session/PassingsReplay.h"
#include "core/AtomicFile.h"
#include "text/LocalText.h"
#include "core/PathText.h"
#include "core/TickCount.h"
#include "core/LapStats.h"
#include "core/SpokenLap.h"
#include "core/PortsConfig.h"
#include "core/ClipboardCopy.h"
#include "core/CsvExport.h"
#include "core/LapFile.h"
#include "core/LineEditing.h"
#include "core/RecordEditing.h"
#include "core/ConfigFile.h"

namespace corvalen {

RunSession::RunSession(const AppServices& services, QObject* parent)
    : QObject(parent), services_(services) {
  saver_ = std::make_unique<LapFileSaver>(services.lapFileWriter
                                              ? services.lapFileWriter
                                              : WriterMakingFolder(services.documentsFolder),
                                          &MonotonicMs);
  displayTimer_.setInterval(kDisplayTickMs);
  connect(&displayTimer_, &QTimer::timeout, this, &RunSession::DisplayTick);
  // First of all who follow the run: every change is handed to the database before it is shown,
  // and to the lap data file after it.
  connect(this, &RunSession::Changed, this, [this] {
    keeper_.Persist(sw_, settings_);
    QueueAutoSave();
  });
  editSaveTimer_.setSingleShot(true);
  editSaveTimer_.setInterval(kEditSaveDelayMs);
  connect(&editSaveTimer_, &QTimer::timeout, this, &RunSession::SaveEdits);
}

// The device chain stops first, so that no passing comes after the journal's last write; the
// store finishes (or gives up on) the database before the journal ends.
RunSession::~RunSession() {
  if (!writesAbandoned_) HandOverSettledSaves(true);
  displayTimer_.stop();
  devices_.Stop();
  store_.reset();
  if (journal_) journal_->Stop(writesAbandoned_ ? 0 : static_cast<int>(RunStore::kRetry.count()));
}

void RunSession::StartUp() {
  settings_.ProgramFolder = services_.programFolder;
  settings_.Installed = services_.installed;
  settings_.DocumentsFolder = services_.documentsFolder;
  sw_.Reset(Tick());
  settings_.AutoSave = 0;
  settings_.SaveFileName = "laptime.txt";

  ReadSettingsFile(settings_, *services_.messages);
  settings_.MinimumLapMs = LoadMinimumLapMs(settings_.ProgramFolder);
  view_ = ViewSettings::Load(settings_.ProgramFolder);
  ReadWordLists(settings_, words_);
  emit WordsChanged();
  devices_.ReadPorts(true);
  devices_.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  if (services_.keepRuns) {
    // Every passing is in the journal from the first one on; the laps wait for the database's
    // answer, which may bring back a run they belong to.
    journal_ = PassingsJournal::Start(settings_.ProgramFolder + "corvalen.passings",
                                      PassingsJournal::NewInstance());
    holdingLaps_ = true;
  }
  DeviceEventHooks hooks;
  if (journal_)
    hooks.stamped = [journal = journal_](const DeviceEvent& event) { journal->Record(event); };
  hooks.queued = [this] { WakeForDeviceEvents(); };
  devices_.SetHooks(std::move(hooks));
  devicesRun_ = devices_.Start();
  OpenStore();
  startedUp_ = true;
  emit SettingsApplied();
  emit Changed();
}

// The device thread started with the session; its failure is said once the window shows.
bool RunSession::StartTicking() {
  displayTimer_.start();
  return devicesRun_;
}

void RunSession::DisplayTick() {
  ++tickDepth_;
  sw_.DisplayTick();
  // The device thread wakes the session for each event; this takes any that came meanwhile.
  TakeDeviceEvents();
  ReportIgnoredBytes();
  ReportDroppedEvents();
  SoundIfDeviceLost();
  HandOverSettledSaves();
  ReportFinishedSaves();
  emit Changed();
  --tickDepth_;
}

// The one place device events are taken: not while the start decides which run they go to.
// Each event taken is marked in the journal as soon as it has been acted on, so that the
// database's next change says it holds it.
bool RunSession::TakeDeviceEvents(std::optional<uint32_t> pressTick) {
  if (holdingLaps_) return false;
  bool took = false;
  std::optional<DeviceEvent> acted;
  sw_.TakeDeviceEvents(
      [this, &took, &acted](DeviceEvent& event) {
        if (acted && journal_) journal_->Taken(*acted);
        const bool next = devices_.NextEvent(event);
        if (next) acted = event;
        else acted.reset();
        took = took || next;
        return next;
      },
      pressTick);
  ReportRefusedLaps();
  return took;
}

// The flag is cleared before the events are taken: an event queued while they are is either
// taken now or wakes the session again.
void RunSession::WakeForDeviceEvents() {
  if (wakePending_.exchange(true)) return;
  QMetaObject::invokeMethod(
      this,
      [this] {
        wakePending_ = false;
        if (TakeDeviceEvents()) emit Changed();
      },
      Qt::QueuedConnection);
}

void RunSession::TakeDeviceEvent(const DeviceEvent& event) {
  sw_.ActOnDeviceEvent(event);
  if (journal_) journal_->Taken(event);
}

void RunSession::TakeLap(uint32_t tick) { CaptureNow(tick, false); }

// The Start command is a lap now.
void RunSession::Start() { CaptureNow(Tick(), true); }

// A press is journalled first; it goes after the device events stamped before it.
void RunSession::CaptureNow(uint32_t tick, bool command) {
  const uint64_t seq = journal_ ? journal_->RecordPress(tick, WallMsAt(tick)) : 0;
  if (holdingLaps_) {
    heldPresses_.push_back({tick, seq, command});
    return;
  }
  TakeDeviceEvents(tick);
  if (seq) journal_->TakenPress(seq);
  emit Changed();
}

int64_t RunSession::WallMsAt(uint32_t tick) {
  return services_.clock->Now().toMSecsSinceEpoch() - TickDiff(Tick(), tick);
}

// The presses and the device events held meanwhile, merged by their stamps.
void RunSession::ReleaseLaps() {
  if (!holdingLaps_) return;
  holdingLaps_ = false;
  const std::vector<HeldPress> presses = std::move(heldPresses_);
  heldPresses_.clear();
  DeviceEvent event;
  bool waiting = devices_.NextEvent(event);
  for (const HeldPress& press : presses) {
    for (; waiting && TickDiff(press.tick, event.tick) >= 0; waiting = devices_.NextEvent(event))
      TakeDeviceEvent(event);
    sw_.LapCapture(press.tick);
    if (press.seq) journal_->TakenPress(press.seq);
  }
  if (waiting) TakeDeviceEvent(event);
  TakeDeviceEvents();
  emit Changed();
}

void RunSession::Stop() {
  sw_.Stop();
  emit Changed();
}

void RunSession::Clear() {
  sw_.Clear();
  emit Changed();
}

void RunSession::StoreDriver(const std::string& driver) {
  corvalen::StoreDriver(sw_, driver);
  Edited();
  emit Changed();
}

void RunSession::StoreComment(const std::string& comment) {
  corvalen::StoreComment(sw_, comment);
  Edited();
  emit Changed();
}

void RunSession::DeleteLines() {
  corvalen::DeleteLines(sw_);
  Edited();
  emit Changed();
}

void RunSession::InsertLine() {
  corvalen::InsertLine(sw_);
  Edited();
  emit Changed();
}

void RunSession::SaveEdits() {
  editSaveTimer_.stop();
  if (settings_.AutoSave == 0 || sw_.State() == RunState::Ready) return;
  SaveLapFile(settings_.SaveFileName);
  QueueAutoSave();
}

// Typing a name stores it at every key: the file is written once the typing pauses.
void RunSession::Edited() {
  if (!sw_.Table().RowsChanged() || settings_.AutoSave == 0) return;
  editSaveTimer_.start();
}

void RunSession::SelectAll() {
  corvalen::SelectAll(sw_);
  emit Changed();
}

void RunSession::DeselectAll() {
  sw_.Selection().DeselectAll();
  emit Changed();
}

void RunSession::MoveToLast() {
  corvalen::MoveToLast(sw_);
  emit Changed();
}

void RunSession::ShowFocusedRow() {
  corvalen::ShowFocusedRow(sw_);
  emit Changed();
}

void RunSession::FocusRow(int row) {
  if (row < 0 || row >= sw_.Table().Count()) return;
  sw_.Selection().FocusOnly(row);
  corvalen::ShowFocusedRow(sw_);
  emit Changed();
}

void RunSession::Save(const std::string& path) {
  HandOverLapFile(path, true);
  emit Changed();
}

bool RunSession::ExportCsv(const std::string& path) {
  const std::string csv =
      FormatCsv(sw_.Table(), [](const std::string& text) { return Bytes(Local(text)); });
  // Like a lap data file, an export into the documents folder makes it when it is missing.
  if (!settings_.DocumentsFolder.empty() && path.starts_with(settings_.DocumentsFolder)) {
    std::error_code ignored;  // a folder that cannot be made fails the write, which says so
    std::filesystem::create_directories(settings_.DocumentsFolder, ignored);
  }
  if (WriteFileAtomically(path, csv)) return true;
  services_.messages->Show("Can not write '" + path + "'.");
  return false;
}

const std::vector<DriverFigures>& RunSession::DriverFiguresNow() const {
  return figures_.Figures(sw_.Table());
}

std::optional<std::string> RunSession::CopyText() const { return corvalen::CopyText(sw_.Table()); }

void RunSession::ApplySettings(const Settings& chosen, bool saveFileNameChosen,
                               const std::map<std::string, std::string>& portDevices) {
  const Settings before = settings_;
  const std::string deviceBefore = devices_.DeviceFor(before.PortDesignator);
  Settings next = chosen;
  next.ProgramFolder = before.ProgramFolder;
  next.Installed = before.Installed;
  next.DocumentsFolder = before.DocumentsFolder;
  if (!saveFileNameChosen) {
    next.SaveFileName = before.SaveFileName;
  }
  settings_ = next;

  WriteSettingsFile(settings_, *services_.messages);
  if (settings_.MinimumLapMs != before.MinimumLapMs)
    SaveMinimumLapMs(settings_.ProgramFolder, settings_.MinimumLapMs);
  for (const auto& [port, device] : portDevices)
    if (!PortsConfig::Map(settings_.ProgramFolder, port, device))
      services_.messages->Show("Can not write '" + settings_.ProgramFolder + "ports.cfg'.");
  devices_.ReadPorts(false);
  if (settings_.DriversFile != before.DriversFile ||
      settings_.CommentsFile != before.CommentsFile) {
    ReadWordLists(settings_, words_);
    emit WordsChanged();
  }
  if (settings_.PortDesignator != before.PortDesignator ||
      devices_.DeviceFor(settings_.PortDesignator) != deviceBefore) {
    // What the old port had stamped stays queued: each is a lap of its own.
    devices_.CloseInput();
    devices_.SelectInput(DeviceInputs::SwitchSeeding::Zero);
  }
  emit SettingsApplied();
  emit Changed();
}

// The choices are written when they change, once they have been read at the start.
void RunSession::ShowDriverSummary(bool shown, const QRect& place) {
  ViewSettings next = view_;
  next.driverSummary = shown;
  if (place.isValid()) next.summaryPlace = place;
  if (next == view_) return;
  view_ = next;
  if (startedUp_) view_.Save(settings_.ProgramFolder);
}

void RunSession::SpeakLapTimes(bool on) {
  speaking_ = on;
  if (view_.speakLapTimes == on) return;
  view_.speakLapTimes = on;
  if (startedUp_) view_.Save(settings_.ProgramFolder);
}

uint32_t RunSession::TickCount() { return Tick(); }

std::string RunSession::LongTimeNow() { return LongTimeText(services_.clock->Now().time()); }

int64_t RunSession::WallMsNow() { return services_.clock->Now().toMSecsSinceEpoch(); }

std::string RunSession::LongTimeAt(int64_t wallMs) {
  return LongTimeText(QDateTime::fromMSecsSinceEpoch(wallMs).time());
}

std::string RunSession::FileStampNow() { return FileStamp(services_.clock->Now()); }

void RunSession::PlaySound(const std::string& file) {
  if (services_.sound) services_.sound->Play(file);
}

void RunSession::ShowMessage(const std::string& text) { services_.messages->Show(text); }

void RunSession::ShowNotice(const std::string& text) { SetNotice(text); }

// The lap is in no table and no file: the journal keeps when it happened.
void RunSession::LapRefused(uint32_t tick, int64_t wallMs) {
  if (journal_) journal_->KeepRefused(tick, wallMs);
}

bool RunSession::AskReset() {
  emit Changed();
  return ui_ && ui_->AskReset();
}

// Called only while the question is open; a second answer in the same tick overrides the first.
void RunSession::AnswerReset(bool yes) {
  if (ui_) ui_->AnswerReset(yes);
}

void RunSession::FocusLapButton() {
  if (ui_) ui_->FocusLapButton();
}

// Made by the saver's thread, so the window never waits on the disk for it.
LapFileSaver::Writer RunSession::WriterMakingFolder(std::string folder) {
  return [folder = std::move(folder)](const std::string& path, const std::string& contents,
                                      std::atomic<std::size_t>& written) {
    if (!folder.empty() && path.starts_with(folder)) {
      std::error_code ignored;  // a folder that cannot be made fails the save, which says so
      std::filesystem::create_directories(folder, ignored);
    }
    return LapFileSaver::WriteReplacing(path, contents, written);
  };
}

std::string RunSession::DialogFolder() const { return LapFolder(settings_); }

// Asked in the middle of a capture, before the change is handed to the database: the save follows
// it (QueueAutoSave), one for every lap a burst of events made.
void RunSession::SaveLapFile(const std::string& path) { autoSaveWanted_ = path; }

// The contents are those of the change just handed to the database; the saver is handed them once
// the database has taken that change, so that a program killed in between leaves a lap data file
// the resumed run agrees with, never one a lap ahead of it.
void RunSession::QueueAutoSave() {
  if (!autoSaveWanted_) return;
  const std::string path = std::move(*autoSaveWanted_);
  autoSaveWanted_.reset();
  std::string contents = FormatLapFile(sw_.Table());
  if (contents.empty()) return;
  const uint64_t change = store_ ? store_->LastChange() : 0;
  linesHanded_[path] = static_cast<std::size_t>(sw_.Table().Count() - 1);
  const auto samePath = [&](const WaitingSave& w) { return w.path == path; };
  if (std::count_if(waitingSaves_.begin(), waitingSaves_.end(), samePath) >= 2) {
    WaitingSave& newest = *std::find_if(waitingSaves_.rbegin(), waitingSaves_.rend(), samePath);
    newest.change = change;
    newest.contents = std::move(contents);
  } else {
    waitingSaves_.push_back({path, change, std::move(contents), MonotonicMs()});
  }
  HandOverSettledSaves();
}

void RunSession::HandOverSettledSaves(bool all) {
  if (waitingSaves_.empty()) return;
  // A database that cannot take changes now holds them to try again; the file does not wait.
  const bool failing = !store_ || store_->Pending().failing;
  const int64_t now = MonotonicMs();
  std::size_t handed = 0;
  while (handed < waitingSaves_.size()) {
    WaitingSave& save = waitingSaves_[handed];
    if (!all && !failing && save.change > settledChanges_ &&
        now - save.sinceMs < kSaveWaitsForDatabaseMs)
      break;  // the saves of a path go in order: none overtakes an older one
    ++handed;
    HandOver(save.path, std::move(save.contents), false);
  }
  waitingSaves_.erase(waitingSaves_.begin(),
                      waitingSaves_.begin() + static_cast<std::ptrdiff_t>(handed));
}

// The file is formatted here (a few milliseconds for a full table) and handed over; the saver
// writes it. A save that cannot begin because the one before is stuck is said at once.
void RunSession::HandOverLapFile(const std::string& path, bool command) {
  std::string contents = FormatLapFile(sw_.Table());
  if (contents.empty()) return;
  linesHanded_[path] = static_cast<std::size_t>(sw_.Table().Count() - 1);
  // An older automatic save of the same file waiting for the database would undo this one.
  std::erase_if(waitingSaves_, [&](const WaitingSave& w) { return w.path == path; });
  HandOver(path, std::move(contents), command);
}

void RunSession::HandOver(const std::string& path, std::string contents, bool command) {
  if (command) commandSaves_.insert(path);
  if (saver_->Save(path, std::move(contents)) != LapFileSaver::Request::Conflict) return;
  if (command)
    services_.messages->Show("File Access Conflict.");
  else
    SetNotice("File Access Conflict. (" + path + ")");
}

void RunSession::SaveSettings() { WriteSettingsFile(settings_, *services_.messages); }

void RunSession::LapRecorded(int row) {
  if (!speaking_ || !services_.speaker) return;
  const int32_t ms = LapMs(sw_.Table(), row);
  if (ms <= 0) return;  // the start and a restart have no lap time to say
  services_.speaker->Say(Local(SpokenLapTime(ms, Bytes(Local(sw_.Table().Row(row).driver)))));
}

// A failed save a command asked for is said in a box; an automatic one in the notice line, where
// the next failure replaces it instead of stacking up.
void RunSession::ReportFinishedSaves() {
  for (const std::string& kept : TakeKeptLeftovers())
    SetNotice("Unfinished save kept as " + NamePart(kept) + ": it holds laps its file lacks (in " +
              FolderPart(kept) + ").");
  for (const auto& outcome : saver_->TakeFinished()) {
    if (outcome.check) {
      if (!outcome.keptAs.empty())
        SetNotice("Lap data file set aside as " + NamePart(outcome.keptAs) +
                  ": it held rows the run database lacks (in " + FolderPart(outcome.keptAs) +
                  ").");
      continue;
    }
    const bool command = commandSaves_.erase(outcome.path) > 0;
    if (outcome.written) linesWritten_[outcome.path] = outcome.lines;
    if (outcome.written) continue;
    const std::string message = SaveFailedMessage(FileStampNow());
    const std::string cause = SaveFailureCause(outcome.error);
    if (command)
      services_.messages->Show(message);
    else
      SetNotice(message + " (" + outcome.path + ")" + (cause.empty() ? "" : ": " + cause + "."));
  }
}

void RunSession::ReportDroppedEvents() {
  const uint64_t dropped = devices_.DroppedEvents();
  if (dropped == reportedDrops_) return;
  reportedDrops_ = dropped;
  SetNotice(std::to_string(dropped) +
            " device events were lost: they came faster than they could be taken.");
}

// Noise on the line (a wrong speed, a talkative device) is no lap and pushes none out; it is
// only counted, and said.
void RunSession::ReportIgnoredBytes() {
  const uint64_t ignored = devices_.IgnoredBytes();
  if (ignored == reportedIgnored_) return;
  reportedIgnored_ = ignored;
  SetNotice(std::to_string(ignored) +
            " device bytes ignored: neither a lap nor a clear.");
}

// Each device lap the minimum lap time turned away is said, with how many so far: a racer who
// sees laps missing learns why, and one who set the minimum too long sees it.
void RunSession::ReportRefusedLaps() {
  const Stopwatch::RefusedLaps& refused = sw_.Refused();
  if (refused.count == reportedRefusals_) return;
  reportedRefusals_ = refused.count;
  const auto seconds = [](int32_t ms) {
    return Bytes(QString::number(static_cast<double>(ms) / 1000.0, 'f', 3));
  };
  SetNotice("A device lap " + seconds(refused.lastGapMs) +
            " s after the lap before it was not taken: it is under the minimum lap time of " +
            seconds(settings_.MinimumLapMs) + " s (" + std::to_string(refused.count) +
            (refused.count == 1 ? " lap" : " laps") + " not taken in all).");
}

// A device that goes away is said once with a sound, and in the status line for as long as it
// stays away.
void RunSession::SoundIfDeviceLost() {
  const DeviceState state = devices_.Status().state;
  if (state == DeviceState::Lost && deviceState_ != DeviceState::Lost) PlaySound("");
  deviceState_ = state;
}

void RunSession::SetNotice(std::string text) {
  notice_ = std::move(text);
  emit NoticeChanged();
}

void RunSession::DismissNotice() { SetNotice({}); }

void RunSession::OpenStore() {
  if (!services_.keepRuns) return;
  store_ = std::make_unique<RunStore>(settings_.ProgramFolder + "corvalen.db",
                                      [stamp = FileStampNow()] { return stamp; }, journal_);
  // Loading the database driver and opening the file would share the processors with the
  // window's start; they wait for the first turn of the event loop (the window is up by then),
  // unless a change comes first.
  QTimer::singleShot(0, store_.get(), &RunStore::Open);
  keeper_.Attach(store_.get());
  // Every change says how far this start's passings are taken; only once the passings earlier
  // starts left have been replayed does it say that those are held too.
  keeper_.SetMark([this]() -> std::optional<JournalMark> {
    if (!journal_) return std::nullopt;
    JournalMark mark = journal_->TakenThrough();
    mark.earlierHeld = marking_;
    return mark;
  });
  connect(store_.get(), &RunStore::Opened, this, &RunSession::StoreOpened);
  // The database cannot be opened now: the laps go to a new run meanwhile.
  connect(store_.get(), &RunStore::Waiting, this, [this] {
    storeAnswered_ = true;
    ReleaseLaps();
  });
  QTimer::singleShot(kResumeHoldMs, this, [this] {
    if (!storeAnswered_) ReleaseLaps();
  });
  connect(store_.get(), &RunStore::Loaded, this, &RunSession::ShowOpenedRun);
  connect(store_.get(), &RunStore::Listed, this, &RunSession::RunsListed);
  connect(store_.get(), &RunStore::Notice, this, [this](const std::string& text) {
    storeNotice_ = text;
    SetNotice(text);
  });
  connect(store_.get(), &RunStore::Settled, this, [this](uint64_t through) {
    settledChanges_ = std::max(settledChanges_, through);
    HandOverSettledSaves();
  });
  connect(store_.get(), &RunStore::CaughtUp, this, [this] {
    if (notice_ == storeNotice_) DismissNotice();
  });
}

// The passings the database lacks go into the run they belong to before anything else; then
// that run is offered, and the laps held meanwhile go to the run chosen.
void RunSession::StoreOpened(std::optional<StoredRun> run, std::vector<Passing> replay) {
  storeAnswered_ = true;
  if (!replay.empty()) {
    const int before = run ? CountLaps(run->rows) : 0;
    JournalMark mark = journal_->TakenThrough();
    mark.earlierHeld = true;
    run = ReplayPassings(std::move(run), replay, settings_, store_.get(), mark);
    const int after = run ? CountLaps(run->rows) : 0;
    if (after > before)
      SetNotice(std::to_string(after - before) +
                (after - before == 1 ? " lap" : " laps") +
                " the program had not kept before it ended came back from the passings journal.");
  }
  marking_ = true;
  OfferResume(std::move(run));
  ReleaseLaps();
}

// A run the program did not end (a crash, a power cut, a kill) is offered back, unless a run
// has begun in the meantime: that one is not replaced, the other is kept ended.
void RunSession::OfferResume(std::optional<StoredRun> run) {
  if (!run) return;
  const RunHeader& h = run->header;
  const std::string started =
      StartedText(QDateTime::fromMSecsSinceEpoch(h.startedMs), services_.clock->Now().date());
  const int laps = CountLaps(run->rows);
  const auto keepEnded = [&] {
    store_->End(h.id, h.updatedMs);
    SetNotice("The run started at " + started +
              " was not resumed: it is kept, ended (File > Open Run... shows it).");
  };
  if (sw_.State() != RunState::Ready) return keepEnded();
  const std::string question = "Resume the run started at " + started + " (" +
                               std::to_string(laps) + (laps == 1 ? " lap" : " laps") + ")?";
  const bool yes = !ui_ || ui_->AskResume(question);
  if (!yes) {
    store_->End(h.id, h.updatedMs);
    return;
  }
  if (sw_.State() != RunState::Ready) return keepEnded();
  keeper_.PutBack(std::move(*run), true, sw_, settings_);
  KeepLapFileIfItHoldsMore();
  emit Changed();
}

void RunSession::KeepLapFileIfItHoldsMore() {
  if (settings_.SaveFileName.empty()) return;
  saver_->KeepIfItHoldsMore(settings_.SaveFileName, FormatLapFile(sw_.Table()), FileStampNow());
}

void RunSession::ListRuns() {
  if (store_)
    store_->List();
  else
    emit RunsListed({});
}

bool RunSession::OpenRun(int64_t id) {
  if (!store_) return false;
  if (sw_.State() == RunState::Running) {
    services_.messages->Show("Stop the watch before opening another run.");
    return false;
  }
  openingRun_ = id;
  store_->Load(id);
  return true;
}

void RunSession::ShowOpenedRun(std::optional<StoredRun> run) {
  const int64_t wanted = openingRun_;
  openingRun_ = 0;
  if (!run) {
    if (wanted) services_.messages->Show("The run cannot be read from the run database.");
    return;
  }
  if (run->header.id != wanted) return;
  if (sw_.State() == RunState::Running) {
    services_.messages->Show("Stop the watch before opening another run.");
    return;
  }
  keeper_.EndRun();
  keeper_.PutBack(std::move(*run), false, sw_, settings_);
  KeepLapFileIfItHoldsMore();
  emit Changed();
}

bool RunSession::DeleteRun(int64_t id) {
  if (!store_) return false;
  if (keeper_.Keeps(id)) {
    services_.messages->Show("This run is the one in the window: it cannot be deleted.");
    return false;
  }
  store_->Delete(id);
  store_->List();
  return true;
}

void RunSession::PrepareToQuit() {
  // Laps still held for the database's answer go to the run in the window and end with it; a
  // run the database kept unfinished stays offered at the next start.
  storeAnswered_ = true;
  ReleaseLaps();
  keeper_.Persist(sw_, settings_);
  if (editSaveTimer_.isActive()) SaveEdits();
  HandOverSettledSaves(true);
  keeper_.EndForQuit();
}

// A lap data file is still being written while the saver is busy and the rows handed to it are
// not all on disk; a failed save was said when it failed.
std::vector<std::string> RunSession::StillWriting() const {
  std::vector<std::string> lines;
  if (saver_->Current().busy || !waitingSaves_.empty())
    for (const auto& [path, handed] : linesHanded_) {
      const auto found = linesWritten_.find(path);
      if (found != linesWritten_.end() && found->second == handed) continue;
      lines.push_back("The lap data file '" + path + "': " + std::to_string(handed) + " rows.");
    }
  if (store_) {
    const RunStore::Backlog backlog = store_->Pending();
    if (backlog.changes > 0)
      lines.push_back("The run database: " + std::to_string(backlog.changes) +
                      (backlog.changes == 1 ? " change" : " changes") +
                      (backlog.failing ? " (the disk takes no writes now)." : "."));
  }
  return lines;
}

void RunSession::CallOffQuit() { keeper_.CallOffEnd(sw_, settings_); }

// The automatic save's file and the database each hold the rows from the first on up to some
// row; the journal every passing it has written. A save another command asked for is said by
// its rows.
std::string RunSession::MissingIfQuitNow() const {
  std::string missing;
  const std::string& autoPath = settings_.SaveFileName;
  const auto rowsOnDisk = [this](const std::string& path) {
    const auto found = linesWritten_.find(path);
    return found == linesWritten_.end() ? std::size_t{0} : found->second;
  };
  if (saver_->Current().busy || !waitingSaves_.empty())
    for (const auto& [path, handed] : linesHanded_) {
      const std::size_t written = rowsOnDisk(path);
      if (written >= handed || (settings_.AutoSave != 0 && path == autoPath)) continue;
      missing += "'" + path + "' would lack rows " + std::to_string(written) + " to " +
                 std::to_string(handed - 1) + ".\n";
    }
  LapWhereabouts where;
  const LapTable& table = sw_.Table();
  for (int i = 0; i + 1 < table.Count(); ++i) where.rows.push_back(table.Row(i).made);
  if (settings_.AutoSave != 0 && linesHanded_.contains(autoPath))
    where.fileRows = static_cast<int>(rowsOnDisk(autoPath));
  if (store_) {
    // The last row the database holds is the lap then running (stopped: the stop mark), never a
    // finished lap.
    const int held = keeper_.CurrentId() ? store_->RowsHeld(keeper_.CurrentId()) : 0;
    where.databaseRows = std::max(0, held - 1);
  }
  if (journal_) where.journalUnwritten = journal_->Unwritten();
  const std::string laps = MissingLapsText(where);
  missing += laps;
  const int changes = store_ ? store_->Pending().changes : 0;
  // Edits of rows the database has (a driver, a comment) are no lap of their own.
  if (laps.empty() && changes > 0)
    missing += "The run database would lack the last " + std::to_string(changes) +
               (changes == 1 ? " change" : " changes") + " of the run.";
  while (!missing.empty() && missing.back() == '\n') missing.pop_back();
  return missing;
}

// A quit that gives up on the disk lets the next start in first: the process may linger in a
// disk call for seconds before it can end.
void RunSession::AbandonWrites() {
  if (services_.letNextStartIn) services_.letNextStartIn();
  saver_->Abandon();
  if (store_) store_->Abandon();
  writesAbandoned_ = true;
}

}  // namespace corvalen
