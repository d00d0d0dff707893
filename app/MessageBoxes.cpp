/*
 * Shows modal message boxes over the parent window: a call returns only when its box is closed,
 * and the bytes are decoded as local 8-bit text.
 */
#include "MessageBoxes.h"

#include <QMessageBox>

namespace corvalen {

void MessageBoxes::Show(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Corvalen"), QString::fromLocal8Bit(text),
                  QMessageBox::Ok, parent_);
  box.exec();
}

void MessageBoxes::ShowError(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLocal8Bit(caption),
                  QString::fromLocal8Bit(text), QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace corvalen
