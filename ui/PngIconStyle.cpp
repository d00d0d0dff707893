#include "ui/PngIconStyle.h"

#include <QGuiApplication>
#include <QIcon>

#include "ui/WindowLook.h"

namespace corvalen {
namespace {

// Qt's own pictures of the extension buttons, in the sizes its common style offers.
QIcon ExtensionIcon(const char* direction, std::initializer_list<int> sizes) {
  QIcon icon;
  for (int size : sizes) {
    const QPixmap picture =
        PngPicture(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-%1-%2.png")
                       .arg(QLatin1String(direction))
                       .arg(size));
    if (!picture.isNull()) icon.addPixmap(picture);
  }
  return icon;
}

}  // namespace

QIcon PngIconStyle::standardIcon(StandardPixmap icon, const QStyleOption* option,
                                 const QWidget* widget) const {
  QIcon own;
  const bool rightToLeft = QGuiApplication::layoutDirection() == Qt::RightToLeft;
  if (icon == SP_ToolBarHorizontalExtensionButton)
    own = rightToLeft ? ExtensionIcon("h-rtl", {8, 16, 32}) : ExtensionIcon("h", {8, 16, 32});
  else if (icon == SP_ToolBarVerticalExtensionButton)
    own = ExtensionIcon("v", {5, 10, 20});
  // A Qt whose pictures are elsewhere gets its style's own, as before.
  return own.isNull() ? QProxyStyle::standardIcon(icon, option, widget) : own;
}

}  // namespace corvalen
