#pragma once

#include "features/settings/BusinessDayPeriod.h"
#include "store/SettingsStore.h"

#include <QObject>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <chrono>

namespace tarnvale::settings {

// The three reporting preferences and the refresh tick. Initialised from the
// settings box; changed only by the setters, which write first, then change
// the value, then (for the period and the start hour) ask the scoped data to
// load again.
class Preferences : public QObject {
    Q_OBJECT
public:
    Preferences(store::SettingsStore &settings, QObject *parent = nullptr);

    BusinessDayPeriod businessDayPeriod() const { return m_period; }
    int businessDayStartHour() const { return m_startHour; }
    bool autoRefreshEnabled() const { return m_autoRefresh; }
    // Home's chart shows the period before as a second series.
    bool chartPeriodBefore() const { return m_chartPeriodBefore; }

    QCoro::Task<void> setBusinessDayPeriod(BusinessDayPeriod period);
    QCoro::Task<void> setBusinessDayStartHour(int hour);
    QCoro::Task<void> setAutoRefresh(bool enabled);
    QCoro::Task<void> setChartPeriodBefore(bool shown);

    // Every 10 seconds while auto refresh is on; tests shorten it.
    void setTickInterval(std::chrono::milliseconds interval);
    bool isTicking() const { return m_timer.isActive(); }

Q_SIGNALS:
    void changed();
    // The scoped data should load again (period or start hour changed).
    void dataInvalidated();
    // 0, 1, 2, … one every interval while auto refresh is on, from the
    // first connection on; restarts at 0 whenever auto refresh is switched.
    void refreshTick(int count);

protected:
    void connectNotify(const QMetaMethod &signal) override;

private:
    void restartTicks();

    store::SettingsStore &m_settings;
    BusinessDayPeriod m_period;
    int m_startHour;
    bool m_autoRefresh;
    bool m_chartPeriodBefore;
    QTimer m_timer;
    int m_count = 0;
    bool m_listened = false;
};

} // namespace tarnvale::settings
