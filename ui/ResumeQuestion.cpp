/*
 * A message box that counts down once a second and presses its own Yes button at zero, unless it
 * is answered first.
 */
#include "ui/ResumeQuestion.h"

#include <QPushButton>

namespace corvalen {

ResumeQuestion::ResumeQuestion(const QString& question, int seconds, QWidget* parent)
    : QMessageBox(QMessageBox::Question, QStringLiteral("Corvalen"), question,
                  QMessageBox::Yes | QMessageBox::No, parent),
      left_(seconds) {
  setObjectName(QStringLiteral("resumeQuestion"));
  setDefaultButton(QMessageBox::Yes);
  ShowLeft();
  countdown_.setInterval(1000);
  connect(&countdown_, &QTimer::timeout, this, &ResumeQuestion::CountDown);
  countdown_.start();
}

void ResumeQuestion::CountDown() {
  // Started at 3, it shows 3, 2 and 1 and answers on the third tick.
  if (--left_ > 0) return ShowLeft();
  countdown_.stop();
  // Goes through the button, so the box closes with the same result as a press by hand.
  button(QMessageBox::Yes)->click();
}

void ResumeQuestion::ShowLeft() {
  setInformativeText(QStringLiteral("Yes by itself in %1 s.").arg(left_));
}

}  // namespace corvalen
