#include "program/QuitOnSignal.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QWidget>
#include <array>
#include <cerrno>

namespace corvalen {
namespace {

constexpr std::array kQuitSignals{SIGTERM, SIGHUP, SIGINT};
// The wait-for-the-disk dialog's button that stops waiting.
const QString kQuitAnyway = QStringLiteral("quitAnyway");
// The pipe's ends: [0] read by the window's thread, [1] written by the handler.
int wakePipe[2] = {-1, -1};

// Async-signal-safe: one write, errno kept for the code the signal interrupted.
void OnQuitSignal(int signal) {
  const int saved = errno;
  const unsigned char number = static_cast<unsigned char>(signal);
  [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &number, 1);
  errno = saved;
}

}  // namespace

QuitOnSignal::QuitOnSignal(QWidget* mainWindow, int deadlineMs, std::function<void()> lastResort)
    : mainWindow_(mainWindow), lastResort_(std::move(lastResort)) {
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, wakePipe) != 0) return;
  notifier_ = new QSocketNotifier(wakePipe[0], QSocketNotifier::Read, this);
  connect(notifier_, &QSocketNotifier::activated, this, [this] {
    unsigned char number = 0;
    while (::read(wakePipe[0], &number, 1) == 1) emit Received(number);
  });
  connect(this, &QuitOnSignal::Received, this, &QuitOnSignal::Quit);
  deadline_.setSingleShot(true);
  deadline_.setInterval(deadlineMs);
  connect(&deadline_, &QTimer::timeout, this, &QuitOnSignal::GiveUpWaiting);

  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (const int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
}

QuitOnSignal::~QuitOnSignal() {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  for (const int signal : kQuitSignals) ::sigaction(signal, &action, nullptr);
  delete notifier_;
  for (int& end : wakePipe) {
    if (end >= 0) ::close(end);
    end = -1;
  }
}

void QuitOnSignal::Quit() {
  // A second signal (a terminal's Ctrl+C pressed again) changes nothing: the deadline stands.
  if (quitting_) return;
  quitting_ = true;
  deadline_.start();
  // Each open dialog is cancelled as its close box would, so that its nested loop returns and
  // the run goes on to the window's own quit.
  // A wait for the disk already on screen is a quit under way: it is left to finish.
  bool waitingAlready = false;
  for (QWidget* window : QApplication::topLevelWidgets()) {
    auto* dialog = qobject_cast<QDialog*>(window);
    if (!dialog || !dialog->isVisible()) continue;
    if (dialog->findChild<QPushButton*>(kQuitAnyway))
      waitingAlready = true;
    else if (dialog->isModal())
      dialog->reject();
  }
  if (!waitingAlready) QTimer::singleShot(0, mainWindow_, [this] { mainWindow_->close(); });
}

void QuitOnSignal::GiveUpWaiting() {
  for (QWidget* window : QApplication::topLevelWidgets()) {
    if (!window->isVisible()) continue;
    if (auto* anyway = window->findChild<QPushButton*>(kQuitAnyway)) anyway->click();
  }
  // The windows have a moment to close; past it the process ends here.
  QTimer::singleShot(1000, this, [this] { lastResort_(); });
}

}  // namespace corvalen
