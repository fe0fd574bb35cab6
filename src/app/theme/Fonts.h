#pragma once

#include <QString>

namespace tarnvale::app {

inline const QString kFontFamily = QStringLiteral("Inter");

// Registers the bundled Inter files (weights 100 to 900) and makes Inter
// the application font. Returns false when a file could not be loaded.
bool loadFonts();

} // namespace tarnvale::app
