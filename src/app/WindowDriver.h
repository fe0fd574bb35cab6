#pragma once

#include <QPointer>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

class QQuickItem;

namespace tarnvale::app {

// Reads and drives a window as a person at it does: only what is shown
// counts, clicks land at an item's middle through the window's own mouse
// handling, and keys go to whatever has the focus. The journey tests use
// it, in-process and through the probe.
class WindowDriver {
public:
    explicit WindowDriver(QQuickWindow *window) : m_window(window) { }

    QQuickWindow *window() const { return m_window; }

    // The first item shown with that object name, searched in the window or
    // inside the item shown as `within`. A popup (a sheet, a panel) is found
    // by its own name and stands for its content. Null when none is shown.
    QQuickItem *find(const QString &name, const QString &within = {}) const;
    // The first text shown that reads `text` exactly (a label, a button's
    // caption, a field's contents), in the window or `within`.
    QQuickItem *findText(const QString &text, const QString &within = {}) const;
    // Every text shown, in the window or `within`, in the order drawn.
    QStringList texts(const QString &within = {}) const;
    // What an item says: its `text`, else every text shown inside it joined by " | ".
    static QString textOf(QQuickItem *item);

    // Whether `item` is on screen: visible, not transparent and at least
    // partly inside the window.
    bool isShown(const QQuickItem *item) const;

    // A press and release at the middle of `item`, once it has stopped
    // moving (false when it is not shown).
    bool click(QQuickItem *item);
    // Types `text` key by key into whatever has the focus.
    void type(const QString &text);
    // One key with its modifiers, as QKeySequence spells it: "Return", "Ctrl+R", "Tab".
    bool key(const QString &sequence);

private:
    QQuickItem *root(const QString &within) const;

    QPointer<QQuickWindow> m_window;
};

} // namespace tarnvale::app
