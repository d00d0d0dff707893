#pragma once

#include <QDialog>

namespace corvalen {

// The about box: icon, product name and version, the copyright and licence, one OK button. It
// opens over the main window.
class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);

 protected:
  void showEvent(QShowEvent* event) override;
};

}  // namespace corvalen
