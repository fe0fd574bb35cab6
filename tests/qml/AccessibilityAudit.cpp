#include "AccessibilityAudit.h"

#include "app/WindowDriver.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QMetaEnum>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>

namespace tarnvale::test {

namespace {

bool actionableRole(QAccessible::Role role)
{
    switch (role) {
    case QAccessible::Button:
    case QAccessible::CheckBox:
    case QAccessible::RadioButton:
    case QAccessible::ComboBox:
    case QAccessible::EditableText:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::Dial:
    case QAccessible::PageTab:
    case QAccessible::MenuItem:
    case QAccessible::Link:
    case QAccessible::ButtonMenu:
    case QAccessible::ButtonDropDown:
    case QAccessible::ButtonDropGrid:
        return true;
    default:
        return false;
    }
}

QString roleName(QAccessible::Role role)
{
    const char *key = QMetaEnum::fromType<QAccessible::Role>().valueToKey(role);
    return key ? QString::fromLatin1(key) : QString::number(role);
}

// With an assistive tool connected, Qt Quick Controls give a control
// without a name of its own its text (a button's label, a field's
// placeholder, a combo box's shown text). The headless platform has no such
// tool, so this reads the name the same way.
QString nameOf(QAccessibleInterface *node)
{
    QString name = node->text(QAccessible::Name).trimmed();
    QObject *object = node->object();
    if (!name.isEmpty() || !object)
        return name;
    if (object->inherits("QQuickAbstractButton"))
        return object->property("text").toString().trimmed();
    if (object->inherits("QQuickTextField"))
        return object->property("placeholderText").toString().trimmed();
    if (object->inherits("QQuickComboBox"))
        return object->property("displayText").toString().trimmed();
    return name;
}

void collect(QAccessibleInterface *node, QList<AccessibleNode> &out, int depth)
{
    if (!node || !node->isValid() || depth > 200)
        return;
    const QAccessible::State state = node->state();
    if (state.invisible)
        return;
    const QAccessible::Role role = node->role();
    QObject *object = node->object();
    // A row that opens something (an item delegate) is as actionable as a button.
    const bool pressableRow = role == QAccessible::ListItem && object && object->inherits("QQuickAbstractButton");
    // Qt 6.4 does not mark a disabled item's state: the item says.
    const auto *item = qobject_cast<const QQuickItem *>(object);
    out.append({roleName(role), nameOf(node), object, actionableRole(role) || pressableRow,
                item ? item->isEnabled() : !state.disabled, bool(state.passwordEdit)});
    for (int i = 0; i < node->childCount(); ++i)
        collect(node->child(i), out, depth + 1);
}

bool within(const QQuickItem *item, const QQuickItem *ancestor)
{
    for (; item; item = item->parentItem())
        if (item == ancestor)
            return true;
    return false;
}

const QQuickItem *listOf(const QQuickItem *item)
{
    for (item = item ? item->parentItem() : nullptr; item; item = item->parentItem())
        if (item->inherits("QQuickItemView"))
            return item;
    return nullptr;
}

QString describe(const AccessibleNode &node)
{
    QString where;
    if (auto *item = qobject_cast<QQuickItem *>(node.object)) {
        const QPointF at = item->mapToScene({0, 0});
        where = QStringLiteral(" at %1,%2").arg(qRound(at.x())).arg(qRound(at.y()));
        // The nearest object name says which control it is.
        for (const QQuickItem *i = item; i; i = i->parentItem())
            if (!i->objectName().isEmpty()) {
                where += QStringLiteral(" in ") + i->objectName();
                break;
            }
    }
    return node.role + (node.name.isEmpty() ? QString() : QStringLiteral(" \"") + node.name + QLatin1Char('"')) + where;
}

} // namespace

void activateAccessibility()
{
    QAccessible::setActive(true);
    // What the controls do on hearing of it, some of it queued.
    QCoreApplication::processEvents();
}

QList<AccessibleNode> accessibleNodes(QQuickWindow *window)
{
    activateAccessibility();
    QList<AccessibleNode> nodes;
    collect(QAccessible::queryAccessibleInterface(window), nodes, 0);
    return nodes;
}

QList<QQuickItem *> tabChain(QQuickWindow *window, bool backwards, int limit)
{
    QList<QQuickItem *> chain;
    // The keys as the window system delivers them (as the probe does).
    app::WindowDriver driver(window);
    for (int i = 0; i < limit; ++i) {
        driver.key(backwards ? QStringLiteral("Shift+Tab") : QStringLiteral("Tab"));
        QQuickItem *focused = window->activeFocusItem();
        if (!focused || chain.contains(focused))
            break;
        chain.append(focused);
    }
    return chain;
}

QStringList accessibilityProblems(QQuickItem *scope)
{
    QStringList problems;
    QQuickWindow *window = scope ? scope->window() : nullptr;
    if (!window)
        return {QStringLiteral("nothing shown")};
    const QList<AccessibleNode> nodes = accessibleNodes(window);
    const QList<QQuickItem *> chain = tabChain(window);
    const auto reached = [&](QQuickItem *item) {
        for (QQuickItem *stop : chain) {
            // The control itself, or a part of it (a field's text input).
            if (within(stop, item))
                return true;
            // A row of a long list: Tab stops at one row of the list, the
            // arrows go on from there.
            if (stop->metaObject() == item->metaObject() && stop->objectName() == item->objectName() && listOf(item)
                && listOf(stop) == listOf(item))
                return true;
        }
        return false;
    };
    for (const AccessibleNode &node : nodes) {
        auto *item = qobject_cast<QQuickItem *>(node.object);
        if (!node.actionable || !within(item, scope))
            continue;
        // Qt 6.4 reads no name for a password field, whatever it is given.
        if (node.name.isEmpty() && !node.password)
            problems.append(QStringLiteral("no name: ") + describe(node));
        if (node.enabled && !reached(item))
            problems.append(QStringLiteral("not reached by Tab: ") + describe(node));
    }
    return problems;
}

} // namespace tarnvale::test
