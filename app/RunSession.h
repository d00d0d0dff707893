#pragma once

#include <QObject>
#include <QRect>
#include <QTimer>
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "app/RunClock.h"
#include "app/Sound.h"
#include "app/Speaker.h"
#include "app/ViewSettings.h"
#include "engine/LapStats.h"
#include "engine/Stopwatch.h"
#include "io/DeviceInputs.h"
#include "list/LapFileSaver.h"
#include "settings/Messages.h"
#include "settings/Settings.h"
#include "settings/WordLists.h"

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
  };

  // The world around the run; the program passes the real ones, tests their fakes.
  struct Services {
    RunClock* clock = nullptr;
    Messages* messages = nullptr;
    Sound* sound = nullptr;
    Speaker* speaker = nullptr;     // lap times aloud; none: never spoken
    PortIo* portIo = nullptr;       // the port switch's registers; the modem lines of a tty if none
    std::string programFolder;      // with a trailing separator
    bool installed = false;         // run from the install prefix
    std::string documentsFolder{};  // an installed program's lap files when no save folder is set
  };

  // Every 100 ms: the read-outs, the alarm and the device events.
  static constexpr int kDisplayTickMs = 100;

  explicit RunSession(const Services& services, QObject* parent = nullptr);
  ~RunSession() override;

  void SetUi(Ui* ui) { ui_ = ui; }

  // The start-up steps in their order: timing variables, the tick chain, the settings and word
  // lists, the device input, the poller. A step that fails throws; what came before stays.
  void StartUp();
  // The millisecond timer and the display tick; false when the timer cannot run (the display
  // tick runs all the same).
  bool StartTicking();
  bool Ticking() const { return displayTimer_.isActive(); }
  // Depth of display ticks in progress: a box opened from a tick runs inside it.
  bool InDisplayTick() const { return tickDepth_ > 0; }
  void DisplayTick();

  // Laps and run control. A lap takes the tick it is given: the press's own time stamp.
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
  // The folder the file dialogs start in; an installed program's documents folder is made for it.
  std::string DialogFolder() const;
  const WordLists& Words() const { return words_; }
  const Stopwatch& Watch() const { return sw_; }
  // The drivers' figures of the table as it is, worked out once per change of the table: the
  // list's marks, the summary and the live page all show them, and a full table takes a while.
  const std::vector<DriverFigures>& DriverFiguresNow() const;
  const ViewSettings& View() const { return view_; }
  LapFileSaver::Progress SaveProgress() const { return saver_.Current(); }
  DeviceInputs& Devices() { return devices_; }
  LapFileSaver& Saver() { return saver_; }
  uint32_t Tick() { return services_.clock->Tick(); }
  bool StartedUp() const { return startedUp_; }

  // What went wrong without a command asking (an automatic save, lost device events): said in
  // the window's notice line rather than in a box that would stand between the operator and the
  // LAP button. Empty when there is nothing to say; a newer notice replaces the one shown.
  const std::string& Notice() const { return notice_; }
  void DismissNotice();

 signals:
  // The run or its texts may have changed: read the state and show it.
  void Changed();
  // The word lists were loaded again.
  void WordsChanged();
  // Settings that change how the run is shown (the list font) were applied.
  void SettingsApplied();
  void NoticeChanged();

 private:
  // StopwatchHost
  uint32_t TickCount() override;
  std::string LongTimeNow() override;
  std::string FileStampNow() override;
  void PlaySound(const std::string& file) override;
  void ShowMessage(const std::string& text) override;
  bool AskReset() override;
  void AnswerReset(bool yes) override;
  void FocusLapButton() override;
  void WriteLapFile(const std::string& path) override;
  void SaveSettings() override;
  void LapRecorded(int row) override;

  void ReportFinishedSaves();
  void ReportDroppedEvents();
  void SoundIfDeviceLost();
  void SetNotice(std::string text);
  void HandOverLapFile(const std::string& path, bool command);

  // The saver's writer; it makes `folder` when the first file goes there.
  static LapFileSaver::Writer WriterMakingFolder(std::string folder);

  Services services_;
  Ui* ui_ = nullptr;
  Settings settings_;
  WordLists words_;
  ViewSettings view_;
  Stopwatch sw_{settings_, *this};
  // Lap data files are written on the saver's thread; the display tick reports the failed ones.
  LapFileSaver saver_{WriterMakingFolder(services_.documentsFolder), &MonotonicMs};
  // The millisecond tick chain, the serial port and the port switch; they stop first. Their
  // events are stamped by the run's own clock.
  DeviceInputs devices_{settings_, *services_.messages, services_.portIo,
                        [clock = services_.clock] { return clock->Tick(); }};
  QTimer displayTimer_;
  int tickDepth_ = 0;
  bool startedUp_ = false;
  bool speaking_ = false;  // lap times aloud, as the View item says
  std::string notice_;
  std::set<std::string> commandSaves_;  // paths whose save a command asked for, until it ends
  uint64_t reportedDrops_ = 0;
  DeviceState deviceState_ = DeviceState::None;
  mutable std::vector<DriverFigures> figures_;
  mutable uint64_t figuresRevision_ = ~uint64_t{0};
};

}  // namespace corvalen
