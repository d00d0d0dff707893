#pragma once

#include <QDialog>

namespace corvalen {

// The about box: icon, product name and version, one OK button.
class TAboutBox : public QDialog {
  Q_OBJECT

 public:
  explicit TAboutBox(QWidget* parent = nullptr);
};

}  // namespace corvalen
