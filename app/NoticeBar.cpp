/*
 * Shows the session's notice and the device status in one status bar that hides while both are
 * empty. The session's signals bring the texts in; the OK button only passes Dismissed to the
 * session, and the notice goes when NoticeChanged comes back with an empty text.
 */
#include "app/NoticeBar.h"

#include "app/DeviceStatusText.h"
#include "base/LocalText.h"

namespace corvalen {

NoticeBar::NoticeBar(QWidget* parent, RunSession& session)
    : QStatusBar(parent),
      text_(new QLabel(this)),
      dismiss_(new QToolButton(this)),
      device_(new QLabel(this)) {
  setObjectName(QStringLiteral("notice"));
  setSizeGripEnabled(false);
  text_->setStyleSheet(QStringLiteral("color: #b00000;"));
  // A long notice (a path) is cut at the window's edge, never widening the window; its tooltip
  // holds all of it.
  text_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  dismiss_->setText(QStringLiteral("OK"));
  dismiss_->setFocusPolicy(Qt::NoFocus);
  device_->setObjectName(QStringLiteral("deviceStatus"));
  addWidget(device_);
  addWidget(text_, 1);
  addPermanentWidget(dismiss_);
  connect(dismiss_, &QToolButton::clicked, this, &NoticeBar::Dismissed);
  dismiss_->hide();
  hide();

  connect(this, &NoticeBar::Dismissed, &session, &RunSession::DismissNotice);
  connect(&session, &RunSession::NoticeChanged, this,
          [this, &session] { Show(Local(session.Notice())); });
  connect(&session, &RunSession::Changed, this,
          [this, &session] { ShowDevice(Local(DeviceStatusText(session.Devices().Status()))); });
}

void NoticeBar::Show(const QString& text) {
  text_->setText(text);
  text_->setToolTip(text);
  dismiss_->setVisible(!text.isEmpty());
  ShowIfAnything();
}

void NoticeBar::ShowDevice(const QString& text) {
  // Changed also comes with the display tick, so an unchanged status must cost nothing.
  if (text == device_->text()) return;
  device_->setText(text);
  ShowIfAnything();
}

void NoticeBar::ShowIfAnything() {
  // The texts decide, not the labels' visibility: children of a hidden bar never count as visible.
  setVisible(!text_->text().isEmpty() || !device_->text().isEmpty());
}

}  // namespace corvalen
