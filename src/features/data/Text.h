#pragma once

#include <QString>

namespace tarnvale::data {

// The first character of `text` as a reader sees it: a letter with the
// accents written after it, a character outside the basic plane, an emoji
// with its modifiers. Nothing for empty text.
QString firstCharacter(const QString &text);

} // namespace tarnvale::data
