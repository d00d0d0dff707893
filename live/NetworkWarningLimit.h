#pragma once

#include <QString>
#include <QtGlobal>
#include <chrono>
#include <cstdint>

namespace corvalen {

// Keeps what strangers on the network cause out of the program's output but for a few lines:
// Qt's HTTP server and WebSocket libraries, and its TCP sockets, warn of every malformed request
// or frame and of each connection a peer breaks off, which a fuzzing client turns into thousands
// of lines. A few such warnings a minute are passed on, then one line says how many were left
// out. Every other message passes untouched.
class NetworkWarningLimit {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr int kPerWindow = 3;
  static constexpr std::chrono::seconds kWindow{60};

  // Whether a message is one of those, by its category and text.
  static bool FromTheNetwork(QtMsgType type, const char* category, const QString& message);

  // Whether to pass a network warning at `now`; `leftOut` is set to how many were left out since
  // the last one passed when it is time to say so, else 0.
  bool Pass(Clock::time_point now, int64_t& leftOut);

  // Puts the limit in front of whatever message handler is installed; once per process.
  static void Install();

 private:
  Clock::time_point windowStart_{};
  bool started_ = false;
  int passed_ = 0;
  int64_t leftOut_ = 0;
};

}  // namespace corvalen
