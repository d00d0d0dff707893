#pragma once

#include <QDialog>
#include <QElapsedTimer>
#include <QTimer>

class QLabel;
class QPushButton;

namespace corvalen {

class RunSession;

// Stands between Quit and the end of the program while laps are not yet on disk (a lap data file
// or the run database): it shows what is still being written and closes by itself when it is all
// written. "Quit anyway" says what would be missing; Back returns to the run.
class QuitWaitDialog : public QDialog {
  Q_OBJECT

 public:
  QuitWaitDialog(RunSession& session, QWidget* parent = nullptr);

  // True when the program may end: everything written, or the racer chose not to wait.
  bool WaitForDisk();

 private:
  void Refresh();

  RunSession& session_;
  QLabel* writing_;
  QLabel* missing_;
  QPushButton* quitAnyway_;
  QTimer poll_;
  QElapsedTimer waited_;
  bool notWaiting_ = false;
};

}  // namespace corvalen
