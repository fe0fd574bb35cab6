/*
 * Reads the three notification values from the store once, at construction, then serves them from
 * memory. Each setter awaits its save before touching the value, so a save that throws leaves the
 * value as it was and changed() unsent.
 */
#include "features/alerts/AlertSettings.h"

#include <QPointer>

namespace tarnvale::alerts {

AlertSettings::AlertSettings(store::SettingsStore &settings, QObject *parent)
    : QObject(parent), m_settings(settings)
{
    const AlertThresholds defaults;
    m_thresholds.enabled = settings.loadNotifications();
    m_thresholds.refundAbove = settings.loadRefundAlertAmount().value_or(defaults.refundAbove);
    m_thresholds.varianceBeyond = settings.loadVarianceAlertAmount().value_or(defaults.varianceBeyond);
}

QCoro::Task<void> AlertSettings::setEnabled(bool enabled)
{
    QPointer<AlertSettings> self(this);
    co_await m_settings.saveNotifications(enabled);
    // The object may be destroyed during the save, so `self` is tested before any member is read.
    // An equal value has still been written, but watchers are not told.
    if (!self || m_thresholds.enabled == enabled)
        co_return;
    m_thresholds.enabled = enabled;
    Q_EMIT changed();
}

QCoro::Task<void> AlertSettings::setRefundAbove(double amount)
{
    QPointer<AlertSettings> self(this);
    co_await m_settings.saveRefundAlertAmount(amount);
    if (!self || m_thresholds.refundAbove == amount)
        co_return;
    m_thresholds.refundAbove = amount;
    Q_EMIT changed();
}

QCoro::Task<void> AlertSettings::setVarianceBeyond(double amount)
{
    QPointer<AlertSettings> self(this);
    co_await m_settings.saveVarianceAlertAmount(amount);
    if (!self || m_thresholds.varianceBeyond == amount)
        co_return;
    m_thresholds.varianceBeyond = amount;
    Q_EMIT changed();
}

} // namespace tarnvale::alerts
