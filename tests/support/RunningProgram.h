#pragma once

#include <memory>

#include "program/Program.h"
#include "session/AppServices.h"
#include "tests/support/DirectLapCharts.h"
#include "ui/MainWindow.h"

namespace corvalen::test {

// The program as a racer starts it (session, live timing and window, started in order), held
// like a pointer to its window, which is what the window tests look at.
class RunningProgram {
 public:
  void Start(const AppServices& services) {
    program_.reset();
    program_ = std::make_unique<Program>(services, &charts_);
    program_->Start();
  }
  void reset() { program_.reset(); }

  MainWindow* get() const { return program_ ? &program_->Window() : nullptr; }
  MainWindow* operator->() const { return get(); }
  explicit operator bool() const { return program_ != nullptr; }

 private:
  DirectLapCharts charts_;
  std::unique_ptr<Program> program_;
};

}  // namespace corvalen::test
