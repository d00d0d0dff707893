#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/StopwatchHost.h"

namespace corvalen::test {

// A host whose clocks the test sets, and which records what the stopwatch asked of it.
class FakeHost : public StopwatchHost, public RunClock {
 public:
  RunClock& Clock() override { return *this; }
  uint32_t Tick() override { return tick; }
  int64_t WallMs() override { return wallMs; }
  std::string LongTimeNow() override { return clock; }
  std::string LongTimeAt(int64_t at) override {
    timesAsked.push_back(at);
    return clock;
  }
  std::string FileStampNow() override { return stamp; }
  void PlaySound(const std::string& file) override { sounds.push_back(file); }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void ShowNotice(const std::string& text) override { notices.push_back(text); }
  void LapRefused(uint32_t tick, int64_t) override { refused.push_back(tick); }
  bool AskReset() override {
    ++questions;
    if (whileAsking) whileAsking();
    if (answered) {
      answered = false;
      return answeredYes;
    }
    return answer;
  }
  void AnswerReset(bool yes) override {
    answered = true;
    answeredYes = yes;
  }
  void FocusLapButton() override { ++lapButtonFocused; }
  void SaveLapFile(const std::string& path) override { writes.push_back(path); }
  void SaveSettings() override { ++settingsSaved; }

  uint32_t tick = 0;
  std::string clock = "12:00:00";  // every time of day it is asked for
  int64_t wallMs = 1'000'000'000'000;
  std::vector<int64_t> timesAsked;  // the wall-clock times the Time column was asked for
  std::string stamp = "261216_120000";
  bool answer = false;                // what the user answers to the reset question
  std::function<void()> whileAsking;  // runs inside the question, like nested display ticks

  std::vector<std::string> sounds;
  std::vector<std::string> messages;  // boxes
  std::vector<std::string> notices;   // the notice line
  std::vector<uint32_t> refused;       // the ticks of laps a full table refused
  std::vector<std::string> writes;
  int questions = 0;
  int lapButtonFocused = 0;
  int settingsSaved = 0;

 private:
  bool answered = false;
  bool answeredYes = false;
};

}  // namespace corvalen::test
