/*
 * Keeps the file of each sound asked for, in order, and plays nothing.
 */
#pragma once

#include <string>
#include <vector>

#include "session/Sound.h"

namespace corvalen::test {

class FakeSound : public Sound {
 public:
  void Play(const std::string& file) override { played.push_back(file); }
  std::vector<std::string> played;
};

}  // namespace corvalen::test
