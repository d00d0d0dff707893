#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/DriverFiguresBook.h"
#include "core/LapStats.h"
#include "core/RowSelection.h"
#include "core/RunChangeTracker.h"
#include "core/Settings.h"
#include "core/Stopwatch.h"
#include "core/TableSelection.h"
#include "core/WordLists.h"
#include "devices/DeviceInputs.h"
#include "session/AppServices.h"
#include "session/KeptRuns.h"
#include "session/LapAnnouncer.h"
#include "session/LapFileKeeping.h"
#include "session/Preferences.h"
#include "session/RunNotices.h"
#include "session/StintWatch.h"
#include "session/ViewSettings.h"

namespace corvalen {

// The run and its commands. Only the session changes the run; the window, the tests and anything
// else that shows it drive it through the commands below and follow its signals, reading what
// they show through the const accessors. Its parts each have one job: the preferences, the lap
// data files, the runs kept in the database, the notice line and the lap announcer. It has no
// widgets: what needs one (the reset question, the LAP button's focus) it asks of its Ui.
class RunSession : public QObject, public RowSelection, private StopwatchHost {
  Q_OBJECT

 public:
  // What the run asks of whoever shows it.
  class Ui {
   public:
    virtual ~Ui() = default;
    // Asks "reset the stopwatch?" modally; true for Yes. Display ticks keep running meanwhile.
    virtual bool AskReset() = 0;
    // Ends an open reset question as if its button had been pressed.
    virtual void AnswerReset(bool yes) = 0;
    virtual void FocusLapButton() = 0;
    // Asks whether to resume a run the program did not end; true for Yes, the default. The
    // question answers Yes by itself after kResumeAnswerSeconds.
    virtual bool AskResume(const std::string& question) { return !question.empty(); }
  };

  // Every 100 ms: the read-outs, the alarm and the device events.
  static constexpr int kDisplayTickMs = 100;
  // An unattended pit wall keeps its run: the resume question says Yes by itself after this.
  static constexpr int kResumeAnswerSeconds = 15;
  static constexpr int kResumeHoldMs = KeptRuns::kResumeHoldMs;
  static constexpr int kSaveWaitsForDatabaseMs = LapFileKeeping::kSaveWaitsForDatabaseMs;
  static constexpr int kEditSaveDelayMs = LapFileKeeping::kEditSaveDelayMs;

  // `services.clock` and `services.messages` must be set.
  explicit RunSession(const AppServices& services, QObject* parent = nullptr);
  ~RunSession() override;

  void SetUi(Ui* ui) { ui_ = ui; }

  // The start-up steps in their order: timing variables, the settings and word
  // lists, the device input, the device thread. A step that fails throws; what came before stays.
  void StartUp();
  // The display tick; false when the device thread could not start (the display tick runs all
  // the same).
  bool StartTicking();
  bool Ticking() const { return displayTimer_.isActive(); }
  // Depth of display ticks in progress: a box opened from a tick runs inside it.
  bool InDisplayTick() const { return tickDepth_ > 0; }
  void DisplayTick();

  // Laps and run control. A lap takes the tick it is given: the press's own time stamp. Device
  // events stamped before it are taken first, so the laps stay in the order they happened.
  void TakeLap(uint32_t tick);
  void Start();
  void Stop();
  void Clear();  // asks first

  // Record and line editing of the rows the list selects.
  void StoreDriver(const std::string& driver);
  void StoreComment(const std::string& comment);
  void DeleteLines();
  void InsertLine();
  // The selection and the focused row: the "Data Edit" fields follow the focused row.
  void SelectAll();
  void DeselectAll();
  void MoveToLast();
  void SetSelected(int row, bool on) override;
  void ToggleRow(int row) override;
  void SelectRange(int from, int to) override;
  void FocusRow(int row) override;

  // Files. Save writes the lap data file off this thread and says in a box if that failed;
  // ExportCsv says why it failed.
  void Save(const std::string& path);
  bool ExportCsv(const std::string& path) { return files_.ExportCsv(path); }
  // The clipboard text of the selected rows; none when nothing is selected.
  std::optional<std::string> CopyText() const;

  // Takes the settings the properties dialog handed back: saves "lap.cfg", reads "ports.cfg"
  // again, reloads the word lists when their files changed and switches the device input when
  // the port or the device it leads to changed. The lap data file's name is taken only when the
  // dialog set it; `portDevices` are written into "ports.cfg" first.
  void ApplySettings(const Settings& chosen, bool saveFileNameChosen,
                     const std::map<std::string, std::string>& portDevices = {});

  // The view choices, kept in "corvalen.ini" once the start-up is done.
  void ShowDriverSummary(bool shown, const QRect& place) { prefs_.ShowDriverSummary(shown, place); }
  void SpeakLapTimes(bool on);

  const Settings& CurrentSettings() const { return prefs_.Current(); }
  // The folder the file dialogs start in.
  std::string DialogFolder() const { return files_.DialogFolder(); }
  const WordLists& Words() const { return prefs_.Words(); }
  const Stopwatch& Watch() const { return sw_; }
  // The drivers' figures of the table as it is, worked out once per change of the table: the
  // list's marks, the summary and the live page all show them, and a full table takes a while.
  const std::vector<DriverFigures>& DriverFiguresNow() const { return figures_.Figures(sw_.Table()); }
  const ViewSettings& View() const { return prefs_.View(); }
  LapFileSaver::Progress SaveProgress() const { return files_.Progress(); }
  // The device input's state for the status line, and the device a port name leads to.
  DeviceStatus DeviceStatusNow() const { return devices_.Status(); }
  std::string DeviceFor(const std::string& port) const { return devices_.DeviceFor(port); }
  // The device input itself, read only: its choice and counters, for tests.
  const DeviceInputs& Devices() const { return devices_; }
  uint32_t Tick() { return services_.clock->Tick(); }
  bool StartedUp() const { return startedUp_; }

  // The stints of the run and their rules; the rules are kept in "corvalen.ini".
  const StintWatch& Stints() const { return stints_; }
  // The current stint's running time now; 0 while the watch does not run.
  int64_t CurrentStintMs() { return stints_.CurrentRunningMs(); }
  void SetStintRules(const StintRules& rules) { stints_.SetRules(rules); }

  // What went wrong without a command asking: said in the window's notice line. Empty when there
  // is nothing to say; a newer notice replaces the one shown.
  const std::string& Notice() const { return notices_.Text(); }
  void DismissNotice() { notices_.Dismiss(); }
  // Laps (device events and presses) are held while the start decides which run they go to.
  bool HoldingLaps() const { return kept_.HoldingLaps(); }

  // The runs kept in the run database. The list and a run arrive later (RunsListed, Changed):
  // the window never waits for the disk. Opening is refused while the watch runs, deleting the
  // run in the window is refused; both say why.
  void ListRuns() { kept_.ListRuns(); }
  bool OpenRun(int64_t id) { return kept_.OpenRun(id); }
  bool DeleteRun(int64_t id) { return kept_.DeleteRun(id); }
  int64_t RunInWindow() const { return kept_.RunInWindow(); }

  // The end of the program: the run in the window is ended in the database, with the changes
  // still waiting; a lap taken while the quit waits for the disk is followed by the end again.
  void PrepareToQuit();
  // Back from the quit: the run goes on, unfinished in the database again.
  void CallOffQuit() { kept_.CallOffQuit(); }
  // What is still being written (the lap data files, the database), one line each; empty once
  // everything is on disk.
  std::vector<std::string> StillWriting() const;
  // What quitting now would leave out, for the racer who will not wait: per run of laps, where
  // they are and where they are not (lap data file, database, passings journal).
  std::string MissingIfQuitNow() const;
  // Quits without waiting: the next start is let in, and nothing more is written. The writers'
  // threads are left to the end of the process, which must then end without tearing down what
  // they may still be using.
  void AbandonWrites();
  bool WritesAbandoned() const { return writesAbandoned_; }

  // Waits for the lap data files and the run database to write what they were handed: for
  // tests, which read the disk afterwards. The window never waits.
  bool WaitForLapFiles(std::chrono::milliseconds limit) { return files_.WaitIdle(limit); }
  bool WaitForDatabase(std::chrono::milliseconds limit) { return kept_.WaitIdle(limit); }
  RunStore::Backlog DatabaseBacklog() const { return kept_.Backlog(); }

 signals:
  // The run or its texts may have changed (every display tick too): read the state and show it.
  void Changed();
  // Finer than Changed, each after it. A lap: rows were added; the rows from `firstRow` on are
  // new or newly finished.
  void RowsAppended(int firstRow);
  // The contents of the rows from `firstRow` on changed (an edit, an inserted or deleted line,
  // a clear, a run opened); rows beyond the table's end are gone.
  void RowsChanged(int firstRow);
  // The selection or the focused row changed; no row's contents did.
  void SelectionChanged();
  // Ready, Running or Stopped changed.
  void RunStateChanged();
  // The word lists were loaded again.
  void WordsChanged();
  // Settings that change how the run is shown (the list font) were applied.
  void SettingsApplied();
  void NoticeChanged();
  void RunsListed(std::vector<RunSummary> runs);

 private:
  // StopwatchHost
  RunClock& Clock() override { return *services_.clock; }
  std::string LongTimeNow() override { return LongTimeAt(services_.clock->WallMs()); }
  std::string LongTimeAt(int64_t wallMs) override;
  std::string FileStampNow() override;
  void PlaySound(const std::string& file) override;
  void ShowMessage(const std::string& text) override { services_.messages->Show(text); }
  void ShowNotice(const std::string& text) override { notices_.Set(text); }
  bool AskReset() override;
  void AnswerReset(bool yes) override;
  void FocusLapButton() override;
  void SaveLapFile(const std::string& path) override { files_.WantAutoSave(path); }
  void SaveSettings() override { prefs_.Save(); }
  void LapRecorded(int row) override { announcer_.LapRecorded(sw_.Table(), row); }
  void LapRefused(uint32_t tick, int64_t wallMs) override { kept_.KeepRefused(tick, wallMs); }

  // Every change is handed to the database before it is shown, and to the lap data file after
  // it; then Changed and whichever finer signals the change calls for.
  void Publish();
  // An edit of the rows: saved once the burst ends, then shown.
  void Edited();
  // The focused row's fields shown in "Data Edit", then the change published.
  void SelectionMoved();
  // The one place device events become laps, clears and answers: every event queued, in order,
  // with a press lap among them by its stamp. True when it took any.
  bool TakeDeviceEvents(std::optional<uint32_t> pressTick = std::nullopt);
  // Called on the device thread after it queued events: has them taken on this thread as soon
  // as it is free, without waiting for the display tick (one call for a burst).
  void WakeForDeviceEvents();
  // A press is journalled first; it goes after the device events stamped before it.
  void CaptureNow(uint32_t tick);
  int64_t WallMsAt(uint32_t tick);

  AppServices services_;
  Ui* ui_ = nullptr;
  RunNotices notices_;
  Preferences prefs_{*services_.messages};
  LapAnnouncer announcer_{services_.speaker};
  Stopwatch sw_{prefs_.Shared(), *this};
  TableSelection selection_{sw_.Selection()};
  LapFileKeeping files_{services_, prefs_.Current(), sw_, notices_, [this] { return FileStampNow(); }};
  // A call to take the device events is on its way to this thread. Set by the device thread, so
  // it is declared before the devices, which stop that thread when they go.
  std::atomic<bool> wakePending_{false};
  // The device thread, the serial port and the port switch; they stop first. Their events are
  // stamped by the run's own clock.
  DeviceInputs devices_{prefs_.Shared(), *services_.messages, services_.switchLines,
                        [clock = services_.clock] { return clock->Tick(); }};
  KeptRuns kept_{services_, prefs_,  sw_, devices_, files_, notices_,
                 [this](const std::string& question) { return !ui_ || ui_->AskResume(question); }};
  // The stint warnings come with the display tick, beside the lap alarm.
  StintWatch stints_{services_, sw_, prefs_.Current(), [this] { return sw_.RunningMs(Tick()); }};
  QTimer displayTimer_;
  int tickDepth_ = 0;
  bool startedUp_ = false;
  bool writesAbandoned_ = false;
  bool devicesRun_ = false;
  mutable DriverFiguresBook figures_;
  // What the finer signals were last sent for.
  RunChangeTracker published_;
};

}  // namespace corvalen
