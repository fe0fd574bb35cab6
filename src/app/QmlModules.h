#pragma once

class QQmlEngine;

namespace tarnvale::app {

class AppContext;

// Prepares an engine for the application's static QML modules: the import
// path, the icon provider, and the container its singletons hand out.
void prepareEngine(QQmlEngine &engine, AppContext &context);

} // namespace tarnvale::app
