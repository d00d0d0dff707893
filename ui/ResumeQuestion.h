#pragma once

#include <QMessageBox>
#include <QTimer>

namespace corvalen {

// "Resume the run started at ...?" with Yes as the default, which it answers by itself when
// the countdown runs out: a pit wall nobody attends keeps its run. The countdown is shown, so the
// racer knows what will happen.
class ResumeQuestion : public QMessageBox {
  Q_OBJECT

 public:
  ResumeQuestion(const QString& question, int seconds, QWidget* parent);

 private:
  void CountDown();
  void ShowLeft();

  QTimer countdown_;
  int left_;
};

}  // namespace corvalen
