#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class QObject;
class QQuickItem;
class QQuickWindow;

namespace tarnvale::test {

// One node of a window's accessibility tree, as an assistive tool reads it
// through Qt's accessibility interfaces.
struct AccessibleNode {
    QString role; // "Button", "EditableText", …
    QString name;
    QObject *object = nullptr;
    bool actionable = false; // something a user acts on: a button, a field, a row that opens
    bool enabled = true;
    bool password = false;
};

// Turns the accessibility interfaces on (as an assistive tool connecting does).
void activateAccessibility();

// The shown nodes of `window`'s tree, depth first in the tree's own order.
QList<AccessibleNode> accessibleNodes(QQuickWindow *window);

// The items that take the focus as Tab is pressed from where the focus is,
// until the chain comes round or `limit` presses.
QList<QQuickItem *> tabChain(QQuickWindow *window, bool backwards = false, int limit = 300);

// What an assistive tool or a keyboard user would find missing on what
// `scope` (an open sheet, say, or the window's content) shows: an
// actionable node without a name, an enabled one that Tab does not reach
// (a row of a list is reached with its list).
QStringList accessibilityProblems(QQuickItem *scope);

} // namespace tarnvale::test
