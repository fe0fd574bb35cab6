#include "app/WindowDriver.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QKeySequence>
#include <QQuickItem>
#include <QTimer>

#include <functional>

// Qt's own entries for input as the platform delivers it (Qt Test drives
// windows through them too): events go through the application's input
// handling, keyboard shortcuts included, exactly as a person's do.
QT_BEGIN_NAMESPACE
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow *window, const QPointF &local, const QPointF &global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow *w, QEvent::Type t, int k, Qt::KeyboardModifiers mods,
                                    const QString &text = QString(), bool autorep = false, ushort count = 1);
QT_END_NAMESPACE

namespace tarnvale::app {

namespace {

// Visits `item` and everything inside it in the order drawn; stops when
// `visit` says so.
bool walk(QQuickItem *item, const std::function<bool(QQuickItem *)> &visit)
{
    if (!item)
        return false;
    if (visit(item))
        return true;
    for (QQuickItem *child : item->childItems())
        if (walk(child, visit))
            return true;
    return false;
}

// A popup (sheet, panel, dialog) is an object beside the items: it stands
// for the item that draws it, its content's parent.
QQuickItem *popupNamed(QQuickItem *item, const QString &name)
{
    for (QObject *child : item->children()) {
        if (child->objectName() != name || qobject_cast<QQuickItem *>(child))
            continue;
        auto *content = child->property("contentItem").value<QQuickItem *>();
        if (content)
            return content->parentItem() ? content->parentItem() : content;
    }
    return nullptr;
}

bool isTextItem(const QQuickItem *item)
{
    return item->inherits("QQuickText") || item->inherits("QQuickTextInput") || item->inherits("QQuickTextEdit");
}

// What a text item shows: a password field's dots, not its contents.
QString shownText(const QQuickItem *item)
{
    const QVariant display = item->property("displayText");
    return display.isValid() ? display.toString() : item->property("text").toString();
}

// Input time stamps, in ms: `gap` after the one before (and never behind
// the clock). A press and its release come close together, as a tap; two
// clicks come far enough apart never to make a double click.
int eventTime(int gap)
{
    static QElapsedTimer clock;
    if (!clock.isValid())
        clock.start();
    static int last = 0;
    last = std::max(last + gap, int(clock.elapsed()));
    return last;
}

} // namespace

QQuickItem *WindowDriver::root(const QString &within) const
{
    if (!m_window)
        return nullptr;
    return within.isEmpty() ? m_window->contentItem() : find(within);
}

bool WindowDriver::isShown(const QQuickItem *item) const
{
    if (!item || !m_window || item->window() != m_window || !item->isVisible())
        return false;
    QRectF area = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *at = item; at; at = at->parentItem()) {
        if (at->opacity() <= 0.01)
            return false;
        if (at->clip() && at != item)
            area &= at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
    }
    return area.intersects(QRectF(QPointF(0, 0), m_window->size())) || (item->width() == 0 && item->height() == 0);
}

QQuickItem *WindowDriver::find(const QString &name, const QString &within) const
{
    QQuickItem *found = nullptr;
    walk(root(within), [&](QQuickItem *item) {
        QQuickItem *candidate = item->objectName() == name ? item : popupNamed(item, name);
        if (candidate && isShown(candidate))
            found = candidate;
        return found != nullptr;
    });
    return found;
}

QQuickItem *WindowDriver::findText(const QString &text, const QString &within) const
{
    QQuickItem *found = nullptr;
    walk(root(within), [&](QQuickItem *item) {
        if (isTextItem(item) && shownText(item) == text && isShown(item))
            found = item;
        return found != nullptr;
    });
    return found;
}

QStringList WindowDriver::texts(const QString &within) const
{
    QStringList all;
    walk(root(within), [&](QQuickItem *item) {
        if (isTextItem(item) && isShown(item)) {
            const QString text = shownText(item);
            if (!text.isEmpty())
                all.append(text);
        }
        return false;
    });
    return all;
}

QString WindowDriver::textOf(QQuickItem *item)
{
    if (!item)
        return {};
    if (isTextItem(item))
        return shownText(item);
    const QVariant own = item->property("text");
    if (own.isValid() && !own.toString().isEmpty())
        return own.toString();
    QStringList inside;
    walk(item, [&](QQuickItem *at) {
        if (at != item && isTextItem(at) && at->isVisible() && !shownText(at).isEmpty())
            inside.append(shownText(at));
        return false;
    });
    return inside.join(QStringLiteral(" | "));
}

bool WindowDriver::click(QQuickItem *target)
{
    // As a person does, wait for the item to stop moving (a sheet sliding
    // in, a list settling) before pressing on it.
    QPointer<QQuickItem> item = target;
    const auto middle = [&item] { return item->mapToScene(QPointF(item->width() / 2, item->height() / 2)); };
    for (int i = 0; i < 60 && isShown(item); ++i) {
        const QPointF before = middle();
        QEventLoop pause;
        QTimer::singleShot(50, &pause, &QEventLoop::quit);
        pause.exec();
        if (item && middle() == before)
            break;
    }
    if (!isShown(item))
        return false;
    const QPointF at = middle();
    const QPointF global = m_window->mapToGlobal(at);
    QPointer<QQuickWindow> window = m_window;
    qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::NoButton, QEvent::MouseMove, Qt::NoModifier,
                        eventTime(1000));
    if (window)
        qt_handleMouseEvent(window, at, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                            Qt::NoModifier, eventTime(10));
    if (window)
        qt_handleMouseEvent(window, at, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                            Qt::NoModifier, eventTime(50));
    QCoreApplication::processEvents();
    return true;
}

void WindowDriver::type(const QString &text)
{
    for (const QChar c : text) {
        if (!m_window)
            return;
        // Latin-1 keys are named by their upper-case character.
        const int code = c.toUpper().unicode();
        qt_handleKeyEvent(m_window, QEvent::KeyPress, code, Qt::NoModifier, QString(c));
        if (m_window)
            qt_handleKeyEvent(m_window, QEvent::KeyRelease, code, Qt::NoModifier, QString(c));
    }
    QCoreApplication::processEvents();
}

bool WindowDriver::key(const QString &sequence)
{
    const QKeySequence keys = QKeySequence::fromString(sequence);
    if (keys.isEmpty() || !m_window)
        return false;
    const QKeyCombination combination = keys[0];
    const int code = int(combination.key());
    const Qt::KeyboardModifiers modifiers = combination.keyboardModifiers();
    QString text;
    if (code == Qt::Key_Return || code == Qt::Key_Enter)
        text = QStringLiteral("\r");
    else if (code == Qt::Key_Tab)
        text = QStringLiteral("\t");
    else if (code == Qt::Key_Escape)
        text = QStringLiteral("\x1b");
    qt_handleKeyEvent(m_window, QEvent::KeyPress, code, modifiers, text);
    if (m_window)
        qt_handleKeyEvent(m_window, QEvent::KeyRelease, code, modifiers, text);
    QCoreApplication::processEvents();
    return true;
}

} // namespace tarnvale::app
