#include "features/data/ScopedData.h"

#include <QTimer>

#include <coroutine>
#include <memory>

namespace tarnvale::data {

namespace {

// Resumes the awaiting coroutine once, on the event loop's next turn after
// the holder's next change. (A queued connection to the change would post
// one call per change, and the second of a burst would reach a waiter that
// has already gone on.) A holder that goes first leaves it waiting.
class NextChange {
public:
    explicit NextChange(ScopedDataBase *holder) : m_holder(holder) { }
    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> waiter) const
    {
        auto connection = std::make_shared<QMetaObject::Connection>();
        *connection = QObject::connect(m_holder, &ScopedDataBase::changed, m_holder,
                                       [holder = m_holder, connection, waiter] {
                                           QObject::disconnect(*connection);
                                           QMetaObject::invokeMethod(
                                               holder, [waiter] { waiter.resume(); }, Qt::QueuedConnection);
                                       });
    }
    void await_resume() const noexcept { }

private:
    ScopedDataBase *m_holder;
};

} // namespace

ScopedDataBase::ScopedDataBase(company::ScopeController &scope, settings::Preferences &preferences,
                               QObject *parent)
    : QObject(parent),
      m_scope(scope),
      m_preferences(preferences),
      m_startHour(preferences.businessDayStartHour()),
      m_period(preferences.businessDayPeriod())
{
    connect(&m_scope, &company::ScopeController::scopeKeyChanged, this, [this] { schedule(Kind::restart); });
    connect(&m_scope, &company::ScopeController::dataInvalidated, this, [this] { schedule(Kind::refresh); });
    connect(&m_preferences, &settings::Preferences::changed, this, &ScopedDataBase::onPreferencesChanged);
}

void ScopedDataBase::markWatched()
{
    if (m_watched)
        return;
    m_watched = true;
    // Listening starts the refresh tick: nothing ticks before a screen watches.
    connect(&m_preferences, &settings::Preferences::refreshTick, this, &ScopedDataBase::onTick);
}

void ScopedDataBase::watch()
{
    if (m_watched)
        return;
    markWatched();
    start(Kind::restart);
}

void ScopedDataBase::reload()
{
    markWatched();
    start(Kind::refresh);
}

QCoro::Task<void> ScopedDataBase::refreshAndWait()
{
    markWatched();
    QPointer<ScopedDataBase> self(this);
    co_await start(Kind::refresh);
    // Overtaken: wait for the newer load's outcome.
    while (self && m_busy)
        co_await NextChange(this);
}

void ScopedDataBase::onPreferencesChanged()
{
    const int hour = m_preferences.businessDayStartHour();
    const settings::BusinessDayPeriod period = m_preferences.businessDayPeriod();
    if (hour == m_startHour && period == m_period)
        return;
    m_startHour = hour;
    m_period = period;
    schedule(Kind::restart);
}

void ScopedDataBase::schedule(Kind kind)
{
    if (!m_watched)
        return;
    if (kind == Kind::restart) {
        // Shown at once; the load itself starts once the burst is over.
        clearValue();
        m_failure.reset();
        m_status = LoadStatus::loading;
        m_pendingRestart = true;
        Q_EMIT changed();
    }
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        m_scheduled = false;
        const Kind next = m_pendingRestart ? Kind::restart : Kind::refresh;
        m_pendingRestart = false;
        start(next);
    });
}

void ScopedDataBase::onTick()
{
    // A load slower than the tick would otherwise be overtaken by the next
    // tick's load, and again by the one after: nothing would ever show.
    if (m_watched && !m_busy)
        start(Kind::tick);
}

QCoro::Task<void> ScopedDataBase::start(Kind kind)
{
    const quint64 generation = ++m_generation;
    m_busy = true;
    if (kind == Kind::restart) {
        clearValue();
        m_failure.reset();
        m_status = LoadStatus::loading;
    }
    Q_EMIT changed();
    const LoadReason reason = kind == Kind::restart ? LoadReason::first
        : kind == Kind::tick                        ? LoadReason::tick
                                                    : LoadReason::refresh;
    co_await runLoad(generation, reason); // publishes only while still the latest
}

void ScopedDataBase::publishValue(quint64 generation)
{
    if (!isLatest(generation))
        return;
    m_busy = false;
    m_failure.reset();
    m_status = LoadStatus::ready;
    Q_EMIT changed();
}

void ScopedDataBase::publishFailure(quint64 generation, api::Failure failure)
{
    if (!isLatest(generation))
        return;
    m_busy = false;
    m_failure = std::move(failure);
    m_status = LoadStatus::failed;
    Q_EMIT changed();
}

} // namespace tarnvale::data
