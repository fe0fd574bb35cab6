/*
 * Builds the object QML knows as App from the container stored on its engine, and supplies the
 * rail's texts and the splash delay.
 */
#include "app/bridge/AppBridge.h"

namespace tarnvale::app {

AppBridge::AppBridge(AppContext &context, QObject *parent)
    : QObject(parent),
      m_context(context),
      m_account(context.auth(), context.settings()),
      m_scope(context.scope()),
      m_settings(context.preferences(), context.auth(), context.scope())
{
}

AppBridge *AppBridge::create(QQmlEngine *engine, QJSEngine *)
{
    // A property that is unset or holds another kind of object casts to null.
    auto *context = qobject_cast<AppContext *>(engine->property(kContextProperty).value<QObject *>());
    Q_ASSERT_X(context, "AppBridge", "prepareEngine() was not given a container");
    return new AppBridge(*context);
}

QString AppBridge::railTitle(const QString &companyName)
{
    return companyName.isEmpty() ? QStringLiteral("Tarnvale") : companyName;
}

QString AppBridge::railSubtitle(const QString &branchName, const QString &branchId)
{
    if (!branchName.isEmpty())
        return branchName;
    return branchId.isEmpty() ? QStringLiteral("No branch selected") : QStringLiteral("All branches");
}

int AppBridge::splashDelayMs() const
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TARNVALE_SPLASH_MS", &ok);
    // ok tells a real 0 from a variable that is unset or not a number: "0" gives 0, "fast" gives
    // 2000.
    return ok ? ms : 2000;
}

} // namespace tarnvale::app
