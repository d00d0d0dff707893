#pragma once

#include <QProxyStyle>

namespace corvalen {

// The application's style, but for the icons of the menu bar's and the tool bar's extension
// buttons, which every window with those bars asks for as it is made: Qt reads them in a way that
// loads every image format plugin and asks each about the picture (about 3 ms of each start
// here), where these read Qt's own pictures as the PNGs they are. Any other icon is the style's.
class PngIconStyle : public QProxyStyle {
 public:
  QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                     const QWidget* widget = nullptr) const override;
};

}  // namespace corvalen
