/*
 * Holds the reporting preferences in memory beside the settings store, and runs the timer behind
 * refreshTick. Each setter waits for its write before it touches the member, so a write that
 * throws leaves the old value in place and sends no signal. Ticks need both auto refresh and a
 * listener, and restartTicks is the one place that starts the timer.
 */
#include "features/settings/Preferences.h"

#include <QMetaMethod>
#include <QPointer>

#include <algorithm>

namespace tarnvale::settings {

Preferences::Preferences(store::SettingsStore &settings, QObject *parent)
    : QObject(parent),
      m_settings(settings),
      m_period(settings::loadBusinessDayPeriod(settings)),
      m_startHour(settings.loadBusinessDayStartHour()),
      m_autoRefresh(settings.loadAutoRefresh()),
      m_chartPeriodBefore(settings.loadChartPeriodBefore())
{
    m_timer.setInterval(std::chrono::seconds(10));
    connect(&m_timer, &QTimer::timeout, this, [this] { Q_EMIT refreshTick(m_count++); });
}

// Qt calls this when something connects to a signal here. m_listened lets only the first
// refreshTick listener start the count, so later ones join without resetting it.
void Preferences::connectNotify(const QMetaMethod &signal)
{
    // The first tick comes one interval after the first listener arrives.
    if (!m_listened && signal == QMetaMethod::fromSignal(&Preferences::refreshTick)) {
        m_listened = true;
        restartTicks();
    }
}

void Preferences::setTickInterval(std::chrono::milliseconds interval)
{
    m_timer.setInterval(interval);
    restartTicks();
}

// Reads m_autoRefresh and m_listened, so callers set them first.
void Preferences::restartTicks()
{
    m_timer.stop();
    m_count = 0;
    if (m_autoRefresh && m_listened)
        m_timer.start();
}

QCoro::Task<void> Preferences::setBusinessDayPeriod(BusinessDayPeriod period)
{
    // The object may be destroyed while the write is pending; self is then null and no member may
    // be touched.
    QPointer<Preferences> self(this);
    co_await settings::saveBusinessDayPeriod(m_settings, period);
    if (!self)
        co_return;
    m_period = period;
    // Sent even when the same period is chosen again, unlike in setAutoRefresh, so the data is
    // loaded again then too.
    Q_EMIT changed();
    Q_EMIT dataInvalidated();
}

QCoro::Task<void> Preferences::setBusinessDayStartHour(int hour)
{
    QPointer<Preferences> self(this);
    // Clamped before the write, so the store and the member agree: 24 is kept as 23 in both.
    const int clamped = std::clamp(hour, 0, 23);
    co_await m_settings.saveBusinessDayStartHour(clamped);
    if (!self)
        co_return;
    m_startHour = clamped;
    Q_EMIT changed();
    Q_EMIT dataInvalidated();
}

QCoro::Task<void> Preferences::setAutoRefresh(bool enabled)
{
    QPointer<Preferences> self(this);
    co_await m_settings.saveAutoRefresh(enabled);
    if (!self || enabled == m_autoRefresh)
        co_return; // the same value again: the ticks run on undisturbed
    m_autoRefresh = enabled;
    restartTicks();
    Q_EMIT changed();
}

QCoro::Task<void> Preferences::setChartPeriodBefore(bool shown)
{
    QPointer<Preferences> self(this);
    co_await m_settings.saveChartPeriodBefore(shown);
    if (!self || shown == m_chartPeriodBefore)
        co_return;
    m_chartPeriodBefore = shown;
    Q_EMIT changed();
}

} // namespace tarnvale::settings
