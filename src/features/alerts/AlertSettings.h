#pragma once

#include "features/alerts/AlertRules.h"
#include "store/SettingsStore.h"

#include <QObject>

#include <qcoro/qcorotask.h>

namespace tarnvale::alerts {

// Whether desktop notifications are on and their two amounts, kept in the
// settings box. A box without them reads as notifications off, with the
// default amounts. The setters write first, then change the value.
class AlertSettings : public QObject {
    Q_OBJECT
public:
    explicit AlertSettings(store::SettingsStore &settings, QObject *parent = nullptr);

    const AlertThresholds &thresholds() const { return m_thresholds; }

    QCoro::Task<void> setEnabled(bool enabled);
    QCoro::Task<void> setRefundAbove(double amount);
    QCoro::Task<void> setVarianceBeyond(double amount);

Q_SIGNALS:
    void changed();

private:
    store::SettingsStore &m_settings;
    AlertThresholds m_thresholds;
};

} // namespace tarnvale::alerts
