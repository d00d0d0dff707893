#include "program/Program.h"

#include <exception>

#include "ui/MainWindow.h"

namespace corvalen {
namespace {

// The run's own: the system's clocks unless given others, and boxes that keep the run ticking.
AppServices ForTheRun(AppServices services, RunClock& systemClock, Messages& boxes) {
  if (!services.clock) services.clock = &systemClock;
  services.messages = &boxes;
  return services;
}

}  // namespace

Program::Program(const AppServices& services, LapChartKit* charts)
    : services_(services),
      messages_(*services.messages),
      session_(ForTheRun(services, systemClock_, messages_)),
      live_(session_, services.liveKit),
      window_(std::make_unique<MainWindow>(session_, live_, messages_, services.speaker, charts)) {
  messages_.Attach(&session_);
}

// The window goes first: its controls hold the session's signals and its questions, and the
// session's device chain then stops with the session.
Program::~Program() { window_.reset(); }

void Program::Start() {
  window_->show();
  // A start-up that fails half way is reported; the window still shows, without its tick.
  try {
    session_.StartUp();
  } catch (const std::exception& e) {
    services_.messages->Show(e.what());
    return;
  }
  window_->OpenToolWindows();
  if (!session_.StartTicking()) services_.messages->Show("Fail to start timer");
}

}  // namespace corvalen
