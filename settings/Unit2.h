#pragma once

#include <QDialog>
#include <functional>
#include <string>

#include "settings/Messages.h"
#include "settings/Settings.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvalen {

// The properties dialog: every setting on four tab pages. Each showing fills the controls from
// the settings; OK takes them back into the settings (the caller then saves and applies them);
// "Cansel" and Escape store nothing.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  // What the dialog asks of the run, live: at the showing and at OK the stopwatch's state decides
  // what "Lap data" means; the "Com" page shows where each port name leads.
  struct RunView {
    std::function<bool()> running;
    std::function<bool()> ready;
    std::function<std::string(const std::string& port)> deviceFor;
  };

  TForm2(Settings& settings, RunView run, Messages& messages, QWidget* parent = nullptr);

  // Handlers, named after their controls.
  void FormCreate();
  void Button2Click();  // OK
  void Button3Click();  // Cansel
  void Edit3Exit();
  void CheckBox1Click();

  int32_t LastInterval() const { return LastInterval_; }

  // The controls, named as in the window design.
  QLineEdit* Edit1 = nullptr;            // lap sound file
  QLineEdit* Edit2 = nullptr;            // alarm sound file
  QLineEdit* Edit3 = nullptr;            // alarm interval
  QLineEdit* Edit4 = nullptr;            // list font size
  QLineEdit* Edit5 = nullptr;            // drivers file
  QLineEdit* Edit6 = nullptr;            // comments file
  QLineEdit* Edit7 = nullptr;            // lap data file
  QLineEdit* Edit8 = nullptr;            // list font name
  QCheckBox* CheckBox1 = nullptr;        // AutoSave
  QRadioButton* RadioButton1 = nullptr;  // lap sound: none, default, user's file
  QRadioButton* RadioButton2 = nullptr;
  QRadioButton* RadioButton3 = nullptr;
  QRadioButton* RadioButton4 = nullptr;  // alarm sound: none, default, user's file
  QRadioButton* RadioButton5 = nullptr;
  QRadioButton* RadioButton6 = nullptr;
  QRadioButton* RadioButton7 = nullptr;  // "Com Port": COM1..COM4
  QRadioButton* RadioButton8 = nullptr;
  QRadioButton* RadioButton9 = nullptr;
  QRadioButton* RadioButton10 = nullptr;
  QRadioButton* RadioButton11 = nullptr;  // "Com Port": Disable
  QRadioButton* RadioButton12 = nullptr;  // "Com Switch": Disable
  QRadioButton* RadioButton13 = nullptr;  // "Com Switch": COM1..COM4
  QRadioButton* RadioButton14 = nullptr;
  QRadioButton* RadioButton15 = nullptr;
  QRadioButton* RadioButton16 = nullptr;
  QPushButton* Button1 = nullptr;  // "Set" lap sound
  QPushButton* Button2 = nullptr;  // OK
  QPushButton* Button3 = nullptr;  // Cansel
  QPushButton* Button4 = nullptr;  // "Set" alarm sound
  QPushButton* Button5 = nullptr;  // "Set" drivers
  QPushButton* Button6 = nullptr;  // "Set" comments
  QPushButton* Button7 = nullptr;  // "Set" lap data
  QPushButton* Button8 = nullptr;  // "Select" font

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override {}  // Escape does nothing; only "Cansel" cancels
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildFilePage();
  QWidget* BuildSoundPage();
  QWidget* BuildFontPage();
  QWidget* BuildComPage();
  void ShowDevice(QLabel* label, const char* port);
  void ChooseFile(QLineEdit* field, bool preset);
  void Button8Click();
  bool TakeInteger(QLineEdit* field, int32_t& into);

  Settings& settings_;
  Messages& messages_;
  RunView run_;
  bool shownBefore_ = false;
  bool lapDataFilledWhileRunning_ = false;
  int32_t LastInterval_ = 0;
  QString openFolder_;

  // The port buttons of each group in port order, COM1..COM4, and where each port leads.
  QRadioButton* comPorts_[4] = {};
  QRadioButton* switchPorts_[4] = {};
  QLabel* comDevices_[4] = {};
  QLabel* switchDevices_[4] = {};
};

}  // namespace corvalen
