/*
 * Finds the first grapheme boundary and cuts there, or after one UTF-16 unit if none is found.
 */
#include "features/data/Text.h"

#include <QTextBoundaryFinder>

namespace tarnvale::data {

QString firstCharacter(const QString &text)
{
    if (text.isEmpty())
        return {};
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    const qsizetype end = graphemes.toNextBoundary();
    return text.left(end > 0 ? end : 1);
}

} // namespace tarnvale::data
