#pragma once

#include <QMainWindow>
#include <memory>

#include "app/Sound.h"
#include "app/Speaker.h"
#include "app/ViewSettings.h"
#include "engine/Stopwatch.h"
#include "io/DeviceInputs.h"
#include "list/LapFileSaver.h"
#include "settings/Messages.h"
#include "settings/Settings.h"
#include "settings/WordLists.h"

class QAction;
class QComboBox;
class QFrame;
class QHeaderView;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QToolBar;
class QGroupBox;

namespace corvalen {

class DriverSummary;
class LapListView;
class TAboutBox;
class TForm2;
class TForm3;

// What the window needs from outside; the program passes the real ones, tests their fakes.
struct AppServices {
  Messages* messages = nullptr;
  Sound* sound = nullptr;
  std::string programFolder;   // with a trailing separator
  PortIo* portIo = nullptr;    // the port switch's registers; the modem lines of a tty if none
  Speaker* speaker = nullptr;  // lap times aloud; none: the menu item is disabled
};

// The main window. It owns the run's state and wires every control to the logic: handlers hand
// events to the stopwatch and the editing functions, then Sync() shows the resulting state.
class TLapMain : public QMainWindow, public StopwatchHost {
  Q_OBJECT

 public:
  explicit TLapMain(const AppServices& services, QWidget* parent = nullptr);
  ~TLapMain() override;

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

  // Command handlers, named after the controls that run them.
  void START1Click();
  void Stop1Click();
  void CLEAR1Click();
  void KX1Click();
  void S1Click();
  void Copy1Click();
  void SelectAllA1Click();
  void PopupMenu1aClick();
  void PopupMenu1bClick();
  void PropatieP1Click();
  void about1Click();
  void ExportCsvClick();
  // Writes the finished laps as CSV to path; a failure is shown.
  void ExportCsv(const std::string& path);
  void DriverSummaryClick(bool shown);
  void SpeakLapTimesClick(bool on);
  void Button1Click();
  // A lap from the LAP button at the input event's own time stamp (0: none, taken as now).
  void LAPClick(uint64_t eventStamp = 0);
  void LAPMouseDown(uint64_t eventStamp = 0);
  void Timer1Timer();

  // State the tests look at.
  Stopwatch& Watch() { return sw_; }
  Settings& Config() { return settings_; }
  const WordLists& Words() const { return words_; }
  bool CtrlHeld() const { return ctrlHeld_; }
  bool LapPressed() const { return lapPressed_; }
  QPushButton* LapButton() const { return LAP; }
  LapListView* List() const { return ListBox1; }
  QHeaderView* Header() const { return HeaderControl1; }
  QTimer* DisplayTimer() const { return Timer1; }
  QProgressBar* Progress() const { return ProgressBar1; }
  LapFileSaver& Saver() { return saver_; }
  TForm3* ResetQuestion() const { return Form3; }
  TForm2* Properties() const { return Form2; }
  DeviceInputs& Devices() { return devices_; }
  DriverSummary* Summary() const { return summary_; }
  QAction* SpeakAction() const { return speakLapTimes_; }
  QAction* SummaryAction() const { return driverSummary_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildWindow();
  void BuildMenus();
  void BuildToolBar();
  void BuildDataEdit();
  void FormShow();
  void StartUp();
  void FormResize();
  void ApplyListFont();
  void FillPickLists();
  void HeaderControl1SectionResize(int section);
  void ListBox1Click();
  void ComboBox2Exit();
  void DataCommentExit();
  bool FormKeyDown(QKeyEvent* event);
  void FormKeyUp(QKeyEvent* event);
  void Sync();
  void ShowSaveProgress();
  void ReportFinishedSaves();
  // Runs a modal dialog or message box; when it opens from inside a display tick, the tick goes
  // on in its nested loop all the same (a timer does not fire again while its own handler runs).
  template <typename Modal>
  auto KeepTicking(Modal modal);

  AppServices services_;
  Settings settings_;
  WordLists words_;
  Stopwatch sw_{settings_, *this};
  // Lap data files are written on the saver's thread; the display tick shows its progress and
  // reports the saves that failed.
  LapFileSaver saver_;

  // Messages shown from the stopwatch's work keep the display tick running.
  class TickingMessages : public Messages {
   public:
    explicit TickingMessages(TLapMain& main) : main_(main) {}
    void Show(const std::string& text) override;
    void ShowError(const std::string& caption, const std::string& text) override;

   private:
    TLapMain& main_;
  };
  TickingMessages messages_{*this};
  // The millisecond tick chain, the serial port and the port switch; stopped with the window.
  DeviceInputs devices_{settings_, messages_, services_.portIo};

  bool StartupDone = false;
  bool shownOnce_ = false;
  int tickDepth_ = 0;
  bool ctrlHeld_ = false;
  bool lapPressed_ = false;
  uint64_t spaceStamp_ = 0;  // the release of Space on LAP that is about to click it
  uint64_t shownRevision_ = ~uint64_t{0};

  QWidget* client_ = nullptr;
  QToolBar* ToolBar1 = nullptr;
  QFrame* Bevel1 = nullptr;
  QLabel* Label1 = nullptr;
  QLabel* Label11 = nullptr;
  QLabel* Label5 = nullptr;
  QHeaderView* HeaderControl1 = nullptr;
  LapListView* ListBox1 = nullptr;
  QProgressBar* ProgressBar1 = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QLabel* Label9 = nullptr;
  QLineEdit* DataSprit = nullptr;
  QLineEdit* DataLap = nullptr;
  QPushButton* Button1 = nullptr;
  QComboBox* ComboBox2 = nullptr;
  QComboBox* DataComment = nullptr;
  QFrame* Panel1 = nullptr;
  QPushButton* LAP = nullptr;
  QTimer* Timer1 = nullptr;

  QAction* START1 = nullptr;
  QAction* Stop1 = nullptr;
  QAction* CLEAR1 = nullptr;
  QMenu* PopupMenu1 = nullptr;
  QAction* driverSummary_ = nullptr;
  QAction* speakLapTimes_ = nullptr;
  DriverSummary* summary_ = nullptr;
  ViewSettings view_;
  QAction* Start2 = nullptr;
  QAction* Stop2 = nullptr;
  QAction* Clear2 = nullptr;

  TForm2* Form2 = nullptr;
  TForm3* Form3 = nullptr;
  TAboutBox* AboutBox = nullptr;
};

}  // namespace corvalen
