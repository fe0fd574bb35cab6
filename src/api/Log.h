#pragma once

#include <QLoggingCategory>

namespace tarnvale {

// The application's own log: each answer the client refuses and each load
// a screen shows as failed, once. Quiet unless Qt's logging rules turn it
// on (QT_LOGGING_RULES="tarnvale.debug=true"). Never a token, a password or
// a query: a request is named by its method and path.
Q_DECLARE_LOGGING_CATEGORY(lcTarnvale)

} // namespace tarnvale
