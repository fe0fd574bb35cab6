#pragma once

#include "features/alerts/AlertRules.h"

#include <QObject>

#include <memory>

namespace tarnvale::alerts {

// The desktop's notification service, as the rest of the application sees
// it. Each platform has its own; tests may hand in another.
class Notifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Shows `alert`; a click on it later emits activated() with its route
    // and what to look for there.
    virtual void show(const Alert &alert) = 0;

Q_SIGNALS:
    void activated(const QString &route, const QString &search);
};

// This platform's notifier: the desktop notification service on the session
// bus on Linux; elsewhere one that shows nothing yet.
std::unique_ptr<Notifier> makeDesktopNotifier();

} // namespace tarnvale::alerts
