#pragma once

#include "features/alerts/Notifier.h"

#include <QHash>

namespace tarnvale::alerts {

// Notifications through the desktop's notification service on the session
// bus. A service that is missing or refuses a notification costs that
// notification only; the next is tried afresh.
class DbusNotifier : public Notifier {
    Q_OBJECT
public:
    explicit DbusNotifier(QObject *parent = nullptr);

    void show(const Alert &alert) override;

private Q_SLOTS:
    void onActionInvoked(uint id, const QString &action);
    void onClosed(uint id, uint reason);

private:
    struct Target {
        QString route;
        QString search;
    };
    QHash<uint, Target> m_targets; // by notification id, until it closes
};

} // namespace tarnvale::alerts
