#pragma once

#include <QMainWindow>

#include "session/LapButtonPresses.h"
#include "session/LiveTiming.h"
#include "session/MadeWhenNeeded.h"
#include "session/RunSession.h"
#include "session/Speaker.h"
#include "session/TickingMessages.h"
#include "core/StintBook.h"

class QFrame;
class QKeyEvent;
class QLabel;
class QProgressBar;
class QPushButton;

namespace corvalen {

class AboutBox;
class CommandMap;
struct Commands;
class DataEditPanel;
class DriverSummary;
class LapChartKit;
class LapChartWindow;
class LapListHeader;
class LapListView;
class LiveTimingWindow;
class OpenRunDialog;
class PropertiesDialog;
class ResetQuestion;
class ResultsSheetCommand;
class StintsWindow;

// The main window. It shows the run its session holds and turns the racer's keys,
// clicks and commands into stamped session calls; every rule of the run lives in the session,
// which the program builds and starts.
class MainWindow : public QMainWindow, private RunSession::Ui {
  Q_OBJECT

 public:
  // `messages` are the boxes the window's own dialogs ask through; `speaker` may be none, and
  // `charts` too (the lap chart window then says the chart is not available).
  MainWindow(RunSession& session, LiveTiming& live, Messages& messages, Speaker* speaker,
             LapChartKit* charts = nullptr, QWidget* parent = nullptr);
  ~MainWindow() override;

  RunSession& Session() { return session_; }
  // Once the run has started: the driver summary and live timing windows as the racer left them,
  // and the speech menu item once the speech engine has been looked for.
  void OpenToolWindows();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;
  // Quitting never loses laps silently: it waits for what is still being written.
  void closeEvent(QCloseEvent* event) override;

 private:
  // RunSession::Ui
  bool AskReset() override;
  void AnswerReset(bool yes) override;
  void FocusLapButton() override;
  bool AskResume(const std::string& question) override;

  void BuildWindow();
  Commands CommandsOfTheWindow();
  void FirstShow();
  void ProbeSpeechSoon();
  void ProbeSpeech();
  void LayOut();
  void ApplyListFont();
  void Sync();
  void ShowStintClock();

  void Save();
  void ExportCsv();
  void Copy();
  void EditProperties();
  // The race's stint rules to the windows that mark them.
  void ApplyStintRules();
  void TakeLapAt(std::optional<uint64_t> stamp);
  bool KeyDown(QKeyEvent* event);
  void KeyUp(QKeyEvent* event);

  RunSession& session_;
  LiveTiming& live_;
  Messages& messages_;
  Speaker* speaker_;
  LapChartKit* charts_;
  LapButtonPresses presses_;
  // The time stamp of Enter's last release: a press at that very moment is the system repeating a
  // held key, which the windowing system sends as a release and a press stamped alike.
  uint64_t enterReleasedAt_ = 0;
  bool shownOnce_ = false;
  bool speechProbeWanted_ = false;  // once the run has started, when the window is on screen
  uint64_t shownRevision_ = ~uint64_t{0};
  uint64_t markedRowsRevision_ = ~uint64_t{0};

  QWidget* client_ = nullptr;
  QFrame* bevel_ = nullptr;
  QLabel* totalReadOut_ = nullptr;
  QLabel* lapReadOut_ = nullptr;
  QLabel* clockReadOut_ = nullptr;
  QLabel* stintReadOut_ = nullptr;
  LapListHeader* header_ = nullptr;
  LapListView* list_ = nullptr;
  QProgressBar* saveProgress_ = nullptr;
  DataEditPanel* dataEdit_ = nullptr;
  QFrame* lapPanel_ = nullptr;
  QPushButton* lapButton_ = nullptr;  // LAP
  CommandMap* commands_ = nullptr;
  LiveTimingWindow* liveWindow_ = nullptr;
  ResultsSheetCommand* resultsSheet_ = nullptr;
  MadeWhenNeeded<PropertiesDialog> properties_;
  MadeWhenNeeded<ResetQuestion> resetQuestion_;  // Form3
  MadeWhenNeeded<DriverSummary> summary_;
  MadeWhenNeeded<StintsWindow> stints_;
  MadeWhenNeeded<LapChartWindow> lapChart_;
  MadeWhenNeeded<AboutBox> aboutBox_;
  MadeWhenNeeded<OpenRunDialog> openRun_;
};

}  // namespace corvalen
