#pragma once

#include <string>
#include <vector>

#include "settings/Messages.h"

namespace corvalen::test {

// Records every message in the order it would have appeared.
class FakeMessages : public Messages {
 public:
  void Show(const std::string& text) override { shown.push_back(text); }
  void ShowError(const std::string& caption, const std::string& text) override {
    shown.push_back(caption + ": " + text);
  }
  std::vector<std::string> shown;
};

}  // namespace corvalen::test
