#pragma once

#include <QWidget>

class QAction;
class QKeyEvent;
class QLabel;
class QPushButton;

namespace corvalen {

class LiveTiming;

// The live timing window: the page's address, a QR code of it for a phone's camera, how many
// viewers are connected and a button for a new key. It shows what live timing reports and
// passes the racer's choices on; closing it leaves the server as it is.
class LiveTimingWindow : public QWidget {
  Q_OBJECT

 public:
  LiveTimingWindow(LiveTiming& live, QWidget* parent = nullptr);

  // The View item: on shows this window with the address, off closes it with the server.
  void TurnOn(bool on);
  // After the start-up: the server as it was at exit, and the item to match. The window stays
  // closed; the pages that were open find the server again by themselves.
  void Restore(QAction* item);

  QLabel* AddressLabel() const { return address_; }
  QLabel* ViewersLabel() const { return viewers_; }
  QLabel* Code() const { return code_; }
  QPushButton* NewKeyButton() const { return newKey_; }

 protected:
  // Escape and Ctrl+W close it as its close box does; the server stays as it is.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void ShowState();

  LiveTiming& live_;
  QLabel* status_;
  QLabel* address_;
  QLabel* code_;
  QLabel* viewers_;
  QPushButton* newKey_;
  QString coded_;  // the address the QR code shows
};

}  // namespace corvalen
