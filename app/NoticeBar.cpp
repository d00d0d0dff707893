#include "app/NoticeBar.h"

namespace corvalen {

NoticeBar::NoticeBar(QWidget* parent)
    : QStatusBar(parent), text_(new QLabel(this)), dismiss_(new QToolButton(this)) {
  setObjectName(QStringLiteral("notice"));
  setSizeGripEnabled(false);
  text_->setStyleSheet(QStringLiteral("color: #b00000;"));
  dismiss_->setText(QStringLiteral("OK"));
  dismiss_->setFocusPolicy(Qt::NoFocus);
  addWidget(text_, 1);
  addPermanentWidget(dismiss_);
  connect(dismiss_, &QToolButton::clicked, this, &NoticeBar::Dismissed);
  hide();
}

void NoticeBar::Show(const QString& text) {
  text_->setText(text);
  text_->setToolTip(text);
  setVisible(!text.isEmpty());
}

}  // namespace corvalen
