#pragma once

#include <QDialog>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Messages.h"
#include "core/Settings.h"
#include "core/StintBook.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace corvalen {

// The properties dialog: every setting on five tab pages (the fifth, "Stints", holds the race's
// stint rules, which live in "corvalen.ini" rather than "lap.cfg"). Edit() fills the controls
// from the settings it is given and hands the changed settings back on OK; the caller applies
// them. "Cansel", the window frame and a number that does not convert hand nothing back.
class PropertiesDialog : public QDialog {
  Q_OBJECT

 public:
  // What the dialog asks of the run, live: at the showing and at OK the stopwatch's state decides
  // what "Lap data" means; the "Com" page shows where each port name leads.
  struct RunView {
    std::function<bool()> running;
    std::function<bool()> ready;
    std::function<std::string(const std::string& port)> deviceFor;
    // The serial devices present: the path to map a port to, and the words to show.
    std::function<std::vector<std::pair<std::string, std::string>>()> devices;
  };

  PropertiesDialog(RunView run, Messages& messages, QWidget* parent = nullptr);

  // Runs the dialog on a copy of `current`; the settings OK took, or nothing.
  std::optional<Settings> Edit(const Settings& current);
  // The stint rules the "Stints" page shows at the next Edit(), and what its OK took.
  void SetStintRules(const StintRules& rules) { stintRules_ = rules; }
  const StintRules& StintRulesTaken() const { return stintRules_; }
  // Whether OK took a lap data file name (only one filled in while the watch ran).
  bool LapDataFileTaken() const { return lapDataFileTaken_; }
  // The devices OK took for port names ("COM1", "SW2"), where they differ from "ports.cfg".
  const std::map<std::string, std::string>& PortDevicesTaken() const { return devicesTaken_; }

  // Handlers.
  void Fill();
  void Ok();
  void Cancel();
  void AlarmIntervalLeft();
  void AutoSaveClicked();

  int32_t LastInterval() const { return lastInterval_; }

  // The controls, named after the settings they edit.
  QLineEdit* lapSoundFile = nullptr;
  QLineEdit* alarmSoundFile = nullptr;
  QLineEdit* alarmInterval = nullptr;
  QLineEdit* listFontSize = nullptr;
  QLineEdit* driversFile = nullptr;
  QLineEdit* commentsFile = nullptr;
  QLineEdit* lapDataFile = nullptr;
  QLineEdit* listFontName = nullptr;
  QCheckBox* autoSave = nullptr;
  QRadioButton* lapSoundNone = nullptr;
  QRadioButton* lapSoundDefault = nullptr;
  QRadioButton* lapSoundUser = nullptr;
  QRadioButton* alarmSoundNone = nullptr;
  QRadioButton* alarmSoundDefault = nullptr;
  QRadioButton* alarmSoundUser = nullptr;
  QRadioButton* comPortDisabled = nullptr;  // "Com Port": Disable
  QRadioButton* comPorts[4] = {};           // "Com Port": COM1..COM4
  QRadioButton* switchDisabled = nullptr;   // "Com Switch": Disable
  QRadioButton* switchPorts[4] = {};        // "Com Switch": COM1..COM4
  QComboBox* portDevice = nullptr;          // the device of the port checked, picked or typed
  QDoubleSpinBox* minimumLap = nullptr;     // seconds; 0 shows "Off"
  QDoubleSpinBox* maxStint = nullptr;       // minutes; 0 shows "Off"
  QDoubleSpinBox* minDrive = nullptr;       // minutes per driver; 0 shows "Off"
  QPushButton* setLapSound = nullptr;
  QPushButton* setAlarmSound = nullptr;
  QPushButton* setDriversFile = nullptr;
  QPushButton* setCommentsFile = nullptr;
  QPushButton* setLapDataFile = nullptr;
  QPushButton* selectFont = nullptr;
  QPushButton* okButton = nullptr;
  QPushButton* cancelButton = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildFilePage();
  QWidget* BuildSoundPage();
  QWidget* BuildFontPage();
  QWidget* BuildComPage();
  QWidget* BuildStintsPage();
  void ShowDevice(QLabel* label, const char* port);
  void ChooseFile(QLineEdit* field, bool preset);
  void SelectFont();
  bool TakeInteger(QLineEdit* field, int32_t& into);

  Settings settings_;  // what the dialog was filled from; OK's result once taken
  StintRules stintRules_;  // likewise
  double shownStintMinutes_[2] = {};  // what Fill put in the "Stints" page's fields
  Messages& messages_;
  RunView run_;
  bool lapDataFilledWhileRunning_ = false;
  bool lapDataFileTaken_ = false;
  int32_t lastInterval_ = 0;
  QString openFolder_;

  // Where each port leads, under its button.
  QLabel* comDevices_[4] = {};
  QLabel* switchDevices_[4] = {};
  QLabel* portDeviceLabel_ = nullptr;
  std::string devicePort_;                            // the port portDevice is for
  std::map<std::string, std::string> devicesPicked_;  // while the dialog is open
  std::map<std::string, std::string> devicesTaken_;   // by the last OK

  void ShowDeviceChoice();
  void KeepDeviceChoice();
};

}  // namespace corvalen
