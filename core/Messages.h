#pragma once

#include <string>

namespace corvalen {

// Every failure the user must hear about goes through here, so the logic can be tested without a
// screen: the application shows modal boxes, tests record what would have been shown.
class Messages {
 public:
  virtual ~Messages() = default;
  // A plain box with one OK button, titled with the application title.
  virtual void Show(const std::string& text) = 0;
  // A box with the error icon and one OK button under its own caption.
  virtual void ShowError(const std::string& caption, const std::string& text) = 0;
};

}  // namespace corvalen
