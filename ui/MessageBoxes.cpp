/*
 * Builds each box on the stack and runs it with exec, so the caller continues only after the racer
 * has closed it.
 */
#include "ui/MessageBoxes.h"

#include <QMessageBox>

#include "ui/WindowLook.h"

namespace corvalen {

void MessageBoxes::Show(const std::string& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Corvalen"), Local(text), QMessageBox::Ok,
                  parent_);
  box.exec();
}

void MessageBoxes::ShowError(const std::string& caption, const std::string& text) {
  QMessageBox box(QMessageBox::Critical, Local(caption), Local(text), QMessageBox::Ok, parent_);
  box.exec();
}

}  // namespace corvalen
