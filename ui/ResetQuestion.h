#pragma once

#include <QDialog>

namespace corvalen {

// The reset question of Clear. "No" is the default, so a stray Enter keeps the run.
// The answer is the dialog's result: Yes 6, No 7.
class ResetQuestion : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kYes = 6;
  static constexpr int kNo = 7;

  explicit ResetQuestion(QWidget* parent = nullptr);
};

}  // namespace corvalen
