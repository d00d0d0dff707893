#pragma once

#include <QWidget>

#include "core/Messages.h"

namespace corvalen {

// Modal message boxes with one OK button, titled "Corvalen" unless a caption is given.
class MessageBoxes : public Messages {
 public:
  explicit MessageBoxes(QWidget* parent = nullptr) : parent_(parent) {}
  void SetParent(QWidget* parent) { parent_ = parent; }
  void Show(const std::string& text) override;
  void ShowError(const std::string& caption, const std::string& text) override;

 private:
  QWidget* parent_;
};

}  // namespace corvalen
