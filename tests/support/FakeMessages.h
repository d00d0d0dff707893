#pragma once

#include <functional>
#include <string>
#include <vector>

#include "core/Messages.h"

namespace corvalen::test {

// Records every message in the order it would have appeared. `whileShown`, when set, runs as
// long as the box would stay open (a nested event loop stands in for a modal box).
class FakeMessages : public Messages {
 public:
  void Show(const std::string& text) override {
    shown.push_back(text);
    if (whileShown) whileShown();
  }
  void ShowError(const std::string& caption, const std::string& text) override {
    shown.push_back(caption + ": " + text);
    if (whileShown) whileShown();
  }
  std::vector<std::string> shown;
  std::function<void()> whileShown;
};

}  // namespace corvalen::test
