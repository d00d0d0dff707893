#pragma once

#include <QMainWindow>

#include "MessageBoxes.h"
#include "Settings.h"
#include "WordLists.h"

namespace corvalen {

// The main window: owns the run's state and wires the controls to the logic.
class TLapMain : public QMainWindow {
  Q_OBJECT

 public:
  explicit TLapMain(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void FormShow();
  void StartUp();

  bool StartupDone = false;
  Settings settings_;
  WordLists words_;
  MessageBoxes messages_{this};
};

}  // namespace corvalen
