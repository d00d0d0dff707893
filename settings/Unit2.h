#pragma once

#include <QDialog>

#include "Messages.h"
#include "Settings.h"
#include "Stopwatch.h"

class QCheckBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QLabel;

namespace corvalen {

// The properties dialog: every setting on four tab pages. Each showing fills the controls from
// the settings; OK takes them back into the settings (the caller then saves and applies them);
// "Cansel" and Escape store nothing.
class TForm2 : public QDialog {
  Q_OBJECT

 public:
  // The stopwatch state, read live: at the showing and at OK it decides what "Lap data" means.
  TForm2(Settings& settings, const RunState& runState, Messages& messages,
         QWidget* parent = nullptr);

  // Handlers, named after their controls.
  void FormCreate();
  void Button2Click();  // OK
  void Button3Click();  // Cansel
  void Edit3Exit();
  void CheckBox1Click();

  QLineEdit* Edit(int n) const;            // Edit1 .. Edit8
  QRadioButton* RadioButton(int n) const;  // RadioButton1 .. RadioButton16
  QCheckBox* AutoSaveBox() const { return CheckBox1; }
  QPushButton* Button(int n) const;  // Button1 .. Button8
  int32_t LastInterval() const { return LastInterval_; }

 protected:
  void showEvent(QShowEvent* event) override;
  void reject() override {}  // Escape does nothing; only "Cansel" cancels
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* BuildFilePage();
  QWidget* BuildSoundPage();
  QWidget* BuildFontPage();
  QWidget* BuildComPage();
  void ChooseFile(QLineEdit* field, bool preset);
  void Button8Click();
  bool TakeInteger(QLineEdit* field, int32_t& into);
  static const char* PortName(int i);
  QRadioButton* PortRadio(int i) const;

  Settings& settings_;
  Messages& messages_;
  const RunState& runState_;
  bool shownBefore_ = false;
  bool lapDataFilledWhileRunning_ = false;
  int32_t LastInterval_ = 0;
  QString openFolder_;

  QLineEdit* edits_[9] = {};
  QRadioButton* radios_[17] = {};
  QPushButton* buttons_[9] = {};
  QLabel* devices_[8] = {};  // where each port leads, from "ports.cfg"
  QCheckBox* CheckBox1 = nullptr;
};

}  // namespace corvalen
