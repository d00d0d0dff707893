#include "Unit2.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QFocusEvent>
#include <QFontDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>

#include "IntText.h"
#include "PortNames.h"
#include "PortsConfig.h"

namespace corvalen {
namespace {

QString Local(const std::string& bytes) { return QString::fromLocal8Bit(bytes); }
std::string Bytes(const QString& text) { return text.toLocal8Bit().toStdString(); }

QFont DialogFont(int pixels) {
  QFont font;
  const QString face = QStringLiteral(u"ＭＳ Ｐゴシック");
  font.setFamilies(QStringList{face} + QFont::substitutes(face));
  font.setPixelSize(pixels);
  return font;
}

QLabel* Label(QWidget* parent, const QString& text, int x, int y, int pixels = 12) {
  auto* label = new QLabel(text, parent);
  label->setFont(DialogFont(pixels));
  label->move(x, y);
  label->adjustSize();
  return label;
}

// The text after the last separator: the name a file dialog proposes.
QString FileNamePart(const QString& path) {
  return path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
}

// A leading decimal integer as a formatted scan reads it: white space, one sign, digits up to the
// first other character. Nothing when no digit comes.
std::optional<int32_t> LeadingInteger(const std::string& text) {
  std::size_t i = 0;
  while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  std::size_t digits = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i, ++digits)
    value = std::min<int64_t>(value * 10 + (text[i] - '0'), int64_t{INT32_MAX} + 1);
  if (digits == 0) return std::nullopt;
  value = negative ? -value : value;
  return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

TForm2::TForm2(Settings& settings, const RunState& runState, Messages& messages, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint),
      settings_(settings),
      messages_(messages),
      runState_(runState) {
  setWindowTitle(QStringLiteral("Propaty"));
  setFont(DialogFont(12));
  setFixedSize(441, 318);

  auto* tabs = new QTabWidget(this);
  tabs->setGeometry(8, 8, 425, 264);
  tabs->addTab(BuildFilePage(), QStringLiteral("File"));
  tabs->addTab(BuildSoundPage(), QStringLiteral("Sound"));
  tabs->addTab(BuildFontPage(), QStringLiteral("Font"));
  tabs->addTab(BuildComPage(), QStringLiteral("Com"));

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setGeometry(272, 282, 75, 25);
  ok->setDefault(true);
  ok->setAutoDefault(true);
  buttons_[2] = ok;
  auto* cancel = new QPushButton(QStringLiteral("Cansel"), this);
  cancel->setGeometry(356, 282, 75, 25);
  cancel->setAutoDefault(false);
  buttons_[3] = cancel;
  connect(ok, &QPushButton::clicked, this, &TForm2::Button2Click);
  connect(cancel, &QPushButton::clicked, this, &TForm2::Button3Click);

  FormCreate();
}

// Ports 0..3 are COM1..COM4 under "Com Port", 4..7 the same ports under "Com Switch".
const char* TForm2::PortName(int i) { return i < 4 ? kSerialPorts[i] : kSwitchPorts[i - 4]; }
QRadioButton* TForm2::PortRadio(int i) const { return radios_[i < 4 ? 7 + i : 9 + i]; }

QLineEdit* TForm2::Edit(int n) const { return edits_[n]; }
QRadioButton* TForm2::RadioButton(int n) const { return radios_[n]; }
QPushButton* TForm2::Button(int n) const { return buttons_[n]; }

QWidget* TForm2::BuildFilePage() {
  auto* page = new QWidget;
  auto* save = new QGroupBox(QStringLiteral("Save File"), page);
  save->setGeometry(8, 8, 401, 90);
  Label(save, QStringLiteral("Lap data"), 8, 24, 15);
  edits_[7] = new QLineEdit(save);
  edits_[7]->setGeometry(80, 22, 250, 22);
  buttons_[7] = new QPushButton(QStringLiteral("Set"), save);
  buttons_[7]->setGeometry(336, 21, 57, 24);
  CheckBox1 = new QCheckBox(QStringLiteral("AutoSave"), save);
  CheckBox1->setGeometry(80, 56, 120, 20);

  auto* words = new QGroupBox(QStringLiteral("Words files"), page);
  words->setGeometry(8, 106, 401, 90);
  Label(words, QStringLiteral("Drivers"), 8, 24, 15);
  edits_[5] = new QLineEdit(words);
  edits_[5]->setGeometry(80, 22, 250, 22);
  buttons_[5] = new QPushButton(QStringLiteral("Set"), words);
  buttons_[5]->setGeometry(336, 21, 57, 24);
  Label(words, QStringLiteral("Comment"), 8, 56, 15);
  edits_[6] = new QLineEdit(words);
  edits_[6]->setGeometry(80, 54, 250, 22);
  buttons_[6] = new QPushButton(QStringLiteral("Set"), words);
  buttons_[6]->setGeometry(336, 53, 57, 24);

  connect(CheckBox1, &QCheckBox::clicked, this, &TForm2::CheckBox1Click);
  connect(buttons_[7], &QPushButton::clicked, this, [this] { ChooseFile(edits_[7], true); });
  connect(buttons_[5], &QPushButton::clicked, this, [this] { ChooseFile(edits_[5], true); });
  connect(buttons_[6], &QPushButton::clicked, this, [this] { ChooseFile(edits_[6], true); });
  return page;
}

QWidget* TForm2::BuildSoundPage() {
  auto* page = new QWidget;
  auto group = [&](const QString& title, int y, int first, int edit, int button) {
    auto* box = new QGroupBox(title, page);
    box->setGeometry(8, y, 401, y == 8 ? 100 : 124);
    const QString captions[] = {QStringLiteral("No Sound"), QStringLiteral("Use Default"),
                                QStringLiteral("Use User Define")};
    for (int i = 0; i < 3; ++i) {
      auto* radio = new QRadioButton(captions[i], box);
      radio->setFont(DialogFont(15));
      radio->setGeometry(8 + i * 128, 20, 124, 22);
      radios_[first + i] = radio;
    }
    edits_[edit] = new QLineEdit(box);
    edits_[edit]->setGeometry(8, 50, 322, 22);
    buttons_[button] = new QPushButton(QStringLiteral("Set"), box);
    buttons_[button]->setGeometry(336, 49, 57, 24);
    return box;
  };
  group(QStringLiteral("Lap Sound"), 8, 1, 1, 1);
  QGroupBox* alarm = group(QStringLiteral("Notify Alarm Sound"), 112, 4, 2, 4);
  Label(alarm, QStringLiteral("Interval(sec)"), 8, 90, 15);
  edits_[3] = new QLineEdit(alarm);
  edits_[3]->setGeometry(120, 88, 80, 22);
  edits_[3]->installEventFilter(this);

  // A changed file name means the user's file is wanted.
  connect(edits_[1], &QLineEdit::textChanged, this, [this] { radios_[3]->setChecked(true); });
  connect(edits_[2], &QLineEdit::textChanged, this, [this] { radios_[6]->setChecked(true); });
  connect(buttons_[1], &QPushButton::clicked, this, [this] { ChooseFile(edits_[1], false); });
  connect(buttons_[4], &QPushButton::clicked, this, [this] { ChooseFile(edits_[2], false); });
  return page;
}

QWidget* TForm2::BuildFontPage() {
  auto* page = new QWidget;
  auto* box = new QGroupBox(QStringLiteral("Lap List Font"), page);
  box->setGeometry(8, 8, 401, 100);
  Label(box, QStringLiteral(" Font Name"), 8, 26, 15);
  edits_[8] = new QLineEdit(box);
  edits_[8]->setGeometry(96, 24, 234, 22);
  Label(box, QStringLiteral("Font Size"), 8, 60, 15);
  edits_[4] = new QLineEdit(box);
  edits_[4]->setGeometry(96, 58, 60, 22);
  buttons_[8] = new QPushButton(QStringLiteral("Select"), box);
  buttons_[8]->setGeometry(336, 23, 57, 24);
  connect(buttons_[8], &QPushButton::clicked, this, &TForm2::Button8Click);
  return page;
}

QWidget* TForm2::BuildComPage() {
  auto* page = new QWidget;
  const char* bases[] = {"(0x3F8)", "(0x2F8)", "(0x3E8)", "(0x2E8)"};

  auto* port = new QGroupBox(QStringLiteral("Com Port"), page);
  port->setGeometry(8, 8, 401, 100);
  radios_[11] = new QRadioButton(QStringLiteral("Disable"), port);
  radios_[11]->setGeometry(8, 20, 72, 22);
  auto* sw = new QGroupBox(QStringLiteral("Com Switch"), page);
  sw->setGeometry(8, 116, 401, 116);
  radios_[12] = new QRadioButton(QStringLiteral("Disable"), sw);
  radios_[12]->setGeometry(8, 20, 72, 22);
  for (int i = 0; i < 4; ++i) {
    radios_[7 + i] = new QRadioButton(QLatin1String(kSerialPorts[i]), port);
    radios_[7 + i]->setGeometry(84 + i * 78, 20, 74, 22);
    radios_[13 + i] = new QRadioButton(QLatin1String(kSerialPorts[i]), sw);
    radios_[13 + i]->setGeometry(84 + i * 78, 20, 74, 22);
    Label(sw, QLatin1String(bases[i]), 100 + i * 78, 42);
    connect(radios_[7 + i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) radios_[12]->setChecked(true);
    });
    connect(radios_[13 + i], &QRadioButton::toggled, this, [this](bool on) {
      if (on) radios_[11]->setChecked(true);
    });
  }
  Label(port, QStringLiteral("9600bps 8bit Parity none Stop bit 1"), 8, 50);
  // Where each port leads, from "ports.cfg": the captions stay; the devices show below them.
  for (int i = 0; i < 4; ++i) {
    devices_[i] = Label(port, QString(), 84 + i * 78, 72, 10);
    devices_[4 + i] = Label(sw, QString(), 84 + i * 78, 62, 10);
  }
  return page;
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

  edits_[1]->setText(Local(settings_.LapSoundFile));
  const std::string& lap = settings_.LapSoundMode;
  radios_[lap == "2" ? 3 : lap == "1" ? 2 : 1]->setChecked(true);
  edits_[2]->setText(Local(settings_.AlarmSoundFile));
  const std::string& alarm = settings_.AlarmSoundMode;
  radios_[alarm == "2" ? 6 : alarm == "1" ? 5 : 4]->setChecked(true);

  radios_[11]->setChecked(true);
  radios_[12]->setChecked(true);
  for (int i = 0; i < 8; ++i) {
    if (settings_.PortDesignator == PortName(i)) PortRadio(i)->setChecked(true);
    devices_[i]->setText(Local(DevicePathFor(PortName(i), settings_.ProgramFolder)));
    devices_[i]->adjustSize();
  }

  edits_[3]->setText(QString::number(settings_.AlarmInterval));
  edits_[4]->setText(QString::number(settings_.ListFontSize));
  edits_[8]->setText(Local(settings_.ListFontName));
  CheckBox1->setChecked(settings_.AutoSave != 0);
  edits_[5]->setText(Local(settings_.DriversFile));
  edits_[6]->setText(Local(settings_.CommentsFile));

  lapDataFilledWhileRunning_ = runState_ == RunState::Running;
  if (lapDataFilledWhileRunning_) {
    edits_[7]->setText(Local(settings_.SaveFileName));
    edits_[7]->setEnabled(CheckBox1->isChecked());
    buttons_[7]->setEnabled(CheckBox1->isChecked());
  } else {
    edits_[7]->setText(QStringLiteral("Counter Stop"));
    edits_[7]->setEnabled(false);
    buttons_[7]->setEnabled(false);
  }
}

void TForm2::CheckBox1Click() {
  const bool on = CheckBox1->isChecked() && runState_ != RunState::Ready;
  edits_[7]->setEnabled(on);
  buttons_[7]->setEnabled(on);
}

void TForm2::Edit3Exit() {
  if (const auto value = LeadingInteger(Bytes(edits_[3]->text()))) LastInterval_ = *value;
  edits_[3]->setText(QString::number(LastInterval_));
}

bool TForm2::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edits_[3] && event->type() == QEvent::FocusOut) Edit3Exit();
  return QDialog::eventFilter(watched, event);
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
    dialog.setDirectory(Local(settings_.SaveFolder));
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
  if (!TakeInteger(edits_[4], size)) return;
  QFont initial;
  initial.setFamily(edits_[8]->text());
  if (size > 0) initial.setPointSize(size);
  bool ok = false;
  const QFont chosen = QFontDialog::getFont(&ok, initial, this);
  if (!ok) return;
  edits_[8]->setText(chosen.family());
  edits_[4]->setText(QString::number(chosen.pointSize()));
}

// Takes the values in a fixed order and stops at a number that does not convert, leaving the
// dialog open; what was taken before stays taken.
void TForm2::Button2Click() {
  Settings& s = settings_;
  if (radios_[1]->isChecked()) s.LapSoundMode = "0";
  if (radios_[2]->isChecked()) s.LapSoundMode = "1";
  if (radios_[3]->isChecked()) s.LapSoundMode = "2";
  s.LapSoundFile = Bytes(edits_[1]->text());
  if (radios_[4]->isChecked()) s.AlarmSoundMode = "0";
  if (radios_[5]->isChecked()) s.AlarmSoundMode = "1";
  if (radios_[6]->isChecked()) s.AlarmSoundMode = "2";
  s.AlarmSoundFile = Bytes(edits_[2]->text());

  s.PortDesignator.clear();
  for (int i = 0; i < 8 && s.PortDesignator.empty(); ++i)
    if (PortRadio(i)->isChecked()) s.PortDesignator = PortName(i);

  if (!TakeInteger(edits_[3], s.AlarmInterval)) return;
  s.ListFontName = Bytes(edits_[8]->text());
  if (!TakeInteger(edits_[4], s.ListFontSize)) return;

  s.AutoSave = CheckBox1->isChecked() ? 1 : 0;
  s.DriversFile = edits_[5]->text().isEmpty() ? DefaultDriversFile : Bytes(edits_[5]->text());
  s.CommentsFile = edits_[6]->text().isEmpty() ? DefaultCommentsFile : Bytes(edits_[6]->text());

  // "Lap data" holds the file name only when it was filled while running; a run started by a
  // device while the dialog was open leaves "Counter Stop" in it, which is no file name.
  if (runState_ == RunState::Running && lapDataFilledWhileRunning_) {
    s.SaveFileName = Bytes(edits_[7]->text());
    const auto slash = s.SaveFileName.rfind('/');
    if (slash != std::string::npos) s.SaveFolder = s.SaveFileName.substr(0, slash + 1);
  }
  done(QDialog::Accepted);
}

void TForm2::Button3Click() { done(QDialog::Rejected); }

}  // namespace corvalen
