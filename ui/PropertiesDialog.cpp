#include "ui/PropertiesDialog.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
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
#include <cmath>

#include "ui/WindowLook.h"
#include "core/IntText.h"
#include "core/PathText.h"
#include "core/DeviceShortName.h"
#include "core/PortNames.h"
#include "core/Settings.h"

namespace corvalen {
namespace {

// What a radio button's check mark and its gap take of the button's width.
constexpr int kIndicatorRoom = 22;
// The stint rules reach 100 hours at most, as "corvalen.ini" keeps them.
constexpr int kLongestStintRuleMinutes = 100 * 60;
// The width each port's column gives to its device path on the "Com" page.
constexpr int kDeviceColumn = 74;

}  // namespace

PropertiesDialog::PropertiesDialog(RunView run, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      messages_(messages),
      run_(std::move(run)) {
  setWindowTitle(QStringLiteral("Propaty"));
  setFont(WindowFont(12));
  setFixedSize(441, 348);

  auto* tabs = new QTabWidget(this);
  tabs->setGeometry(8, 8, 425, 294);
  tabs->addTab(BuildFilePage(), QStringLiteral("File"));
  tabs->addTab(BuildSoundPage(), QStringLiteral("Sound"));
  tabs->addTab(BuildFontPage(), QStringLiteral("Font"));
  tabs->addTab(BuildComPage(), QStringLiteral("Com"));
  tabs->addTab(BuildStintsPage(), QStringLiteral("Stints"));

  okButton = new QPushButton(QStringLiteral("OK"), this);
  okButton->setGeometry(272, 312, 75, 25);
  okButton->setDefault(true);
  okButton->setAutoDefault(true);
  cancelButton = new QPushButton(QStringLiteral("Cansel"), this);
  cancelButton->setGeometry(356, 312, 75, 25);
  cancelButton->setAutoDefault(true);  // Enter presses the focused button, OK otherwise
  connect(okButton, &QPushButton::clicked, this, &PropertiesDialog::Ok);
  connect(cancelButton, &QPushButton::clicked, this, &PropertiesDialog::Cancel);

  Fill();
}

QWidget* PropertiesDialog::BuildFilePage() {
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
  fileRow(save, QStringLiteral("Lap data"), 22, lapDataFile, setLapDataFile);
  autoSave = new QCheckBox(QStringLiteral("AutoSave"), save);
  autoSave->setGeometry(80, 56, 120, 20);

  auto* words = new QGroupBox(QStringLiteral("Words files"), page);
  words->setGeometry(8, 106, 401, 90);
  fileRow(words, QStringLiteral("Drivers"), 22, driversFile, setDriversFile);
  fileRow(words, QStringLiteral("Comment"), 54, commentsFile, setCommentsFile);

  connect(autoSave, &QCheckBox::clicked, this, &PropertiesDialog::AutoSaveClicked);
  connect(setLapDataFile, &QPushButton::clicked, this, [this] { ChooseFile(lapDataFile, true); });
  connect(setDriversFile, &QPushButton::clicked, this, [this] { ChooseFile(driversFile, true); });
  connect(setCommentsFile, &QPushButton::clicked, this, [this] { ChooseFile(commentsFile, true); });
  return page;
}

QWidget* PropertiesDialog::BuildSoundPage() {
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
      radios[i]->setFont(WindowFont(15));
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
  group(QStringLiteral("Lap Sound"), 8, lap, lapSoundFile, setLapSound);
  lapSoundNone = lap[0];
  lapSoundDefault = lap[1];
  lapSoundUser = lap[2];
  QRadioButton* alarmRadios[3];
  QGroupBox* alarm =
      group(QStringLiteral("Notify Alarm Sound"), 112, alarmRadios, alarmSoundFile, setAlarmSound);
  alarmSoundNone = alarmRadios[0];
  alarmSoundDefault = alarmRadios[1];
  alarmSoundUser = alarmRadios[2];
  MakeLabel(alarm, QStringLiteral("Interval(sec)"), 15, 8, 90);
  alarmInterval = new QLineEdit(alarm);
  alarmInterval->setGeometry(120, 88, 80, 22);
  alarmInterval->installEventFilter(this);

  // A changed file name means the user's file is wanted.
  connect(lapSoundFile, &QLineEdit::textChanged, this, [this] { lapSoundUser->setChecked(true); });
  connect(alarmSoundFile, &QLineEdit::textChanged, this,
          [this] { alarmSoundUser->setChecked(true); });
  connect(setLapSound, &QPushButton::clicked, this, [this] { ChooseFile(lapSoundFile, false); });
  connect(setAlarmSound, &QPushButton::clicked, this,
          [this] { ChooseFile(alarmSoundFile, false); });
  return page;
}

QWidget* PropertiesDialog::BuildFontPage() {
  auto* page = new QWidget;
  auto* box = new QGroupBox(QStringLiteral("Lap List Font"), page);
  box->setGeometry(8, 8, 401, 100);
  MakeLabel(box, QStringLiteral(" Font Name"), 15, 8, 26);
  listFontName = new QLineEdit(box);
  listFontName->setGeometry(96, 24, 234, 22);
  MakeLabel(box, QStringLiteral("Font Size"), 15, 8, 60);
  listFontSize = new QLineEdit(box);
  listFontSize->setGeometry(96, 58, 60, 22);
  selectFont = new QPushButton(QStringLiteral("Select"), box);
  selectFont->setGeometry(336, 23, 57, 24);
  connect(selectFont, &QPushButton::clicked, this, &PropertiesDialog::SelectFont);
  return page;
}

QWidget* PropertiesDialog::BuildStintsPage() {
  auto* page = new QWidget;
  auto* box = new QGroupBox(QStringLiteral("Stint Rules"), page);
  box->setGeometry(8, 8, 401, 124);
  const auto minutes = [box](int y) {
    auto* field = new QDoubleSpinBox(box);
    field->setGeometry(200, y, 100, 24);
    field->setDecimals(1);
    field->setRange(0.0, kLongestStintRuleMinutes);
    field->setSuffix(QStringLiteral(" min"));
    field->setSpecialValueText(QStringLiteral("Off"));
    return field;
  };
  MakeLabel(box, QStringLiteral("Maximum stint"), 15, 8, 28, 186);
  maxStint = minutes(24);
  MakeLabel(box, QStringLiteral("Minimum drive time"), 15, 8, 62, 186);
  minDrive = minutes(58);
  auto* note = new QLabel(QStringLiteral("Per driver, over the whole run. Off: no rule."), box);
  note->setGeometry(8, 92, 385, 22);
  return page;
}

QWidget* PropertiesDialog::BuildComPage() {
  auto* page = new QWidget;
  const char* bases[] = {"(0x3F8)", "(0x2F8)", "(0x3E8)", "(0x2E8)"};

  auto* port = new QGroupBox(QStringLiteral("Com Port"), page);
  port->setGeometry(8, 8, 401, 100);
  comPortDisabled = new QRadioButton(QStringLiteral("Disable"), port);
  comPortDisabled->setGeometry(8, 20, 72, 22);
  auto* sw = new QGroupBox(QStringLiteral("Com Switch"), page);
  sw->setGeometry(8, 116, 401, 90);
  switchDisabled = new QRadioButton(QStringLiteral("Disable"), sw);
  switchDisabled->setGeometry(8, 20, 72, 22);
  for (int i = 0; i < 4; ++i) {
    comPorts[i] = new QRadioButton(QLatin1String(kSerialPorts[i]), port);
    comPorts[i]->setGeometry(84 + i * 78, 20, 74, 22);
    switchPorts[i] = new QRadioButton(QLatin1String(kSerialPorts[i]), sw);
    switchPorts[i]->setGeometry(84 + i * 78, 20, 74, 22);
    MakeLabel(sw, QLatin1String(bases[i]), 12, 100 + i * 78, 42);
    // At most one port across both groups.
    connect(comPorts[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) switchDisabled->setChecked(true);
    });
    connect(switchPorts[i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) comPortDisabled->setChecked(true);
    });
  }
  MakeLabel(port, QStringLiteral("9600bps 8bit Parity none Stop bit 1"), 12, 8, 50);
  // Where each port leads, from "ports.cfg": the captions stay; the devices show below them.
  for (int i = 0; i < 4; ++i) {
    comDevices_[i] = MakeLabel(port, QString(), 10, 84 + i * 78, 72);
    switchDevices_[i] = MakeLabel(sw, QString(), 10, 84 + i * 78, 62);
  }

  // The device of the port checked: one of those present, or a path typed in.
  portDeviceLabel_ = MakeLabel(page, QString(), 12, 8, 218);
  portDevice = new QComboBox(page);
  portDevice->setEditable(true);
  portDevice->setInsertPolicy(QComboBox::NoInsert);
  portDevice->setGeometry(96, 214, 313, 24);

  // A device lap sooner than this after the lap before is a double detection: not taken.
  MakeLabel(page, QStringLiteral("Minimum lap"), 12, 8, 248);
  minimumLap = new QDoubleSpinBox(page);
  minimumLap->setGeometry(96, 244, 100, 24);
  minimumLap->setDecimals(1);
  minimumLap->setRange(0.0, kLongestMinimumLapMs / 1000.0);
  minimumLap->setSingleStep(0.5);
  minimumLap->setSuffix(QStringLiteral(" s"));
  minimumLap->setSpecialValueText(QStringLiteral("Off"));
  for (QRadioButton* button : {comPortDisabled, switchDisabled})
    connect(button, &QRadioButton::toggled, this, [this] { ShowDeviceChoice(); });
  for (int i = 0; i < 4; ++i)
    for (QRadioButton* button : {comPorts[i], switchPorts[i]})
      connect(button, &QRadioButton::toggled, this, [this](bool on) {
        if (on) ShowDeviceChoice();
      });
  return page;
}

// What the field shows when another port is checked: that port's pick, or where it leads now.
void PropertiesDialog::ShowDeviceChoice() {
  KeepDeviceChoice();
  devicePort_.clear();
  for (int i = 0; i < 4; ++i) {
    if (comPorts[i]->isChecked()) devicePort_ = kSerialPorts[i];
    if (switchPorts[i]->isChecked()) devicePort_ = kSwitchPorts[i];
  }
  portDevice->setEnabled(!devicePort_.empty());
  portDeviceLabel_->setText(devicePort_.empty() ? QStringLiteral("Device")
                                                : Local(devicePort_) + QStringLiteral(" device"));
  portDeviceLabel_->adjustSize();
  const QSignalBlocker quiet(portDevice);
  portDevice->clear();
  if (devicePort_.empty()) return;
  if (run_.devices)
    for (const auto& [path, label] : run_.devices()) portDevice->addItem(Local(label), Local(path));
  const auto picked = devicesPicked_.find(devicePort_);
  const std::string current = picked != devicesPicked_.end() ? picked->second
                              : run_.deviceFor               ? run_.deviceFor(devicePort_)
                                                             : std::string();
  const int listed = portDevice->findData(Local(current));
  if (listed >= 0)
    portDevice->setCurrentIndex(listed);
  else
    portDevice->setEditText(Local(current));
}

// A listed device stands for its path; anything else is a path typed in.
void PropertiesDialog::KeepDeviceChoice() {
  if (devicePort_.empty()) return;
  const int index = portDevice->currentIndex();
  const bool listed = index >= 0 && portDevice->itemText(index) == portDevice->currentText();
  const QString path =
      listed ? portDevice->itemData(index).toString() : portDevice->currentText().trimmed();
  devicesPicked_[devicePort_] = Bytes(path);
}

// A device path too long for its column shows what tells it from the others (maker, model,
// serial number), shortened in the middle if need be; the whole path is in the tooltip.
void PropertiesDialog::ShowDevice(QLabel* label, const char* port) {
  const std::string device = run_.deviceFor ? run_.deviceFor(port) : std::string();
  const QString path = Local(device);
  const QFontMetrics metrics = label->fontMetrics();
  const QString shown =
      metrics.horizontalAdvance(path) <= kDeviceColumn
          ? path
          : metrics.elidedText(Local(DeviceShortName(device)), Qt::ElideMiddle, kDeviceColumn);
  label->setText(shown);
  label->setToolTip(path);
  label->adjustSize();
}

// Every showing opens over the main window, on its screen, wherever it was moved to since.
void PropertiesDialog::showEvent(QShowEvent* event) {
  Fill();
  if (parentWidget()) {
    PlaceOver(this, parentWidget()->window());
  } else if (const QScreen* where = this->screen()) {
    move(where->availableGeometry().center() - rect().center());
  }
  QDialog::showEvent(event);
}

// Fills every control from the settings. Setting a control raises its own rule as a user action
// would (a file name chooses "Use User Define"), so the radio choices come after the file names.
void PropertiesDialog::Fill() {
  lapSoundFile->setText(Local(settings_.LapSoundFile));
  const std::string& lap = settings_.LapSoundMode;
  (lap == "2" ? lapSoundUser : lap == "1" ? lapSoundDefault : lapSoundNone)->setChecked(true);
  alarmSoundFile->setText(Local(settings_.AlarmSoundFile));
  const std::string& alarm = settings_.AlarmSoundMode;
  (alarm == "2"   ? alarmSoundUser
   : alarm == "1" ? alarmSoundDefault
                  : alarmSoundNone)
      ->setChecked(true);

  devicePort_.clear();
  devicesPicked_.clear();
  comPortDisabled->setChecked(true);
  switchDisabled->setChecked(true);
  for (int i = 0; i < 4; ++i) {
    if (settings_.PortDesignator == kSerialPorts[i]) comPorts[i]->setChecked(true);
    if (settings_.PortDesignator == kSwitchPorts[i]) switchPorts[i]->setChecked(true);
    ShowDevice(comDevices_[i], kSerialPorts[i]);
    ShowDevice(switchDevices_[i], kSwitchPorts[i]);
  }

  alarmInterval->setText(QString::number(settings_.AlarmInterval));
  listFontSize->setText(QString::number(settings_.ListFontSize));
  listFontName->setText(Local(settings_.ListFontName));
  autoSave->setChecked(settings_.AutoSave != 0);
  minimumLap->setValue(settings_.MinimumLapMs / 1000.0);
  maxStint->setValue(stintRules_.maxStintMs / 60000.0);
  minDrive->setValue(stintRules_.minDriveMs / 60000.0);
  // A rule written in "corvalen.ini" finer than the field shows stays as it is unless changed.
  shownStintMinutes_[0] = maxStint->value();
  shownStintMinutes_[1] = minDrive->value();
  driversFile->setText(Local(settings_.DriversFile));
  commentsFile->setText(Local(settings_.CommentsFile));

  lapDataFilledWhileRunning_ = run_.running();
  if (lapDataFilledWhileRunning_) {
    lapDataFile->setText(Local(settings_.SaveFileName));
    lapDataFile->setEnabled(autoSave->isChecked());
    setLapDataFile->setEnabled(autoSave->isChecked());
  } else {
    lapDataFile->setText(QStringLiteral("Counter Stop"));
    lapDataFile->setEnabled(false);
    setLapDataFile->setEnabled(false);
  }
}

void PropertiesDialog::AutoSaveClicked() {
  const bool on = autoSave->isChecked() && !run_.ready();
  lapDataFile->setEnabled(on);
  setLapDataFile->setEnabled(on);
}

void PropertiesDialog::AlarmIntervalLeft() {
  if (const auto value = LeadingInteger(Bytes(alarmInterval->text()))) lastInterval_ = *value;
  alarmInterval->setText(QString::number(lastInterval_));
}

// The field is left when the focus moves to another control of the dialog; a message box or
// another window taking the focus is no leaving (the rule would rewrite the field behind the box).
bool PropertiesDialog::eventFilter(QObject* watched, QEvent* event) {
  if (watched == alarmInterval && event->type() == QEvent::FocusOut) {
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
      AlarmIntervalLeft();
  }
  return QDialog::eventFilter(watched, event);
}

// Closing from the window frame counts as "Cansel", as Escape does.
void PropertiesDialog::closeEvent(QCloseEvent* event) {
  Cancel();
  event->accept();
}

bool PropertiesDialog::TakeInteger(QLineEdit* field, int32_t& into) {
  const std::string text = Bytes(field->text());
  const auto value = TextToInt(text);
  if (!value) {
    messages_.ShowError("Corvalen", "'" + text + "' は整数ではありません。");
    return false;
  }
  into = *value;
  return true;
}

void PropertiesDialog::ChooseFile(QLineEdit* field, bool preset) {
  QFileDialog dialog(this);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setNameFilter(QStringLiteral("All Files (*)"));
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (preset) {
    dialog.setDirectory(StartFolder(settings_.SaveFolder));
    dialog.selectFile(Local(NamePart(Bytes(field->text()))));
  } else if (!openFolder_.isEmpty()) {
    dialog.setDirectory(openFolder_);
  }
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  openFolder_ = dialog.directory().absolutePath();
  field->setText(dialog.selectedFiles().first());
}

void PropertiesDialog::SelectFont() {
  int32_t size = 0;
  if (!TakeInteger(listFontSize, size)) return;
  // The stored face may be a design name rendered by its substitute: the dialog starts on the
  // face that is actually shown, and a face left as it was keeps its stored name.
  const QString shownFace = QFontInfo(FaceFont(listFontName->text())).family();
  QFont initial(shownFace);
  if (size > 0) initial.setPointSize(size);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, this);
  if (!ok) return;
  if (chosen.family() != shownFace) listFontName->setText(chosen.family());
  listFontSize->setText(QString::number(chosen.pointSize()));
}

std::optional<Settings> PropertiesDialog::Edit(const Settings& current) {
  settings_ = current;
  lapDataFileTaken_ = false;
  if (exec() != QDialog::Accepted) return std::nullopt;
  return settings_;
}

// Takes the values in a fixed order into a copy; a number that does not convert is said and
// leaves the dialog open with nothing taken.
void PropertiesDialog::Ok() {
  Settings s = settings_;
  if (lapSoundNone->isChecked()) s.LapSoundMode = "0";
  if (lapSoundDefault->isChecked()) s.LapSoundMode = "1";
  if (lapSoundUser->isChecked()) s.LapSoundMode = "2";
  s.LapSoundFile = BytesKeeping(s.LapSoundFile, lapSoundFile->text());
  if (alarmSoundNone->isChecked()) s.AlarmSoundMode = "0";
  if (alarmSoundDefault->isChecked()) s.AlarmSoundMode = "1";
  if (alarmSoundUser->isChecked()) s.AlarmSoundMode = "2";
  s.AlarmSoundFile = BytesKeeping(s.AlarmSoundFile, alarmSoundFile->text());

  s.PortDesignator.clear();
  for (int i = 0; i < 4 && s.PortDesignator.empty(); ++i)
    if (comPorts[i]->isChecked()) s.PortDesignator = kSerialPorts[i];
  for (int i = 0; i < 4 && s.PortDesignator.empty(); ++i)
    if (switchPorts[i]->isChecked()) s.PortDesignator = kSwitchPorts[i];

  if (!TakeInteger(alarmInterval, s.AlarmInterval)) return;
  s.ListFontName = BytesKeeping(s.ListFontName, listFontName->text());
  if (!TakeInteger(listFontSize, s.ListFontSize)) return;

  s.AutoSave = autoSave->isChecked() ? 1 : 0;
  s.MinimumLapMs = static_cast<int32_t>(std::lround(minimumLap->value() * 1000.0));
  s.DriversFile = driversFile->text().isEmpty() ? DefaultDriversFile
                                                : BytesKeeping(s.DriversFile, driversFile->text());
  s.CommentsFile = commentsFile->text().isEmpty()
                       ? DefaultCommentsFile
                       : BytesKeeping(s.CommentsFile, commentsFile->text());

  // "Lap data" holds the file name only when it was filled while running; a run started by a
  // device while the dialog was open leaves "Counter Stop" in it, which is no file name.
  if (run_.running() && lapDataFilledWhileRunning_) {
    s.SaveFileName = BytesKeeping(s.SaveFileName, lapDataFile->text());
    if (const std::string folder = FolderPart(s.SaveFileName); !folder.empty())
      s.SaveFolder = folder;
    lapDataFileTaken_ = true;
  }
  KeepDeviceChoice();
  devicesTaken_.clear();
  for (const auto& [port, path] : devicesPicked_)
    if (!path.empty() && (!run_.deviceFor || run_.deviceFor(port) != path))
      devicesTaken_[port] = path;
  settings_ = std::move(s);
  if (maxStint->value() != shownStintMinutes_[0])
    stintRules_.maxStintMs = std::llround(maxStint->value() * 60000.0);
  if (minDrive->value() != shownStintMinutes_[1])
    stintRules_.minDriveMs = std::llround(minDrive->value() * 60000.0);
  done(QDialog::Accepted);
}

void PropertiesDialog::Cancel() { done(QDialog::Rejected); }

}  // namespace corvalen
