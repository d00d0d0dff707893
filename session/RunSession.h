#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "session/AppServices.h"
#include "session/RunClock.h"
#include "session/RunKeeper.h"
#include "session/Sound.h"
#include "session/Speaker.h"
#include "session/ViewSettings.h"
#include "core/DriverFiguresBook.h"
#include "core/LapStats.h"
#include "core/Stopwatch.h"
#include "devices/DeviceInputs.h"
#include "core/LapFileSaver.h"
#include "core/Messages.h"
#include "core/Settings.h"
#include "core/WordLists.h"
#include "store/RunStore.h"

namespace corvalen {

// The run: settings, word lists, stopwatch, lap file saver, device inputs and the view choices,
// and the stopwatch's host. Only the session changes the run; the window, the tests and anything
// else that shows the run drive it through the operations below and watch Changed(). It has no
// widgets: what needs one (the reset question, the LAP button's focus) it asks of its Ui.
class RunSession : public QObject, private StopwatchHost {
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
  // The laps wait for the run database's answer at the start at most this long; a run kept in
  // a database that answers later is kept ended, and its laps are not lost.
  static constexpr int kResumeHoldMs = 10000;
  // An automatic save waits for the run database to take the change it shows, so the lap data
  // file is never ahead of the database; a database slower than this does not hold it longer.
  static constexpr int kSaveWaitsForDatabaseMs = 2000;
  // Edits (drivers, comments, lines) reach the lap data file this long after the last of a burst.
  static constexpr int kEditSaveDelayMs = 700;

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
  void SelectAll();
  void DeselectAll();
  void MoveToLast();
  void ShowFocusedRow();
  // Selects one row alone and shows it, as a click on it in the list does (the lap chart's click).
  void FocusRow(int row);
  // The selection and the focused row, which the list view changes by itself.
  LapTable& Selection() { return sw_.Selection(); }

  // Files. Save writes the lap data file off this thread and says in a box if that failed;
  // ExportCsv says why it failed.
  void Save(const std::string& path);
  bool ExportCsv(const std::string& path);
  // The clipboard text of the selected rows; none when nothing is selected.
  std::optional<std::string> CopyText() const;

  // Takes the settings the properties dialog handed back: saves "lap.cfg", reads "ports.cfg"
  // again, reloads the word lists when their files changed and switches the device input when
  // the port or the device it leads to changed. The lap data file's name is taken only when the
  // dialog set it; `portDevices` are written into "ports.cfg" first.
  void ApplySettings(const Settings& chosen, bool saveFileNameChosen,
                     const std::map<std::string, std::string>& portDevices = {});

  // The view choices, kept in "corvalen.ini" once the start-up is done.
  void ShowDriverSummary(bool shown, const QRect& place);
  void SpeakLapTimes(bool on);

  const Settings& CurrentSettings() const { return settings_; }
  // The folder the file dialogs start in; an installed program's documents folder may not be made
  // yet: the first save makes it.
  std::string DialogFolder() const;
  const WordLists& Words() const { return words_; }
  const Stopwatch& Watch() const { return sw_; }
  // The drivers' figures of the table as it is, worked out once per change of the table: the
  // list's marks, the summary and the live page all show them, and a full table takes a while.
  const std::vector<DriverFigures>& DriverFiguresNow() const;
  const ViewSettings& View() const { return view_; }
  LapFileSaver::Progress SaveProgress() const { return saver_->Current(); }
  DeviceInputs& Devices() { return devices_; }
  LapFileSaver& Saver() { return *saver_; }
  RunStore* Store() { return store_.get(); }
  uint32_t Tick() { return services_.clock->Tick(); }
  bool StartedUp() const { return startedUp_; }

  // What went wrong without a command asking (an automatic save, lost device events): said in
  // the window's notice line rather than in a box that would stand between the operator and the
  // LAP button. Empty when there is nothing to say; a newer notice replaces the one shown.
  const std::string& Notice() const { return notice_; }
  // Laps (device events and presses) are held while the start decides which run they go to:
  // the one the database kept, once its passings are replayed and the racer answered, or a new
  // one.
  bool HoldingLaps() const { return holdingLaps_; }
  PassingsJournal* Journal() { return journal_.get(); }
  void DismissNotice();

  // The runs kept in the run database. The list and a run arrive later (RunsListed, Changed):
  // the window never waits for the disk. Opening is refused while the watch runs, deleting the
  // run in the window is refused; both say why.
  void ListRuns();
  bool OpenRun(int64_t id);
  bool DeleteRun(int64_t id);
  int64_t RunInWindow() const { return keeper_.CurrentId(); }

  // The end of the program: the run in the window is ended in the database, with the changes
  // still waiting; a lap taken while the quit waits for the disk is followed by the end again.
  // What is still being written (the lap data files, the database), one line each; empty once
  // everything is on disk.
  void PrepareToQuit();
  // Back from the quit: the run goes on, unfinished in the database again.
  void CallOffQuit();
  std::vector<std::string> StillWriting() const;
  // What quitting now would leave out, for the racer who will not wait: per run of laps, where
  // they are and where they are not (lap data file, database, passings journal).
  std::string MissingIfQuitNow() const;
  // Quits without waiting: the next start is let in, and nothing more is written. The writers'
  // threads are left to the end of the process, which must then end without tearing down what
  // they may still be using.
  void AbandonWrites();
  bool WritesAbandoned() const { return writesAbandoned_; }

 signals:
  // The run or its texts may have changed: read the state and show it.
  void Changed();
  // The word lists were loaded again.
  void WordsChanged();
  // Settings that change how the run is shown (the list font) were applied.
  void SettingsApplied();
  void NoticeChanged();
  void RunsListed(std::vector<RunSummary> runs);

 private:
  // StopwatchHost
  uint32_t TickCount() override;
  std::string LongTimeNow() override;
  int64_t WallMsNow() override;
  std::string LongTimeAt(int64_t wallMs) override;
  std::string FileStampNow() override;
  void PlaySound(const std::string& file) override;
  void ShowMessage(const std::string& text) override;
  void ShowNotice(const std::string& text) override;
  bool AskReset() override;
  void AnswerReset(bool yes) override;
  void FocusLapButton() override;
  void SaveLapFile(const std::string& path) override;
  void SaveSettings() override;
  void LapRecorded(int row) override;
  void LapRefused(uint32_t tick, int64_t wallMs) override;

  // The one place device events become laps, clears and answers: every event queued, in order,
  // with a press lap among them by its stamp. True when it took any.
  bool TakeDeviceEvents(std::optional<uint32_t> pressTick = std::nullopt);
  // Called on the device thread after it queued events: has them taken on this thread as soon
  // as it is free, without waiting for the display tick (one call for a burst).
  void WakeForDeviceEvents();
  void ReportFinishedSaves();
  void ReportDroppedEvents();
  void ReportIgnoredBytes();
  void ReportRefusedLaps();
  void SoundIfDeviceLost();
  void SetNotice(std::string text);
  void HandOverLapFile(const std::string& path, bool command);
  void HandOver(const std::string& path, std::string contents, bool command);
  // The automatic save a change asked for, once that change has been handed to the database.
  void QueueAutoSave();
  // Hands the saver the automatic saves whose change the database has settled (all of them when
  // `all`), and those that have waited kSaveWaitsForDatabaseMs.
  void HandOverSettledSaves(bool all = false);
  // An edit of the table: its lap data file is saved once the burst of edits ends.
  void Edited();
  void SaveEdits();
  // A kept run put back into the window writes its lap data file again: what that file holds
  // beyond the run is kept beside it first.
  void KeepLapFileIfItHoldsMore();
  void OpenStore();
  void StoreOpened(std::optional<StoredRun> run, std::vector<Passing> replay);
  void OfferResume(std::optional<StoredRun> run);
  // Where the session takes device events: none while laps are held.
  void TakeDeviceEvent(const DeviceEvent& event);
  void CaptureNow(uint32_t tick, bool command);
  // The held laps go to the run now in the window, in stamp order.
  void ReleaseLaps();
  int64_t WallMsAt(uint32_t tick);
  void ShowOpenedRun(std::optional<StoredRun> run);

  // The saver's writer; it makes `folder` when the first file goes there.
  static LapFileSaver::Writer WriterMakingFolder(std::string folder);

  AppServices services_;
  Ui* ui_ = nullptr;
  Settings settings_;
  WordLists words_;
  ViewSettings view_;
  Stopwatch sw_{settings_, *this};
  // Lap data files are written on the saver's thread; the display tick reports the failed ones.
  std::unique_ptr<LapFileSaver> saver_;
  // Lines handed to the saver and lines on disk, by path: what a quit now would leave out.
  std::map<std::string, std::size_t> linesHanded_, linesWritten_;
  // The automatic save a lap asked for, until the change reaches the database's queue.
  std::optional<std::string> autoSaveWanted_;
  struct WaitingSave {
    std::string path;
    uint64_t change;  // the database's number of the change it shows
    std::string contents;
    int64_t sinceMs;
  };
  // In the order asked; at most two per path (the one the database is writing, the newest).
  std::vector<WaitingSave> waitingSaves_;
  uint64_t settledChanges_ = 0;
  QTimer editSaveTimer_;
  std::shared_ptr<PassingsJournal> journal_;
  std::unique_ptr<RunStore> store_;
  RunKeeper keeper_{*services_.clock};
  bool holdingLaps_ = false;
  struct HeldPress {
    uint32_t tick;
    uint64_t seq;
    bool command;  // the Start command, which is a lap now
  };
  std::vector<HeldPress> heldPresses_;
  // The passings earlier starts left in the journal are replayed: changes now say so.
  bool marking_ = false;
  bool storeAnswered_ = false;
  std::string storeNotice_;  // the database's fault notice, until it catches up
  int64_t openingRun_ = 0;
  bool writesAbandoned_ = false;
  // A call to take the device events is on its way to this thread. Set by the device thread, so
  // it is declared before the devices, which stop that thread when they go.
  std::atomic<bool> wakePending_{false};
  // The device thread, the serial port and the port switch; they stop first. Their events are
  // stamped by the run's own clock.
  DeviceInputs devices_{settings_, *services_.messages, services_.switchLines,
                        [clock = services_.clock] { return clock->Tick(); }};
  QTimer displayTimer_;
  int tickDepth_ = 0;
  bool startedUp_ = false;
  bool speaking_ = false;  // lap times aloud, as the View item says
  std::string notice_;
  std::set<std::string> commandSaves_;  // paths whose save a command asked for, until it ends
  uint64_t reportedDrops_ = 0;
  uint64_t reportedIgnored_ = 0;
  bool devicesRun_ = false;
  uint64_t reportedRefusals_ = 0;
  DeviceState deviceState_ = DeviceState::None;
  mutable DriverFiguresBook figures_;
};

}  // namespace corvalen
