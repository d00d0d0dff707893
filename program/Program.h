#pragma once

#include <memory>

#include "session/AppServices.h"
#include "session/LiveTiming.h"
#include "core/RunClock.h"
#include "session/RunSession.h"
#include "session/TickingMessages.h"

namespace corvalen {

class LapChartKit;
class MainWindow;

// The running program: it builds the clock, the session, live timing and the window, and starts
// them in order. The run does not belong to the window: the window shows it and wires the
// racer's input to it, and goes first only so that what the start says or asks (a run to resume)
// stands over it.
class Program {
 public:
  // `charts`: where the lap chart window's chart comes from; none: that window says it is missing.
  explicit Program(const AppServices& services, LapChartKit* charts = nullptr);

  ~Program();

  // Shows the window, starts the run (settings, devices, the kept run) and then its tick, and
  // opens again the windows the racer left open.
  void Start();

  MainWindow& Window() { return *window_; }
  RunSession& Session() { return session_; }

 private:
  AppServices services_;
  SystemClock systemClock_;
  TickingMessages messages_;
  RunSession session_;
  LiveTiming live_;  // the run on the pit wall's phones
  std::unique_ptr<MainWindow> window_;
};

}  // namespace corvalen
