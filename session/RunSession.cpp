#include "session/RunSession.h"

#include <QDateTime>
#include "core/ClipboardCopy.h"
#include "core/LineEditing.h"
#include "core/RecordEditing.h"
#include "core/TickCount.h"
#include "text/LocalTime.h"

namespace corvalen {

RunSession::RunSession(const AppServices& services, QObject* parent)
    : QObject(parent), services_(services) {
  displayTimer_.setInterval(kDisplayTickMs);
  connect(&displayTimer_, &QTimer::timeout, this, &RunSession::DisplayTick);
  connect(&notices_, &RunNotices::Changed, this, &RunSession::NoticeChanged);
  connect(&stints_, &StintWatch::Warn, &notices_, &RunNotices::Set);
  connect(&kept_, &KeptRuns::RunsListed, this, &RunSession::RunsListed);
  connect(&kept_, &KeptRuns::RunPutBack, this, [this] {
    published_.AllRowsReplaced();
    Publish();
  });
  connect(&kept_, &KeptRuns::LapsReleased, this, [this] {
    TakeDeviceEvents();
    Publish();
  });
}

// The device chain stops first, so that no passing comes after the journal's last write; the
// store finishes (or gives up on) the database before the journal ends.
RunSession::~RunSession() {
  if (!writesAbandoned_) files_.HandOverSettledSaves(true);
  displayTimer_.stop();
  devices_.Stop();
  kept_.Close(writesAbandoned_);
}

void RunSession::StartUp() {
  sw_.Reset(Tick());
  prefs_.Load(services_);
  emit WordsChanged();
  devices_.ReadPorts(true);
  devices_.SelectInput(DeviceInputs::SwitchSeeding::FromLines);
  kept_.StartJournal();
  DeviceEventHooks hooks;
  hooks.stamped = kept_.JournalHook();
  hooks.queued = [this] { WakeForDeviceEvents(); };
  devices_.SetHooks(std::move(hooks));
  devicesRun_ = devices_.Start();
  kept_.OpenDatabase();
  stints_.LoadRules();
  startedUp_ = true;
  emit SettingsApplied();
  Publish();
}

// The device thread started with the session; its failure is said once the window shows.
bool RunSession::StartTicking() {
  displayTimer_.start();
  return devicesRun_;
}

void RunSession::DisplayTick() {
  ++tickDepth_;
  sw_.DisplayTick();
  stints_.Tick();
  // The device thread wakes the session for each event; this takes any that came meanwhile.
  TakeDeviceEvents();
  notices_.ReportIgnoredBytes(devices_.IgnoredBytes());
  notices_.ReportDroppedEvents(devices_.DroppedEvents());
  if (notices_.DeviceJustLost(devices_.Status().state)) PlaySound("");
  files_.HandOverSettledSaves();
  files_.ReportFinishedSaves();
  Publish();
  --tickDepth_;
}

void RunSession::Publish() {
  kept_.Persist();
  files_.QueueAutoSave();
  emit Changed();
  const RunChangeTracker::Changes changes = published_.Take(sw_.Table(), sw_.State());
  if (changes.appendedFrom >= 0) emit RowsAppended(changes.appendedFrom);
  if (changes.changedFrom >= 0) emit RowsChanged(changes.changedFrom);
  if (changes.selection) emit SelectionChanged();
  if (changes.state) emit RunStateChanged();
}

// The one place device events are taken: not while the start decides which run they go to.
// Each event taken is marked in the journal as soon as it has been acted on, so that the
// database's next change says it holds it.
bool RunSession::TakeDeviceEvents(std::optional<uint32_t> pressTick) {
  if (kept_.HoldingLaps()) return false;
  bool took = false;
  std::optional<DeviceEvent> acted;
  sw_.TakeDeviceEvents(
      [this, &took, &acted](DeviceEvent& event) {
        if (acted) kept_.Taken(*acted);
        const bool next = devices_.NextEvent(event);
        if (next) acted = event;
        else acted.reset();
        took = took || next;
        return next;
      },
      pressTick);
  notices_.ReportRefusedLaps(sw_.Refused(), prefs_.Current().MinimumLapMs);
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
        if (TakeDeviceEvents()) Publish();
      },
      Qt::QueuedConnection);
}

void RunSession::TakeLap(uint32_t tick) { CaptureNow(tick); }

// The Start command is a lap now.
void RunSession::Start() { CaptureNow(Tick()); }

void RunSession::CaptureNow(uint32_t tick) {
  const uint64_t seq = kept_.RecordPress(tick, WallMsAt(tick));
  if (kept_.HoldPress(tick, seq)) return;
  TakeDeviceEvents(tick);
  kept_.TakenPress(seq);
  Publish();
}

int64_t RunSession::WallMsAt(uint32_t tick) {
  return services_.clock->WallMs() - TickDiff(Tick(), tick);
}

void RunSession::Stop() {
  sw_.Stop();
  Publish();
}

void RunSession::Clear() {
  sw_.Clear();
  Publish();
}

void RunSession::StoreDriver(const std::string& driver) {
  corvalen::StoreDriver(sw_, driver);
  Edited();
}

void RunSession::StoreComment(const std::string& comment) {
  corvalen::StoreComment(sw_, comment);
  Edited();
}

void RunSession::DeleteLines() {
  corvalen::DeleteLines(sw_);
  Edited();
}

void RunSession::InsertLine() {
  corvalen::InsertLine(sw_);
  Edited();
}

void RunSession::Edited() {
  files_.Edited();
  Publish();
}

void RunSession::SelectAll() {
  corvalen::SelectAll(sw_);
  Publish();
}

void RunSession::DeselectAll() {
  sw_.Selection().DeselectAll();
  Publish();
}

void RunSession::MoveToLast() {
  corvalen::MoveToLast(sw_);
  Publish();
}

void RunSession::SetSelected(int row, bool on) {
  selection_.SetSelected(row, on);
  Publish();
}

void RunSession::ToggleRow(int row) {
  selection_.ToggleRow(row);
  SelectionMoved();
}

void RunSession::SelectRange(int from, int to) {
  selection_.SelectRange(from, to);
  SelectionMoved();
}

void RunSession::FocusRow(int row) {
  // A view outside the list (the lap chart) may still show a row a delete took away.
  if (row < 0 || row >= sw_.Table().Count()) return;
  selection_.FocusRow(row);
  SelectionMoved();
}

void RunSession::SelectionMoved() {
  corvalen::ShowFocusedRow(sw_);
  Publish();
}

void RunSession::Save(const std::string& path) {
  files_.SaveNow(path);
  Publish();
}

std::optional<std::string> RunSession::CopyText() const { return corvalen::CopyText(sw_.Table()); }

void RunSession::ApplySettings(const Settings& chosen, bool saveFileNameChosen,
                               const std::map<std::string, std::string>& portDevices) {
  const std::string before = prefs_.Current().PortDesignator;
  const std::string deviceBefore = devices_.DeviceFor(before);
  const Preferences::Applied applied = prefs_.Apply(chosen, saveFileNameChosen, portDevices);
  devices_.ReadPorts(false);
  if (applied.wordsReloaded) emit WordsChanged();
  const std::string& port = prefs_.Current().PortDesignator;
  if (port != before || devices_.DeviceFor(port) != deviceBefore) {
    // What the old port had stamped stays queued: each is a lap of its own.
    devices_.CloseInput();
    devices_.SelectInput(DeviceInputs::SwitchSeeding::Zero);
  }
  emit SettingsApplied();
  Publish();
}

void RunSession::SpeakLapTimes(bool on) {
  announcer_.TurnOn(on);
  prefs_.SpeakLapTimes(on);
}

std::string RunSession::LongTimeAt(int64_t wallMs) {
  return LongTimeText(QDateTime::fromMSecsSinceEpoch(wallMs).time());
}

std::string RunSession::FileStampNow() {
  return FileStamp(QDateTime::fromMSecsSinceEpoch(services_.clock->WallMs()));
}

void RunSession::PlaySound(const std::string& file) {
  if (services_.sound) services_.sound->Play(file);
}

bool RunSession::AskReset() {
  Publish();
  return ui_ && ui_->AskReset();
}

// Called only while the question is open; a second answer in the same tick overrides the first.
void RunSession::AnswerReset(bool yes) {
  if (ui_) ui_->AnswerReset(yes);
}

void RunSession::FocusLapButton() {
  if (ui_) ui_->FocusLapButton();
}

void RunSession::PrepareToQuit() {
  kept_.ReleaseForQuit();
  files_.FlushEdits();
  files_.HandOverSettledSaves(true);
  kept_.EndForQuit();
}

std::vector<std::string> RunSession::StillWriting() const {
  std::vector<std::string> lines = files_.StillWriting();
  for (std::string& line : kept_.StillWriting()) lines.push_back(std::move(line));
  return lines;
}

std::string RunSession::MissingIfQuitNow() const {
  return files_.MissingIfQuitNow(kept_.Whereabouts(), kept_.PendingChanges());
}

// A quit that gives up on the disk lets the next start in first: the process may linger in a
// disk call for seconds before it can end.
void RunSession::AbandonWrites() {
  if (services_.letNextStartIn) services_.letNextStartIn();
  files_.Abandon();
  kept_.Abandon();
  writesAbandoned_ = true;
}

}  // namespace corvalen
