#include "settings/Unit2.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

#include "base/DesignUi.h"
#include "base/IntText.h"
#include "settings/PortNames.h"

namespace corvalen {
namespace {

// What a radio button's check mark and its gap take of the button's width.
constexpr int kIndicatorRoom = 22;
// The width each port's column gives to its device path on the "Com" page.
constexpr int kDeviceColumn = 74;

// The text after the last separator: the name a file dialog proposes.
QString FileNamePart(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

}  // namespace

TForm2::TForm2(Settings& settings, RunView run, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      messages_(messages),
      run_(std::move(run)) {
  setWindowTitle(QStringLiteral("Propaty"));
  setFont(DesignFont(12));
  setFixedSize(441, 318);

  auto* tabs = new QTabWidget(this);
  tabs->setGeometry(8, 8, 425, 264);
  tabs->addTab(BuildFilePage(), QStringLiteral("File"));
  tabs->addTab(BuildSoundPage(), QStringLiteral("Sound"));
  tabs->addTab(BuildFontPage(), QStringLiteral("Font"));
  tabs->addTab(BuildComPage(), QStringLiteral("Com"));

  Button2 = new QPushButton(QStringLiteral("OK"), this);
  Button2->setGeometry(272, 282, 75, 25);
  Button2->setDefault(true);
  Button2->setAutoDefault(true);
  Button3 = new QPushButton(QStringLiteral("Cansel"), this);
  Button3->setGeometry(356, 282, 75, 25);
  Button3->setAutoDefault(true);  // Enter presses the focused button, OK otherwise
  connect(Button2, &QPushButton::clicked, this, &TForm2::Button2Click);
  connect(Button3, &QPushButton::clicked, this, &TForm2::Button3Click);

  FormCreate();
}

QWidget* TForm2::BuildFilePage() {
  auto* page = new QWidget;
  // A labelled file name with its "Set" button, one row of a group.
  auto fileRow = [](QGroupBox* group, const QString& label, int y, QLineEdit*& edit,
                    QPushButton*& button) {
    MakeLabel(group, label, 15, 8, y + 2);
    edit = new QLineEdit(group);
    edit->setGeometry(80, y, 250, 22);
    button = new QPushButton(QStringLiteral("Set"), group);
    button->setGeometry(336, y - 1, 57, 24);
  };
  auto* save = new QGroupBox(QStringLiteral("Save File"), page);
  save->setGeometry(8, 8, 401, 90);
  fileRow(save, QStringLiteral("Lap data"), 22, Edit7, Button7);
  CheckBox1 = new QCheckBox(QStringLiteral("AutoSave"), save);
  CheckBox1->setGeometry(80, 56, 120, 20);

  auto* words = new QGroupBox(QStringLiteral("Words files"), page);
  words->setGeometry(8, 106, 401, 90);
  fileRow(words, QStringLiteral("Drivers"), 22, Edit5, Button5);
  fileRow(words, QStringLiteral("Comment"), 54, Edit6, Button6);

  connect(CheckBox1, &QCheckBox::clicked, this, &TForm2::CheckBox1Click);
  connect(Button7, &QPushButton::clicked, this, [this] { ChooseFile(Edit7, true); });
  connect(Button5, &QPushButton::clicked, this, [this] { ChooseFile(Edit5, true); });
  connect(Button6, &QPushButton::clicked, this, [this] { ChooseFile(Edit6, true); });
  return page;
}

QWidget* TForm2::BuildSoundPage() {
  auto* page = new QWidget;
  // One group: its three radio buttons, the file field and its "Set" button.
  auto group = [&](const QString& title, int y, QRadioButton*(&radios)[3], QLineEdit*& edit,
                   QPushButton*& button) {
    auto* box = new QGroupBox(title, page);
    box->setGeometry(8, y, 401, y == 8 ? 100 : 124);
    const QString captions[] = {QStringLiteral("No Sound"), QStringLiteral("Use Default"),
                                QStringLiteral("Use User Define")};
    for (int i = 0; i < 3; ++i) {
      radios[i] = new QRadioButton(captions[i], box);
      radios[i]->setFont(DesignFont(15));
      radios[i]->setGeometry(8 + i * 128, 20, 124, 22);
      CondenseToFit(radios[i], captions[i], 124 - kIndicatorRoom);
    }
    edit = new QLineEdit(box);
    edit->setGeometry(8, 50, 322, 22);
    button = new QPushButton(QStringLiteral("Set"), box);
    button->setGeometry(336, 49, 57, 24);
    return box;
  };
  QRadioButton* lap[3];
  group(QStringLiteral("Lap Sound"), 8, lap, Edit1, Button1);
  RadioButton1 = lap[0];
  RadioButton2 = lap[1];
  RadioButton3 = lap[2];
  QRadioButton* alarmRadios[3];
  QGroupBox* alarm = group(QStringLiteral("Notify Alarm Sound"), 112, alarmRadios, Edit2, Button4);
  RadioButton4 = alarmRadios[0];
  RadioButton5 = alarmRadios[1];
  RadioButton6 = alarmRadios[2];
  MakeLabel(alarm, QStringLiteral("Interval(sec)"), 15, 8, 90);
  Edit3 = new QLineEdit(alarm);
  Edit3->setGeometry(120, 88, 80, 22);
  Edit3->installEventFilter(this);

  // A changed file name means the user's file is wanted.
  connect(Edit1, &QLineEdit::textChanged, this, [this] { RadioButton3->setChecked(true); });
  connect(Edit2, &QLineEdit::textChanged, this, [this] { RadioButton6->setChecked(true); });
  connect(Button1, &QPushButton::clicked, this, [this] { ChooseFile(Edit1, false); });
  connect(Button4, &QPushButton::clicked, this, [this] { ChooseFile(Edit2, false); });
  return page;
}

QWidget* TForm2::BuildFontPage() {
  auto* page = new QWidget;
  auto* box = new QGroupBox(QStringLiteral("Lap List Font"), page);
  box->setGeometry(8, 8, 401, 100);
  MakeLabel(box, QStringLiteral(" Font Name"), 15, 8, 26);
  Edit8 = new QLineEdit(box);
  Edit8->setGeometry(96, 24, 234, 22);
  MakeLabel(box, QStringLiteral("Font Size"), 15, 8, 60);
  Edit4 = new QLineEdit(box);
  Edit4->setGeometry(96, 58, 60, 22);
  Button8 = new QPushButton(QStringLiteral("Select"), box);
  Button8->setGeometry(336, 23, 57, 24);
  connect(Button8, &QPushButton::clicked, this, &TForm2::Button8Click);
  return page;
}

QWidget* TForm2::BuildComPage() {
  auto* page = new QWidget;
  const char* bases[] = {"(0x3F8)", "(0x2F8)", "(0x3E8)", "(0x2E8)"};

  auto* port = new QGroupBox(QStringLiteral("Com Port"), page);
  port->setGeometry(8, 8, 401, 100);
  RadioButton11 = new QRadioButton(QStringLiteral("Disable"), port);
  RadioButton11->setGeometry(8, 20, 72, 22);
  auto* sw = new QGroupBox(QStringLiteral("Com Switch"), page);
  sw->setGeometry(8, 116, 401, 116);
  RadioButton12 = new QRadioButton(QStringLiteral("Disable"), sw);
  RadioButton12->setGeometry(8, 20, 72, 22);
  for (int i = 0; i < 4; ++i) {
    comPorts_[i] = new QRadioButton(QLatin1String(kSerialPorts[i]), port);
    comPorts_[i]->setGeometry(84 + i * 78, 20, 74, 22);
    switchPorts_[i] = new QRadioButton(QLatin1String(kSerialPorts[i]), sw);
    switchPorts_[i]->setGeometry(84 + i * 78, 20, 74, 22);
    MakeLabel(sw, QLatin1String(bases[i]), 12, 100 + i * 78, 42);
    // At most one port across both groups.
    connect(comPorts_[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) RadioButton12->setChecked(true);
    });
    connect(switchPorts_[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) RadioButton11->setChecked(true);
    });
  }
  RadioButton7 = comPorts_[0];
  RadioButton8 = comPorts_[1];
  RadioButton9 = comPorts_[2];
  RadioButton10 = comPorts_[3];
  RadioButton13 = switchPorts_[0];
  RadioButton14 = switchPorts_[1];
  RadioButton15 = switchPorts_[2];
  RadioButton16 = switchPorts_[3];
  MakeLabel(port, QStringLiteral("9600bps 8bit Parity none Stop bit 1"), 12, 8, 50);
  // Where each port leads, from "ports.cfg": the captions stay; the devices show below them.
  for (int i = 0; i < 4; ++i) {
    comDevices_[i] = MakeLabel(port, QString(), 10, 84 + i * 78, 72);
    switchDevices_[i] = MakeLabel(sw, QString(), 10, 84 + i * 78, 62);
  }
  return page;
}

// A long device path is shortened in the middle to its column; the whole path is in the tooltip.
void TForm2::ShowDevice(QLabel* label, const char* port) {
  const QString path = run_.deviceFor ? Local(run_.deviceFor(port)) : QString();
  label->setText(label->fontMetrics().elidedText(path, Qt::ElideMiddle, kDeviceColumn));
  label->setToolTip(path);
  label->adjustSize();
}

void TForm2::showEvent(QShowEvent* event) {
  FormCreate();
  if (!shownBefore_) {
    shownBefore_ = true;
    if (const QScreen* where = this->screen())
      move(where->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

// Fills every control from the settings. Setting a control raises its own rule as a user action
// would (a file name chooses "Use User Define"), so the radio choices come after the file names.
void TForm2::FormCreate() {
  if (const QScreen* screen = this->screen()) move(screen->availableGeometry().topLeft());

  Edit1->setText(Local(settings_.LapSoundFile));
  const std::string& lap = settings_.LapSoundMode;
  (lap == "2" ? RadioButton3 : lap == "1" ? RadioButton2 : RadioButton1)->setChecked(true);
  Edit2->setText(Local(settings_.AlarmSoundFile));
  const std::string& alarm = settings_.AlarmSoundMode;
  (alarm == "2" ? RadioButton6 : alarm == "1" ? RadioButton5 : RadioButton4)->setChecked(true);

  RadioButton11->setChecked(true);
  RadioButton12->setChecked(true);
  for (int i = 0; i < 4; ++i) {
    if (settings_.PortDesignator == kSerialPorts[i]) comPorts_[i]->setChecked(true);
    if (settings_.PortDesignator == kSwitchPorts[i]) switchPorts_[i]->setChecked(true);
    ShowDevice(comDevices_[i], kSerialPorts[i]);
    ShowDevice(switchDevices_[i], kSwitchPorts[i]);
  }

  Edit3->setText(QString::number(settings_.AlarmInterval));
  Edit4->setText(QString::number(settings_.ListFontSize));
  Edit8->setText(Local(settings_.ListFontName));
  CheckBox1->setChecked(settings_.AutoSave != 0);
  Edit5->setText(Local(settings_.DriversFile));
  Edit6->setText(Local(settings_.CommentsFile));

  lapDataFilledWhileRunning_ = run_.running();
  if (lapDataFilledWhileRunning_) {
    Edit7->setText(Local(settings_.SaveFileName));
    Edit7->setEnabled(CheckBox1->isChecked());
    Button7->setEnabled(CheckBox1->isChecked());
  } else {
    Edit7->setText(QStringLiteral("Counter Stop"));
    Edit7->setEnabled(false);
    Button7->setEnabled(false);
  }
}

void TForm2::CheckBox1Click() {
  const bool on = CheckBox1->isChecked() && !run_.ready();
  Edit7->setEnabled(on);
  Button7->setEnabled(on);
}

void TForm2::Edit3Exit() {
  if (const auto value = LeadingInteger(Bytes(Edit3->text()))) LastInterval_ = *value;
  Edit3->setText(QString::number(LastInterval_));
}

// The field is left when the focus moves to another control of the dialog; a message box or
// another window taking the focus is no leaving (the rule would rewrite the field behind the box).
bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == Edit3 && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason) Edit3Exit();
  }
  return QDialog::eventFilter(watched, event);
}

// Closing from the window frame counts as "Cansel"; Escape still does nothing.
void TForm2::closeEvent(QCloseEvent* event) {
  Button3Click();
  event->accept();
}

bool TForm2::TakeInteger(QLineEdit* field, int32_t& into) {
  const std::string text = Bytes(field->text());
  const auto value = TextToInt(text);
  if (!value) {
    messages_.ShowError("Corvalen", "'" + text + "' は整数ではありません。");
    return false;
  }
  into = *value;
  return true;
}

void TForm2::ChooseFile(QLineEdit* field, bool preset) {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("All Files (*)"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (preset) {
    dialog.setDirectory(StartFolder(settings_.SaveFolder));
    dialog.selectFile(FileNamePart(field->text()));
  } else if (!openFolder_.isEmpty()) {
    dialog.setDirectory(openFolder_);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  openFolder_ = dialog.directory().absolutePath();
  field->setText(dialog.selectedFiles().first());
}

void TForm2::Button8Click() {
  int32_t size = 0;
  if (!TakeInteger(Edit4, size)) return;
  // The stored face may be a design name rendered by its substitute: the dialog starts on the
  // face that is actually shown, and a face left as it was keeps its stored name.
  const QString shownFace = QFontInfo(FaceFont(Edit8->text())).family();
  QFont initial(shownFace);
  if (size > 0) initial.setPointSize(size);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, this);
  if (!ok) return;
  if (chosen.family() != shownFace) Edit8->setText(chosen.family());
  Edit4->setText(QString::number(chosen.pointSize()));
}

// Takes the values in a fixed order and stops at a number that does not convert, leaving the
// dialog open; what was taken before stays taken.
void TForm2::Button2Click() {
  Settings& s = settings_;
  if (RadioButton1->isChecked()) s.LapSoundMode = "0";
  if (RadioButton2->isChecked()) s.LapSoundMode = "1";
  if (RadioButton3->isChecked()) s.LapSoundMode = "2";
  s.LapSoundFile = BytesKeeping(s.LapSoundFile, Edit1->text());
  if (RadioButton4->isChecked()) s.AlarmSoundMode = "0";
  if (RadioButton5->isChecked()) s.AlarmSoundMode = "1";
  if (RadioButton6->isChecked()) s.AlarmSoundMode = "2";
  s.AlarmSoundFile = BytesKeeping(s.AlarmSoundFile, Edit2->text());

  s.PortDesignator.clear();
  for (int i = 0; i < 4 && s.PortDesignator.empty(); ++i)
    if (comPorts_[i]->isChecked()) s.PortDesignator = kSerialPorts[i];
  for (int i = 0; i < 4 && s.PortDesignator.empty(); ++i)
    if (switchPorts_[i]->isChecked()) s.PortDesignator = kSwitchPorts[i];

  if (!TakeInteger(Edit3, s.AlarmInterval)) return;
  s.ListFontName = BytesKeeping(s.ListFontName, Edit8->text());
  if (!TakeInteger(Edit4, s.ListFontSize)) return;

  s.AutoSave = CheckBox1->isChecked() ? 1 : 0;
  s.DriversFile =
      Edit5->text().isEmpty() ? DefaultDriversFile : BytesKeeping(s.DriversFile, Edit5->text());
  s.CommentsFile =
      Edit6->text().isEmpty() ? DefaultCommentsFile : BytesKeeping(s.CommentsFile, Edit6->text());

  // "Lap data" holds the file name only when it was filled while running; a run started by a
  // device while the dialog was open leaves "Counter Stop" in it, which is no file name.
  if (run_.running() && lapDataFilledWhileRunning_) {
    s.SaveFileName = BytesKeeping(s.SaveFileName, Edit7->text());
    const auto slash = s.SaveFileName.rfind('/');
    if (slash != std::string::npos) s.SaveFolder = s.SaveFileName.substr(0, slash + 1);
  }
  done(QDialog::Accepted);
}

void TForm2::Button3Click() { done(QDialog::Rejected); }

}  // namespace corvalen
