#pragma once

#include <memory>

#include "io/JoinableThread.h"
#include "io/KernelObjects.h"
#include "io/TickPriority.h"

namespace corvalen {

// The relay thread: every "Timer1Start" from the timer becomes one "ComInGet" for the poller.
// Ticks that come while a later link is busy merge into one signal. It ends when "Timer1Start"
// is closed, which shutdown does once the timer has stopped.
class TickRelay : public JoinableThread {
  Q_OBJECT

 public:
  TickRelay(std::shared_ptr<KernelEvent> timer1Start, std::shared_ptr<KernelEvent> comInGet)
      : start_(std::move(timer1Start)), get_(std::move(comInGet)) {}

 protected:
  void Loop() override {
    AskRaisedPriority();
    while (start_->Wait()) {
      start_->Reset();
      get_->Set();
    }
  }

 private:
  std::shared_ptr<KernelEvent> start_;
  std::shared_ptr<KernelEvent> get_;
};

}  // namespace corvalen
