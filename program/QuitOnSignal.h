#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <functional>

class QWidget;

namespace corvalen {

// A logout, a shutdown or a closed terminal (SIGTERM, SIGHUP, SIGINT) is a Quit: open dialogs are
// cancelled and the main window closes as File > Quit closes it, waiting for the disk. A session
// manager allows only a few seconds, so a wait still going at the deadline gives up on what is not
// yet written ("Quit anyway"), and a program still running a moment after that ends anyway with
// `lastResort` (which must not return). The signal handler only writes to a pipe; the rest runs on
// the window's thread when the pipe wakes it.
class QuitOnSignal : public QObject {
  Q_OBJECT

 public:
  QuitOnSignal(QWidget* mainWindow, int deadlineMs, std::function<void()> lastResort);
  ~QuitOnSignal() override;

 signals:
  void Received(int signal);

 private:
  void Quit();
  void GiveUpWaiting();

  QWidget* mainWindow_;
  std::function<void()> lastResort_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer deadline_;
  bool quitting_ = false;
};

}  // namespace corvalen
