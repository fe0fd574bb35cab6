#include "app/QmlModules.h"
#include "app/core/Fonts.h"

#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickStyle>
#include <QtQuickTest>

// Qt Quick Test set-up: the Material style, the fonts and the application's modules.
class Setup : public QObject {
    Q_OBJECT
public:
    Setup() { QQuickStyle::setStyle(QStringLiteral("Material")); }
public Q_SLOTS:
    void applicationAvailable() { tarnvale::app::loadFonts(); }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        tarnvale::app::prepareEngine(*engine);
        // Where a gallery test saves its pictures (scripts/screenshots); empty: nowhere.
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                                  qEnvironmentVariable("TARNVALE_SCREENSHOT_DIR"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tarnvale, Setup)
#include "tst_qml.moc"
