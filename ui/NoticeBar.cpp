/*
 * Shows the session's notice and the device status side by side in the status bar. Each text
 * arrives through its own session signal and hides its label when empty, and the bar itself goes
 * when both are empty.
 */
#include "ui/NoticeBar.h"

#include "session/DeviceStatusText.h"
#include "text/LocalText.h"

namespace corvalen {

NoticeBar::NoticeBar(QWidget* parent, RunSession& session)
    : QStatusBar(parent),
      text_(new ElidedLabel(this)),
      dismiss_(new QToolButton(this)),
      device_(new ElidedLabel(this)) {
  setObjectName(QStringLiteral("notice"));
  setSizeGripEnabled(false);
  text_->setObjectName(QStringLiteral("noticeText"));
  text_->setStyleSheet(QStringLiteral("color: #b00000;"));
  dismiss_->setText(QStringLiteral("OK"));
  dismiss_->setToolTip(QStringLiteral("Dismiss the notice"));
  // Tab reaches it; a click does not take the focus from the LAP button.
  dismiss_->setFocusPolicy(Qt::TabFocus);
  device_->setObjectName(QStringLiteral("deviceStatus"));
  addWidget(device_, 1);
  addWidget(text_, 2);
  addPermanentWidget(dismiss_);
  connect(dismiss_, &QToolButton::clicked, this, &NoticeBar::Dismissed);
  dismiss_->hide();
  text_->hide();
  device_->hide();
  hide();

  // The click hides nothing here; the notice leaves the bar when NoticeChanged brings an empty
  // text.
  connect(this, &NoticeBar::Dismissed, &session, &RunSession::DismissNotice);
  connect(&session, &RunSession::NoticeChanged, this,
          [this, &session] { Show(Local(session.Notice())); });
  connect(&session, &RunSession::Changed, this,
          [this, &session] { ShowDevice(Local(DeviceStatusText(session.DeviceStatusNow()))); });
}

void NoticeBar::Show(const QString& text) {
  text_->SetFullText(text);
  text_->setVisible(!text.isEmpty());
  dismiss_->setVisible(!text.isEmpty());
  ShowIfAnything();
}

void NoticeBar::ShowDevice(const QString& text) {
  // Changed also fires for things other than the device, so an unchanged text stops here.
  if (text == device_->FullText()) return;
  device_->SetFullText(text);
  device_->setVisible(!text.isEmpty());
  ShowIfAnything();
}

void NoticeBar::ShowIfAnything() {
  // Asks the texts, not isVisible(), which is false for every child of a hidden bar and would keep
  // the bar hidden.
  setVisible(!text_->FullText().isEmpty() || !device_->FullText().isEmpty());
}

}  // namespace corvalen
