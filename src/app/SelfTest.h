#pragma once

#include <QUrl>

namespace tarnvale::app {

// Loads the window with a throw-away settings folder and an in-memory
// credential storage, shows every screen once, and reports any QML
// warning. Returns the process exit code: 0 when all went well.
int runSelfTest(const QUrl &baseUrl);

} // namespace tarnvale::app
