/*
 * Sends alerts to the desktop's notification service over D-Bus and turns clicks on them back into
 * activated(). The service's reply to Notify carries the identifier under which the alert's route
 * and search text are kept; later signals are matched by that identifier, and the closing signal
 * drops the entry.
 */
#include "features/alerts/platform/DbusNotifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QLoggingCategory>
#include <QPointer>

Q_LOGGING_CATEGORY(lcNotify, "tarnvale.notifications")

namespace tarnvale::alerts {

namespace {
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");
constexpr int kShownForMs = 10000;
} // namespace

DbusNotifier::DbusNotifier(QObject *parent) : Notifier(parent)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    // These slots are bound by their text signatures at run time, so a change to a slot's
    // parameters must be made here too.
    bus.connect(kService, kPath, kInterface, QStringLiteral("ActionInvoked"), this,
                SLOT(onActionInvoked(uint, QString)));
    bus.connect(kService, kPath, kInterface, QStringLiteral("NotificationClosed"), this,
                SLOT(onClosed(uint, uint)));
}

void DbusNotifier::show(const Alert &alert)
{
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kInterface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("org.tarnvale.Owner")},
                            {QStringLiteral("urgency"), QVariant::fromValue<uchar>(1)}};
    // Argument order and types are fixed by the service's Notify method. The 0 asks for a new
    // notification instead of replacing one, and "default" is the action of a click on the
    // notification itself.
    call << QStringLiteral("Tarnvale Owner") << uint(0) << QStringLiteral("org.tarnvale.Owner") << alert.title
         << alert.body << QStringList{QStringLiteral("default"), QStringLiteral("Open")} << hints
         << kShownForMs;
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::sessionBus().asyncCall(call), this);
    // The call does not block; the target travels with the handler because the identifier is known
    // only on reply.
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
            [this, target = Target{alert.route, alert.search}](QDBusPendingCallWatcher *w) {
                const QDBusPendingReply<uint> reply = *w;
                w->deleteLater();
                if (reply.isError()) {
                    qCDebug(lcNotify) << "notification not shown:" << reply.error().name();
                    return;
                }
                m_targets.insert(reply.value(), target);
            });
}

void DbusNotifier::onActionInvoked(uint id, const QString &action)
{
    const auto found = m_targets.constFind(id);
    // The service's signals can also concern other applications' notifications, whose identifiers
    // are not in the table.
    if (found == m_targets.cend() || action != QLatin1String("default"))
        return;
    Q_EMIT activated(found->route, found->search);
}

void DbusNotifier::onClosed(uint id, uint)
{
    m_targets.remove(id);
}

std::unique_ptr<Notifier> makeDesktopNotifier()
{
    // Created without a parent, so the returned pointer is the sole owner.
    return std::make_unique<DbusNotifier>();
}

} // namespace tarnvale::alerts
