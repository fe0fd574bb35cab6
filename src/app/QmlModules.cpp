#include "app/QmlModules.h"

#include "app/bridge/AppBridge.h"
#include "app/core/IconImageProvider.h"

#include <QQmlEngine>

#include <QtQml/qqmlextensionplugin.h>
#include <qcoro/qcoroqml.h>

// The QML modules are static libraries; these pull their plugins in.
Q_IMPORT_QML_PLUGIN(Tarnvale_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Tarnvale_CorePlugin)
Q_IMPORT_QML_PLUGIN(Tarnvale_ShellPlugin)
Q_IMPORT_QML_PLUGIN(Tarnvale_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Tarnvale_CompanyPlugin)
Q_IMPORT_QML_PLUGIN(Tarnvale_SettingsPlugin)
Q_IMPORT_QML_PLUGIN(Tarnvale_AppPlugin)

namespace tarnvale::app {

void prepareEngine(QQmlEngine &engine, AppContext &context)
{
    QCoro::Qml::registerTypes(); // lets QML wait on tasks with .then()
    engine.setProperty(AppBridge::kContextProperty, QVariant::fromValue<QObject *>(&context));
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider);
}

} // namespace tarnvale::app
