/*
 * Works out the settings folder under the platform's application data location and makes sure it
 * exists, throwing StartupError when either step fails.
 */
#include "app/core/Startup.h"

#include <QDir>
#include <QStandardPaths>

namespace tarnvale::app {

QString settingsFolderIn(const QString &appDataDir)
{
    return QDir::cleanPath(QDir(appDataDir).filePath(QStringLiteral("store")));
}

QString prepareSettingsFolder()
{
    const QString appData = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    if (appData.isEmpty())
        throw StartupError(QStringLiteral("Unable to get application support directory"));
    const QString folder = settingsFolderIn(appData);
    // mkpath also creates missing parents and succeeds when the folder already exists.
    if (!QDir().mkpath(folder))
        throw StartupError(
            QStringLiteral("Unable to create the settings folder %1").arg(QDir::toNativeSeparators(folder)));
    return folder;
}

} // namespace tarnvale::app
