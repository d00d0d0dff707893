#include "ui/MainWindow.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWindow>
#include <QToolBar>

#include "ui/AboutBox.h"
#include "ui/CommandMap.h"
#include "ui/DataEditPanel.h"
#include "ui/DriverSummary.h"
#include "ui/FileChoice.h"
#include "ui/LapChartWindow.h"
#include "ui/LapListHeader.h"
#include "ui/LiveTimingWindow.h"
#include "ui/NoticeBar.h"
#include "ui/OpenRunDialog.h"
#include "ui/QuitWaitDialog.h"
#include "ui/ReadOut.h"
#include "core/StintAlarm.h"
#include "ui/ResetQuestion.h"
#include "ui/ResultsSheetCommand.h"
#include "ui/StintsWindow.h"
#include "ui/ResumeQuestion.h"
#include "session/SerialDeviceChoices.h"
#include "ui/WindowLook.h"
#include "core/EventTick.h"
#include "core/LapStats.h"
#include "ui/LapListView.h"
#include "ui/PropertiesDialog.h"

namespace corvalen {
namespace {

// The client area of the window design, under the menu bar.
constexpr int kClientHeight = 404;

// A field the racer types into: Ctrl+A, C, V and X are its own there (select, copy, paste and cut
// its text), so that an edit never lands on a row the fields do not show.
bool IsTextField(const QWidget* widget) {
  if (const auto* box = qobject_cast<const QComboBox*>(widget)) return box->isEditable();
  return qobject_cast<const QLineEdit*>(widget) != nullptr;
}

void SetTextIfChanged(QLabel* label, const std::string& text) {
  const QString q = Local(text);
  if (label->text() != q) label->setText(q);
}

}  // namespace

MainWindow::MainWindow(RunSession& session, LiveTiming& live, Messages& messages,
                       Speaker* speaker, LapChartKit* charts, QWidget* parent)
    : QMainWindow(parent),
      session_(session),
      live_(live),
      messages_(messages),
      speaker_(speaker),
      charts_(charts),
      properties_([this] {
        return new PropertiesDialog(
            {[this] { return session_.Watch().State() == RunState::Running; },
             [this] { return session_.Watch().State() == RunState::Ready; },
             [this](const std::string& port) { return session_.DeviceFor(port); },
             &SerialDeviceChoices},
            messages_, this);
      }),
      resetQuestion_([this] { return new ResetQuestion(this); }),
      summary_(
          [this] { return new DriverSummary(session_, commands_->DriverSummaryItem(), this); }),
      stints_([this] {
        auto* window = new StintsWindow(session_, commands_->StintsItem(), this);
        window->SetRules(session_.Stints().Rules());
        return window;
      }),
      lapChart_([this] {
        return new LapChartWindow(session_, commands_->LapChartItem(), messages_, charts_, this);
      }),
      aboutBox_([this] { return new AboutBox(this); }),
      openRun_([this] { return new OpenRunDialog(session_, this); }) {
  session_.SetUi(this);
  setWindowTitle(QStringLiteral("Corvalen"));
  setWindowIcon(PngIcon(QStringLiteral(":/icons/corvalen.png")));
  setFont(WindowFont(12));
  BuildWindow();
  liveWindow_ = new LiveTimingWindow(live_, this);
  resultsSheet_ =
      new ResultsSheetCommand(session_, messages_, static_cast<NoticeBar*>(statusBar()), this);

  commands_->SpeakItem()->setEnabled(false);  // until the probe after the first showing
  connect(&session_, &RunSession::Changed, this, &MainWindow::Sync);
  connect(&session_, &RunSession::SettingsApplied, this, &MainWindow::ApplyListFont);
  connect(&session_, &RunSession::WordsChanged, this, [this] {
    dataEdit_->FillPickLists(session_.Words().drivers, session_.Words().comments);
  });

  // The window sees every key before the focused control does, and the events of its controls
  // that the handlers need (LAP's mouse presses, the client's size).
  qApp->installEventFilter(this);
  resize(514, kClientHeight + menuBar()->sizeHint().height());
}

// The session outlives the window. While the window goes, its controls lose the focus and say
// so (a driver field left, a row shown); none of that reaches the run, and nothing the run says
// reaches a window half gone; nor does the run ask it anything afterwards.
MainWindow::~MainWindow() {
  qApp->removeEventFilter(this);
  for (QObject* control : findChildren<QObject*>()) control->disconnect(&session_);
  session_.disconnect(this);
  session_.SetUi(nullptr);
}

void MainWindow::BuildWindow() {
  client_ = new QWidget(this);
  setCentralWidget(client_);
  commands_ = new CommandMap(this, client_, CommandsOfTheWindow());

  bevel_ = new QFrame(client_);
  bevel_->setFrameStyle(QFrame::HLine | QFrame::Sunken);
  bevel_->setGeometry(0, 27, 513, 3);

  MakeLabel(client_, QStringLiteral("Split"), 21, 8, 45, 38);  // up to the read-out
  totalReadOut_ = ReadOut::Make(client_, QStringLiteral("00:00:00.000"), 45, {48, 34, 241, 40},
                                QStringLiteral("Total time"));
  MakeLabel(client_, QStringLiteral("Lap"), 21, 10, 85);
  lapReadOut_ = ReadOut::Make(client_, QStringLiteral("00:00:00.000"), 45, {48, 77, 241, 40},
                              QStringLiteral("Current lap time"));
  MakeLabel(client_, QStringLiteral("Clock"), 21, 386, 31);
  clockReadOut_ = ReadOut::Make(client_, QStringLiteral("00:00:00"), 48, {328, 55, 177, 45},
                                QStringLiteral("Clock"));

  // The current stint's clock, under the wall clock while the rules set a maximum stint.
  stintReadOut_ = new QLabel(client_);
  stintReadOut_->setObjectName(QStringLiteral("stintReadOut"));
  stintReadOut_->setFont(WindowFont(14));
  stintReadOut_->setAlignment(Qt::AlignCenter);
  stintReadOut_->setGeometry(328, 100, 177, 19);
  stintReadOut_->setToolTip(QStringLiteral("Current stint and the maximum"));
  stintReadOut_->hide();

  header_ = new LapListHeader(client_);
  header_->setGeometry(8, 120, 497, 16);

  list_ = new LapListView(header_, client_);
  list_->setObjectName(QStringLiteral("lapList"));
  list_->SetTable(&session_.Watch().Table(), &session_);
  list_->setGeometry(8, 136, 497, 100);
  header_->Follow(list_);
  connect(list_, &LapListView::FitChanged, this, &MainWindow::LayOut);
  connect(list_, &LapListView::ContextMenuRequested, this,
          [this](const QPoint& at) { commands_->ListMenu()->popup(at); });

  saveProgress_ = new QProgressBar(client_);
  saveProgress_->setObjectName(QStringLiteral("saveProgress"));
  saveProgress_->setGeometry(8, 224, 497, 9);
  saveProgress_->setRange(0, 100);
  saveProgress_->setTextVisible(false);
  saveProgress_->hide();

  dataEdit_ = new DataEditPanel(client_);
  connect(dataEdit_, &DataEditPanel::DriverChanged, &session_, &RunSession::StoreDriver);
  connect(dataEdit_, &DataEditPanel::CommentChanged, &session_, &RunSession::StoreComment);
  connect(dataEdit_, &DataEditPanel::LastClicked, &session_, &RunSession::MoveToLast);

  lapPanel_ = new QFrame(client_);
  lapPanel_->setGeometry(0, 364, 514, 40);
  lapButton_ = new QPushButton(QStringLiteral("START"), lapPanel_);
  lapButton_->setObjectName(QStringLiteral("lapButton"));
  lapButton_->setFont(WindowFont(35));
  lapButton_->setGeometry(24, 0, 465, 40);
  lapButton_->setToolTip(QStringLiteral("Press to memory the time"));
  connect(lapButton_, &QPushButton::clicked, this, [this] { TakeLapAt(presses_.Click()); });

  setStatusBar(new NoticeBar(this, session_));
}

Commands MainWindow::CommandsOfTheWindow() {
  RunSession* s = &session_;
  return Commands{
      .newRun = [s] { s->Clear(); },
      .openRun = [this] { openRun_->Choose(); },
      .save = [this] { Save(); },
      .exportCsv = [this] { ExportCsv(); },
      .resultsSheet = [this] { resultsSheet_->Run(); },
      .quit = [this] { close(); },
      .copy = [this] { Copy(); },
      .selectAll = [s] { s->SelectAll(); },
      .insertLine = [s] { s->InsertLine(); },
      .deleteLines = [s] { s->DeleteLines(); },
      .properties = [this] { EditProperties(); },
      .start = [s] { s->Start(); },
      .stop = [s] { s->Stop(); },
      .clear = [s] { s->Clear(); },
      .about = [this] { aboutBox_->exec(); },
      .driverSummary = [this](bool shown) { summary_->ShowByRacer(shown); },
      .stints = [this](bool shown) { stints_->ShowByRacer(shown); },
      .lapChart = [this](bool shown) { lapChart_->ShowByRacer(shown); },
      .speakLapTimes = [s](bool on) { s->SpeakLapTimes(on); },
      .liveTiming = [this](bool on) { liveWindow_->TurnOn(on); },
  };
}

void MainWindow::showEvent(QShowEvent* event) {
  FirstShow();
  QMainWindow::showEvent(event);
}

// The window takes its size and place at its first showing only: Qt sends a show event again on
// every restore from minimized, un-hide or desktop switch.
void MainWindow::FirstShow() {
  if (shownOnce_) return;
  shownOnce_ = true;
  // The menu bar's real height is known only now: the client keeps its own height.
  if (const int missing = kClientHeight - client_->height(); missing != 0)
    resize(width(), height() + missing);
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

void MainWindow::OpenToolWindows() {
  speechProbeWanted_ = true;
  if (windowHandle() && windowHandle()->isExposed()) ProbeSpeechSoon();
  if (session_.View().driverSummary) summary_->Restore();
  const std::string& folder = session_.CurrentSettings().ProgramFolder;
  connect(&session_.Stints(), &StintWatch::RulesChanged, this, &MainWindow::ApplyStintRules);
  ApplyStintRules();
  if (ToolWindowPlace::Load(folder, StintsWindow::kName).shown) stints_->RestoreIfKept();
  if (ToolWindowPlace::Load(folder, LapChartWindow::kName).shown) lapChart_->RestoreIfKept();
  liveWindow_->Restore(commands_->LiveTimingItem());
}

// Finding the speech engine and the audio outputs (loading the voice module, reaching the sound
// server) takes longer than showing the window, so it waits until the window is on the screen:
// run before the window system has the window, it held back its first showing.
void MainWindow::ProbeSpeechSoon() {
  if (!speechProbeWanted_) return;
  speechProbeWanted_ = false;
  QTimer::singleShot(0, this, &MainWindow::ProbeSpeech);
}

// The menu item follows what the probe finds.
void MainWindow::ProbeSpeech() {
  QString why = QStringLiteral("Speech is not available here.");
  const bool available = speaker_ && speaker_->Available(why);
  commands_->SpeakItem()->setEnabled(available);
  commands_->SpeakItem()->setToolTip(available ? QString() : why);
  if (available) commands_->SpeakItem()->setChecked(session_.View().speakLapTimes);
}

// The layout rule; W is the outer width the design counts with (client plus borders), H the
// client height.
void MainWindow::LayOut() {
  const int W = client_->width() + 8;
  const int H = client_->height();

  const int listWidth = W - 30;
  const int wanted = std::max(H - 294, 50);
  // The list shows whole rows only.
  const int rows = std::max(1, (wanted - list_->HeightForRows(0)) / list_->RowHeight());
  list_->setGeometry(8, 136, listWidth, list_->HeightForRows(rows));
  header_->setGeometry(8, 120, listWidth, 16);
  const int listBottom = list_->y() + list_->height();

  saveProgress_->setGeometry(8, listBottom - saveProgress_->height(), listWidth, 9);
  dataEdit_->move(8, listBottom + 1);
  dataEdit_->FitWidth(W - 26);
  header_->FitColumns();

  lapPanel_->setGeometry(0, H - 40, W - 8, 40);
  lapButton_->resize(lapPanel_->width() - 40, lapButton_->height());
  bevel_->resize(W - 8, bevel_->height());
  commands_->ToolBar()->resize(W - 8, commands_->ToolBar()->height());
}

void MainWindow::ApplyListFont() {
  const Settings& settings = session_.CurrentSettings();
  QFont font = FaceFont(Local(settings.ListFontName));
  const int pixels = qRound(settings.ListFontSize * logicalDpiY() / 72.0);
  font.setPixelSize(std::max(1, pixels));
  list_->SetListFont(font);
  LayOut();
}

// Shows the run: read-outs, captions, the "Data Edit" fields, the list and the save in flight.
void MainWindow::Sync() {
  const Stopwatch& watch = session_.Watch();
  SetTextIfChanged(totalReadOut_, watch.ReadOutTexts().total);
  SetTextIfChanged(lapReadOut_, watch.ReadOutTexts().currentLap);
  SetTextIfChanged(clockReadOut_, watch.ReadOutTexts().clock);
  ShowStintClock();

  const RunCaptions captions = CaptionsFor(watch.State());
  lapButton_->setText(QLatin1String(captions.lapButton));
  commands_->ShowCaptions(captions);
  dataEdit_->Show(watch.Fields());

  // The best lap marks follow the rows; a click that only moves the selection repaints the list.
  if (watch.Table().RowsRevision() != markedRowsRevision_) {
    markedRowsRevision_ = watch.Table().RowsRevision();
    list_->SetMarks(FindBestLaps(session_.DriverFiguresNow()));
  }
  if (watch.Table().Revision() != shownRevision_) {
    shownRevision_ = watch.Table().Revision();
    list_->Refresh();
  }

  // The bar follows the save in flight; it is only updated here, never repainted on the spot.
  const LapFileSaver::Progress p = session_.SaveProgress();
  saveProgress_->setVisible(p.busy);
  if (p.busy) saveProgress_->setValue(p.total ? static_cast<int>(p.done * 100 / p.total) : 0);
}

bool MainWindow::AskReset() {
  return KeepTicking(session_, [this] { return resetQuestion_->exec(); }) == ResetQuestion::kYes;
}

void MainWindow::AnswerReset(bool yes) {
  if (ResetQuestion* question = resetQuestion_.IfMade())
    question->done(yes ? ResetQuestion::kYes : ResetQuestion::kNo);
}

void MainWindow::FocusLapButton() { lapButton_->setFocus(); }

bool MainWindow::AskResume(const std::string& question) {
  ResumeQuestion box(Local(question), RunSession::kResumeAnswerSeconds, this);
  return KeepTicking(session_, [&] { return box.exec(); }) == QMessageBox::Yes;
}

void MainWindow::closeEvent(QCloseEvent* event) {
  session_.PrepareToQuit();
  if (!QuitWaitDialog(session_, this).WaitForDisk()) {
    session_.CallOffQuit();
    return event->ignore();
  }
  QMainWindow::closeEvent(event);
}

void MainWindow::Save() {
  const std::string& file = session_.CurrentSettings().SaveFileName;
  if (const auto path = ChooseLapFile(this, session_.DialogFolder(), file)) session_.Save(*path);
}

void MainWindow::ExportCsv() {
  const std::string& file = session_.CurrentSettings().SaveFileName;
  if (const auto path = ChooseCsvFile(this, session_.DialogFolder(), file))
    session_.ExportCsv(*path);
}

void MainWindow::Copy() {
  if (const auto text = session_.CopyText()) QGuiApplication::clipboard()->setText(Local(*text));
}

void MainWindow::EditProperties() {
  properties_->SetStintRules(session_.Stints().Rules());
  const auto chosen = properties_->Edit(session_.CurrentSettings());
  if (!chosen) return;
  session_.ApplySettings(*chosen, properties_->LapDataFileTaken(), properties_->PortDevicesTaken());
  if (properties_->StintRulesTaken() != session_.Stints().Rules())
    session_.SetStintRules(properties_->StintRulesTaken());
}

void MainWindow::ApplyStintRules() {
  const StintRules& rules = session_.Stints().Rules();
  if (StintsWindow* window = stints_.IfMade()) window->SetRules(rules);
  resultsSheet_->SetRules(rules);
}

// Black while there is time, orange in the last five minutes, red at and over the maximum.
void MainWindow::ShowStintClock() {
  const int64_t maximum = session_.Stints().Rules().maxStintMs;
  stintReadOut_->setVisible(maximum > 0);
  if (maximum <= 0) return;
  const int64_t ms = session_.CurrentStintMs();
  const QString text = QStringLiteral("Stint %1 / %2")
                           .arg(QString::fromStdString(StintLengthText(ms)),
                                QString::fromStdString(StintLengthText(maximum)));
  if (stintReadOut_->text() != text) stintReadOut_->setText(text);
  const char* colour = ms >= maximum                               ? "#c00000"
                       : ms >= maximum - StintAlarm::kWarnBeforeMs ? "#c05800"
                                                                   : "#000000";
  const QString style = QStringLiteral("color: %1").arg(QLatin1String(colour));
  if (stintReadOut_->styleSheet() != style) stintReadOut_->setStyleSheet(style);
}

void MainWindow::TakeLapAt(std::optional<uint64_t> stamp) {
  if (stamp) session_.TakeLap(EventTick(*stamp, session_.Tick()));
}

// Returns true when the key has been used up (Enter, which presses a button).
bool MainWindow::KeyDown(QKeyEvent* event) {
  // The platform's own copy and select-all keys, read from the event itself: a modifier held
  // or released while another window had the focus cannot leave them stuck.
  if (!IsTextField(QApplication::focusWidget())) {
    if (event->matches(QKeySequence::Copy)) {
      Copy();
      return false;
    }
    if (event->matches(QKeySequence::SelectAll)) {
      session_.SelectAll();
      return false;
    }
  }
  switch (event->key()) {
    case Qt::Key_Escape:
      session_.DeselectAll();
      session_.MoveToLast();
      lapButton_->setFocus();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Enter presses the focused push button, or else LAP, the window's default button. A held
      // key is one press: its automatic repeats would each be a lap no car made. Qt flags a
      // repeat only when it finds the repeat's press already queued behind its release; on a
      // busy machine it may not be yet, and then the shared time stamp tells.
      const bool repeat = event->isAutoRepeat() ||
                          (event->timestamp() != 0 && event->timestamp() == enterReleasedAt_);
      if (repeat) return true;
      auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
      if (button && button != lapButton_)
        button->click();
      else
        TakeLapAt(presses_.Enter(event->timestamp()));
      return true;
    }
    default:
      break;
  }
  return false;
}

void MainWindow::KeyUp(QKeyEvent* event) {
  // The releases of a held key's automatic repeats are no release: the key is still down.
  if (event->isAutoRepeat()) return;
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
    enterReleasedAt_ = event->timestamp();
  presses_.KeyUp(QApplication::focusWidget() == lapButton_, event->key() == Qt::Key_Space,
                 event->timestamp());
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == client_) LayOut();
      break;
    case QEvent::Expose:
      if (watched == windowHandle() && windowHandle()->isExposed()) ProbeSpeechSoon();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (watched == lapButton_)
        TakeLapAt(presses_.MouseDown(static_cast<QMouseEvent*>(event)->timestamp()));
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Each key once, at the control that has the focus in this window (a modal dialog's keys
      // are its own).
      QWidget* focus = QApplication::focusWidget();
      const bool mine = focus ? watched == focus && focus->window() == this : watched == this;
      if (!mine) break;
      auto* key = static_cast<QKeyEvent*>(event);
      if (event->type() == QEvent::KeyPress) return KeyDown(key);
      KeyUp(key);
      break;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace corvalen
