/*
 * Stands in front of the previous Qt message handler and rations the warnings that network peers
 * cause, handing on everything else. One count serves all threads, so the whole process shares one
 * allowance. The lock covers just the counting, not the writing.
 */
#include "live/NetworkWarningLimit.h"

#include <QMessageLogContext>
#include <cstring>
#include <mutex>

namespace corvalen {
namespace {

std::mutex limitMutex;
NetworkWarningLimit* limit = nullptr;
QtMessageHandler nextHandler = nullptr;

void Handle(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (NetworkWarningLimit::FromTheNetwork(type, context.category, message)) {
    int64_t leftOut = 0;
    bool pass = false;
    {
      // Released before nextHandler runs: a handler that logged a network warning itself would
      // otherwise lock the same mutex again and hang.
      const std::lock_guard<std::mutex> lock(limitMutex);
      pass = limit->Pass(NetworkWarningLimit::Clock::now(), leftOut);
    }
    if (!pass) return;
    if (leftOut > 0 && nextHandler)
      nextHandler(QtWarningMsg, context,
                  QStringLiteral("(%1 more warnings of live timing connections left out)")
                      .arg(leftOut));
  }
  if (nextHandler) nextHandler(type, context, message);
}

}  // namespace

bool NetworkWarningLimit::FromTheNetwork(QtMsgType type, const char* category,
                                         const QString& message) {
  // Critical and fatal messages are never held back, whatever their category.
  if (type != QtWarningMsg && type != QtInfoMsg && type != QtDebugMsg) return false;
  // Compares the first 13 characters, so subcategories match too.
  if (category && (std::strncmp(category, "qt.httpserver", 13) == 0 ||
                   std::strncmp(category, "qt.websockets", 13) == 0))
    return true;
  // QIODevice's own warnings name the device's class; only live timing has TCP sockets.
  return message.startsWith(QLatin1String("QIODevice::")) &&
         message.contains(QLatin1String("(QTcpSocket)"));
}

bool NetworkWarningLimit::Pass(Clock::time_point now, int64_t& leftOut) {
  leftOut = 0;
  // A window starts with a warning, not on a fixed beat. Of 10 warnings within a minute 3 pass and
  // 7 are counted; the next one after the window ends passes and reports the 7.
  if (!started_ || now - windowStart_ >= kWindow) {
    started_ = true;
    windowStart_ = now;
    passed_ = 0;
    leftOut = leftOut_;
    leftOut_ = 0;
  }
  if (passed_ >= kPerWindow) {
    ++leftOut_;
    leftOut = 0;
    return false;
  }
  ++passed_;
  return true;
}

void NetworkWarningLimit::Install() {
  static std::once_flag installed;
  std::call_once(installed, [] {
    // Made before the handler is installed, because Handle uses it without a null check.
    limit = new NetworkWarningLimit;  // lives as long as the process: the handler may run last
    nextHandler = qInstallMessageHandler(Handle);
  });
}

}  // namespace corvalen
