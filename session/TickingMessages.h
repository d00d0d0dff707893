#pragma once

#include <QTimer>

#include "session/RunSession.h"
#include "core/Messages.h"

namespace corvalen {

// Runs a modal dialog or message box. A timer does not fire again while its own handler runs, so
// a box opened from inside a display tick, at whatever depth of boxes, gets a tick timer of its
// own for as long as it is open: the clock and the device laps go on under it.
template <typename Modal>
auto KeepTicking(RunSession& session, Modal modal) {
  if (!session.InDisplayTick()) return modal();
  QTimer carrier;
  carrier.setInterval(RunSession::kDisplayTickMs);
  QObject::connect(&carrier, &QTimer::timeout, &session, &RunSession::DisplayTick);
  carrier.start();
  return modal();
}

// Message boxes that keep the display tick running while they are open.
class TickingMessages : public Messages {
 public:
  explicit TickingMessages(Messages& boxes) : boxes_(boxes) {}
  void Attach(RunSession* session) { session_ = session; }

  void Show(const std::string& text) override {
    Run([&] { boxes_.Show(text); });
  }
  void ShowError(const std::string& caption, const std::string& text) override {
    Run([&] { boxes_.ShowError(caption, text); });
  }

 private:
  template <typename Box>
  void Run(Box box) {
    if (!session_) return box();
    KeepTicking(*session_, [&] {
      box();
      return 0;
    });
  }

  Messages& boxes_;
  RunSession* session_ = nullptr;
};

}  // namespace corvalen
