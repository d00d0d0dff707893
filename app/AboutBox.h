#pragma once

#include <QDialog>

namespace corvalen {

// The about box: icon, product name and version, one OK button.
class AboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit AboutBox(QWidget* parent = nullptr);
};

}  // namespace corvalen
