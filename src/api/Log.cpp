/*
 * Defines the application's log category, with debug and info messages off by default.
 */
#include "api/Log.h"

namespace tarnvale {

Q_LOGGING_CATEGORY(lcTarnvale, "tarnvale", QtWarningMsg)

} // namespace tarnvale
