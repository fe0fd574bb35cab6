#pragma once

class QQmlEngine;

namespace tarnvale::app {

// Prepares an engine for the application's static QML modules: the import
// path and the icon provider.
void prepareEngine(QQmlEngine &engine);

} // namespace tarnvale::app
