#include "app/QmlModules.h"

#include "app/core/IconImageProvider.h"

#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>

// The QML modules are static libraries; these pull their plugins in.
Q_IMPORT_QML_PLUGIN(Tarnvale_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tarnvale_AppPlugin)

namespace tarnvale::app {

void prepareEngine(QQmlEngine &engine)
{
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider);
}

} // namespace tarnvale::app
