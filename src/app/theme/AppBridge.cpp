/*
 * Builds the QML singleton from its engine's container, and takes the splash delay from the
 * environment or falls back to 2000 ms.
 */
#include "app/theme/AppBridge.h"

#include "app/core/AppContext.h"

namespace tarnvale::app {

AppBridge *AppBridge::create(QQmlEngine *engine, QJSEngine *)
{
    return new AppBridge(AppContext::of(engine).router());
}

int AppBridge::splashDelayMs() const
{
    bool ok = false;
    const int ms = qEnvironmentVariableIntValue("TARNVALE_SPLASH_MS", &ok);
    return ok ? ms : 2000;
}

} // namespace tarnvale::app
