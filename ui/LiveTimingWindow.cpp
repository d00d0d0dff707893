/*
 * Shows the state of a LiveTiming object and hands the racer's choices back to it. Turning on,
 * restoring and asking for a new key go straight to that object. The labels are written in
 * ShowState alone, which runs once at construction and then on each StateChanged, so the window
 * keeps no on or off flag of its own.
 */
#include "ui/LiveTimingWindow.h"

#include <QAction>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "session/LiveTiming.h"
#include "ui/WindowLook.h"

namespace corvalen {

LiveTimingWindow::LiveTimingWindow(LiveTiming& live, QWidget* parent)
    : QWidget(parent, Qt::Window), live_(live) {
  setWindowTitle(QStringLiteral("Live Timing"));
  auto* layout = new QVBoxLayout(this);
  status_ = new QLabel(this);
  status_->setWordWrap(true);
  address_ = new QLabel(this);
  address_->setObjectName(QStringLiteral("liveAddress"));
  address_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  QFont big = address_->font();
  big.setPointSizeF(big.pointSizeF() * 1.2);
  big.setBold(true);
  address_->setFont(big);
  code_ = new QLabel(this);
  code_->setAlignment(Qt::AlignCenter);
  viewers_ = new QLabel(this);
  viewers_->setObjectName(QStringLiteral("liveViewers"));
  newKey_ = new QPushButton(QStringLiteral("New Key"), this);
  newKey_->setToolTip(
      QStringLiteral("Makes a new address. Pages and bookmarks with the old one stop working."));
  auto* note = new QLabel(
      QStringLiteral("Phones on the same network open the address or scan the code. "
                     "The page only shows the run; nothing on it changes anything here."),
      this);
  note->setWordWrap(true);
  layout->addWidget(status_);
  layout->addWidget(address_);
  layout->addWidget(code_, 1);
  layout->addWidget(viewers_);
  layout->addWidget(newKey_, 0, Qt::AlignLeft);
  layout->addWidget(note);
  connect(newKey_, &QPushButton::clicked, &live_, &LiveTiming::NewKey);
  connect(&live_, &LiveTiming::StateChanged, this, &LiveTimingWindow::ShowState);
  // StateChanged tells only of later changes, so the labels need this first fill.
  ShowState();
  resize(380, 480);
}

void LiveTimingWindow::TurnOn(bool on) {
  live_.TurnOn(on);
  if (!on) {
    hide();
    return;
  }
  // Placed only when hidden: turning on again while the window is open leaves it where the racer
  // moved it.
  if (!isVisible()) PlaceOver(this, parentWidget() ? parentWidget()->window() : nullptr);
  show();
  raise();
  activateWindow();
}

void LiveTimingWindow::keyPressEvent(QKeyEvent* event) {
  if (IsCloseKey(event)) {
    close();
    return;
  }
  QWidget::keyPressEvent(event);
}

void LiveTimingWindow::Restore(QAction* item) {
  live_.Restore();
  // setChecked would otherwise emit the item's signals, and a handler that leads to TurnOn would
  // open the window at start-up.
  const QSignalBlocker quiet(item);
  item->setChecked(live_.On());
}

void LiveTimingWindow::ShowState() {
  // On but not yet listening counts as not serving: the address and code are shown greyed out, and
  // the status reads "Starting..." unless there is a problem to report.
  const bool serving = live_.On() && live_.Listening();
  if (!live_.On())
    status_->setText(QStringLiteral("Live timing is off. Turn it on with View > Live Timing."));
  else if (!live_.Problem().isEmpty())
    status_->setText(live_.Problem());
  else
    status_->setText(serving ? QStringLiteral("Serving the run at:")
                             : QStringLiteral("Starting..."));
  const QString address = live_.Address();
  address_->setText(address);
  address_->setEnabled(serving);
  // A change in the viewer count alone does not draw the code again. An empty address that follows
  // a real one clears the picture.
  if (address != coded_) {
    coded_ = address;
    const QImage image = address.isEmpty() ? QImage() : live_.Kit()->QrCode(address, 6);
    code_->setPixmap(image.isNull() ? QPixmap() : QPixmap::fromImage(image));
  }
  code_->setEnabled(serving);
  viewers_->setText(QStringLiteral("Viewers: %1").arg(live_.Viewers()));
  newKey_->setEnabled(live_.On());
}

}  // namespace corvalen
