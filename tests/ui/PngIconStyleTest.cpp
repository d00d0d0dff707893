// The style's extension-button icons are Qt's own pictures, read without a single image format
// plugin being loaded; every other icon is still the style's.
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMenuBar>
#include <QToolBar>
#include <QtTest>

#include "ui/PngIconStyle.h"

using namespace corvalen;

namespace {

bool AnImagePluginIsLoaded() {
  QFile maps(QStringLiteral("/proc/self/maps"));
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

}  // namespace

class PngIconStyleTest : public QObject {
  Q_OBJECT

 private slots:
  void barsAreMadeWithoutImagePlugins() {
    QVERIFY(!AnImagePluginIsLoaded());
    QApplication::setStyle(new PngIconStyle);
    QWidget window;
    auto* menus = new QMenuBar(&window);
    menus->addMenu(QStringLiteral("File"));
    auto* tools = new QToolBar(&window);
    tools->addAction(QStringLiteral("New"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QVERIFY(!AnImagePluginIsLoaded());
  }

  void extensionIconsAreQtsOwnPictures_data() {
    QTest::addColumn<int>("icon");
    QTest::addColumn<QSize>("size");
    QTest::newRow("across") << int(QStyle::SP_ToolBarHorizontalExtensionButton) << QSize(16, 10);
    QTest::newRow("down") << int(QStyle::SP_ToolBarVerticalExtensionButton) << QSize(10, 16);
  }
  void extensionIconsAreQtsOwnPictures() {
    QFETCH(int, icon);
    QFETCH(QSize, size);
    PngIconStyle style;
    const QIcon shown = style.standardIcon(static_cast<QStyle::StandardPixmap>(icon));
    QVERIFY(!shown.isNull());
    QVERIFY(shown.availableSizes().contains(size));
  }

  void otherIconsAreTheStyles() {
    PngIconStyle style;
    QVERIFY(!style.standardIcon(QStyle::SP_MessageBoxWarning).isNull());
    QVERIFY(!style.standardIcon(QStyle::SP_DialogOkButton).isNull());
  }

  // Last: once loaded, the plugins stay. A picture read the usual way loads them, which is what
  // the check above would see.
  void aPictureReadTheUsualWayLoadsThem() {
    QVERIFY(!QImage(QStringLiteral(":/qt-project.org/styles/commonstyle/images/toolbar-ext-h-16.png"))
                 .isNull());
    QVERIFY(AnImagePluginIsLoaded());
  }
};

QTEST_MAIN(PngIconStyleTest)
#include "PngIconStyleTest.moc"
