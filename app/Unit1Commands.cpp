// The main window's command handlers, keys and LAP button, and the stopwatch's host services.
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "app/DriverSummary.h"
#include "app/LocalTime.h"
#include "app/Unit1.h"
#include "app/Version.h"
#include "base/AtomicFile.h"
#include "base/DesignUi.h"
#include "engine/Clear.h"
#include "engine/EventTick.h"
#include "engine/LapStats.h"
#include "engine/SpokenLap.h"
#include "io/TickCount.h"
#include "list/ClipboardCopy.h"
#include "list/CsvExport.h"
#include "list/LapFile.h"
#include "list/LapListView.h"
#include "list/LineEditing.h"
#include "list/RecordEditing.h"
#include "settings/ConfigFile.h"
#include "settings/Unit2.h"
#include "settings/WordLists.h"

namespace corvalen {
namespace {

// The part of a path after its last separator (all of it when it has none): what a save dialog
// proposes.
std::string NamePart(const std::string& path) {
  const auto slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

uint32_t TLapMain::TickCount() { return GetTickCount(); }
std::string TLapMain::LongTimeNow() { return LongTimeText(QTime::currentTime()); }
std::string TLapMain::FileStampNow() { return FileStamp(QDateTime::currentDateTime()); }
void TLapMain::PlaySound(const std::string& file) { services_.sound->Play(file); }
void TLapMain::ShowMessage(const std::string& text) { messages_.Show(text); }

// A timer does not fire again while its own handler runs, so a box opened from inside a display
// tick, at whatever depth of boxes, gets a tick timer of its own for as long as it is open.
template <typename Modal>
auto TLapMain::KeepTicking(Modal modal) {
  if (tickDepth_ == 0) return modal();
  QTimer carrier;
  carrier.setInterval(Timer1->interval());
  connect(&carrier, &QTimer::timeout, this, &TLapMain::Timer1Timer);
  carrier.start();
  return modal();
}

void TLapMain::TickingMessages::Show(const std::string& text) {
  main_.KeepTicking([&] {
    main_.services_.messages->Show(text);
    return 0;
  });
}

void TLapMain::TickingMessages::ShowError(const std::string& caption, const std::string& text) {
  main_.KeepTicking([&] {
    main_.services_.messages->ShowError(caption, text);
    return 0;
  });
}

bool TLapMain::AskReset() {
  Sync();
  return KeepTicking([this] { return Form3->exec(); }) == TForm3::kYes;
}

// Called only while the question is open; a second answer in the same tick overrides the first.
void TLapMain::AnswerReset(bool yes) { Form3->done(yes ? TForm3::kYes : TForm3::kNo); }

void TLapMain::FocusLapButton() { LAP->setFocus(); }
// The window formats the file (a few milliseconds for a full table) and hands it over; the saver
// writes it. A save that cannot begin because the one before is stuck is said at once.
void TLapMain::WriteLapFile(const std::string& path) {
  std::string contents = FormatLapFile(sw_.Table());
  if (contents.empty()) return;
  if (saver_.Save(path, std::move(contents)) == LapFileSaver::Request::Conflict)
    messages_.Show("File Access Conflict.");
  ShowSaveProgress();
}

// The bar follows the save in flight; it is only updated here, never repainted on the spot.
void TLapMain::ShowSaveProgress() {
  const LapFileSaver::Progress p = saver_.Current();
  if (!p.busy) {
    ProgressBar1->hide();
    return;
  }
  constexpr int kSteps = 100;
  const int at = p.total ? static_cast<int>(p.done * kSteps / p.total) : 0;
  ProgressBar1->setRange(0, kSteps);
  ProgressBar1->setValue(at);
  ProgressBar1->show();
}

// One message per failed save, shown on this thread.
void TLapMain::ReportFinishedSaves() {
  for (const auto& outcome : saver_.TakeFinished())
    if (!outcome.written) messages_.Show(SaveFailedMessage(FileStampNow()));
}

void TLapMain::SaveSettings() { SaveParameters(settings_, messages_); }

void TLapMain::START1Click() {
  sw_.Start();
  Sync();
}

void TLapMain::Stop1Click() {
  sw_.Stop();
  Sync();
}

void TLapMain::CLEAR1Click() {
  sw_.Clear();
  Sync();
}

void TLapMain::KX1Click() { close(); }

void TLapMain::S1Click() {
  const std::string proposed = NamePart(settings_.SaveFileName);
  QFileDialog dialog(this);
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  dialog.setDirectory(StartFolder(settings_.SaveFolder));
  dialog.selectFile(Local(proposed));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  WriteLapFile(Bytes(dialog.selectedFiles().first()));
}

void TLapMain::Copy1Click() {
  if (const auto text = CopyText(sw_.Table())) QGuiApplication::clipboard()->setText(Local(*text));
}

void TLapMain::PopupMenu1aClick() {
  DeleteLines(sw_);
  Sync();
}

void TLapMain::PopupMenu1bClick() {
  InsertLine(sw_);
  Sync();
}

// Shows the properties dialog and applies what it took: settings saved, word lists reloaded
// when their files changed, the input port switched when it changed, the list font set again.
void TLapMain::PropatieP1Click() {
  const std::string port = settings_.PortDesignator;
  const std::string drivers = settings_.DriversFile;
  const std::string comments = settings_.CommentsFile;
  if (Form2->exec() == QDialog::Accepted) {
    SaveParameters(settings_, messages_);
    devices_.ReadPorts(false);
    if (settings_.DriversFile != drivers || settings_.CommentsFile != comments) {
      LoadWords(settings_, words_);
      FillPickLists();
    }
    if (settings_.PortDesignator != port) {
      devices_.CloseInput();
      devices_.SelectInput(DeviceInputs::SwitchSeeding::Zero);
    }
  }
  ApplyListFont();
  Sync();
}

void TLapMain::SelectAllA1Click() {
  SelectAll(sw_);
  Sync();
}

void TLapMain::about1Click() { AboutBox->exec(); }

void TLapMain::ExportCsvClick() {
  QFileDialog dialog(this, QStringLiteral("Export CSV"));
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("CSV (*.csv)"));
  dialog.setDefaultSuffix(QStringLiteral("csv"));
  dialog.setDirectory(StartFolder(settings_.SaveFolder));
  // The run's own name, as a spreadsheet file.
  const std::string name = NamePart(settings_.SaveFileName);
  dialog.selectFile(Local(name.substr(0, name.rfind('.'))) + QStringLiteral(".csv"));
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  ExportCsv(Bytes(dialog.selectedFiles().first()));
}

void TLapMain::ExportCsv(const std::string& path) {
  const std::string csv =
      FormatCsv(sw_.Table(), [](const std::string& text) { return Bytes(Local(text)); });
  if (!WriteFileAtomically(path, csv)) messages_.Show("Can not write '" + path + "'.");
}

// The summary is filled when it is shown and follows the table from then on.
void TLapMain::DriverSummaryClick(bool shown) {
  view_.driverSummary = shown;
  if (shown) {
    summary_->Show(SummarizeDrivers(sw_.Table()));
    if (view_.summaryPlace.isValid()) summary_->setGeometry(view_.summaryPlace);
    summary_->show();
  } else if (summary_->isVisible()) {
    view_.summaryPlace = summary_->geometry();
    summary_->hide();
  }
  if (StartupDone) view_.Save(settings_.ProgramFolder);
}

void TLapMain::SpeakLapTimesClick(bool on) {
  view_.speakLapTimes = on;
  if (StartupDone) view_.Save(settings_.ProgramFolder);
}

void TLapMain::LapRecorded(int row) {
  if (!speakLapTimes_->isChecked() || !services_.speaker) return;
  const int32_t ms = LapMs(sw_.Table(), row);
  if (ms <= 0) return;  // the start and a restart have no lap time to say
  services_.speaker->Say(Local(SpokenLapTime(ms, Bytes(Local(sw_.Table().Row(row).driver)))));
}

void TLapMain::Button1Click() {
  MoveToLast(sw_);
  Sync();
}

void TLapMain::ListBox1Click() {
  ShowFocusedRow(sw_);
  Sync();
}

void TLapMain::ComboBox2Exit() {
  StoreDriver(sw_, BytesKeeping(sw_.Fields().driver, ComboBox2->currentText()));
  Sync();
}

void TLapMain::DataCommentExit() {
  StoreComment(sw_, BytesKeeping(sw_.Fields().comment, DataComment->currentText()));
  Sync();
}

// The lap is taken when a mouse button goes down, whichever button; the click that follows at the
// release is then ignored.
void TLapMain::LAPMouseDown(uint64_t eventStamp) {
  const uint32_t tick = EventTick(eventStamp, GetTickCount());
  lapPressed_ = true;
  sw_.LapCapture(tick);
  Sync();
}

void TLapMain::LAPClick(uint64_t eventStamp) {
  if (lapPressed_) return;
  sw_.LapCapture(EventTick(eventStamp, GetTickCount()));
  Sync();
}

void TLapMain::Timer1Timer() {
  ++tickDepth_;
  sw_.DisplayTick();
  sw_.DispatchInputs(devices_.Handoff(), devices_);
  ShowSaveProgress();
  ReportFinishedSaves();
  Sync();
  --tickDepth_;
}

// Returns true when the key has been used up (Enter, which presses a button).
bool TLapMain::FormKeyDown(QKeyEvent* event) {
  switch (event->key()) {
    case Qt::Key_Control:
      ctrlHeld_ = true;
      break;
    case Qt::Key_C:
      if (ctrlHeld_) Copy1Click();
      break;
    case Qt::Key_A:
      if (ctrlHeld_) SelectAllA1Click();
      break;
    case Qt::Key_Escape:
      sw_.Selection().DeselectAll();
      Button1Click();
      LAP->setFocus();
      break;
    case Qt::Key_Return:
    case Qt::Key_Enter: {
      // Enter presses the focused push button, or else LAP, the window's default button; every
      // automatic repeat presses it again.
      auto* button = qobject_cast<QPushButton*>(QApplication::focusWidget());
      if (button && button != LAP)
        button->click();
      else
        LAPClick(event->timestamp());
      return true;
    }
    default:
      break;
  }
  return false;
}

void TLapMain::FormKeyUp(QKeyEvent* event) {
  if (event->key() == Qt::Key_Control) ctrlHeld_ = false;
  // LAPKeyUp: any key released on the focused LAP button makes Enter and Space work again.
  if (QApplication::focusWidget() == LAP) lapPressed_ = false;
  // Space clicks the focused LAP button at its release, just after this: the click takes the
  // release's time.
  spaceStamp_ =
      QApplication::focusWidget() == LAP && event->key() == Qt::Key_Space ? event->timestamp() : 0;
}

bool TLapMain::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::Resize:
      if (watched == client_) FormResize();
      break;
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
      if (watched == LAP) LAPMouseDown(static_cast<QMouseEvent*>(event)->timestamp());
      break;
    case QEvent::FocusOut:
      if (watched == ComboBox2 || watched == ComboBox2->lineEdit()) ComboBox2Exit();
      if (watched == DataComment || watched == DataComment->lineEdit()) DataCommentExit();
      break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
      // Each key once, at the control that has the focus in this window (a modal dialog's keys
      // are its own).
      QWidget* focus = QApplication::focusWidget();
      const bool mine = focus ? watched == focus && focus->window() == this : watched == this;
      if (!mine) break;
      auto* key = static_cast<QKeyEvent*>(event);
      if (event->type() == QEvent::KeyPress) return FormKeyDown(key);
      FormKeyUp(key);
      break;
    }
    default:
      break;
  }
  return QMainWindow::eventFilter(watched, event);
}

}  // namespace corvalen
