#include "app/QmlModules.h"

#include "app/core/AppContext.h"
#include "app/theme/IconImageProvider.h"

#include <QQmlEngine>

#include <qcoro/qcoroqml.h>

// The QML modules are static libraries; this pulls their plugins in.
#include "QmlPlugins.inc"

namespace tarnvale::app {

void prepareEngine(QQmlEngine &engine, AppContext &context)
{
    QCoro::Qml::registerTypes(); // lets QML wait on tasks with .then()
    context.attachTo(engine);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    engine.addImageProvider(QStringLiteral("icons"), new IconImageProvider);
}

} // namespace tarnvale::app
