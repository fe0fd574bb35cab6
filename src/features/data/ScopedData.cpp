/*
 * Decides when a holder loads and which load may publish. Scope and preference signals go through
 * schedule(), which folds a burst into one start(); watch(), reload(), refreshAndWait() and the
 * tick call start() directly. Each start() raises m_generation and passes the number to runLoad(),
 * which gets its request from requestFor() and ends in publishValue() or publishFailure(). Both
 * drop the outcome once a later start() has raised the number again.
 */
#include "features/data/ScopedData.h"

#include "api/Log.h"
#include "store/Await.h"

#include <QTimer>


namespace tarnvale::data {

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
    // reload() and refreshAndWait() come here on every call; without this guard each call would
    // add another onTick() connection.
    if (m_watched)
        return;
    m_watched = true;
    // Listening starts the refresh tick: nothing ticks before a screen watches.
    // The scope's branch list is brought in once per tick for every holder.
    connect(&m_preferences, &settings::Preferences::refreshTick, &m_scope,
            &company::ScopeController::refreshBranchesOnTick, Qt::UniqueConnection);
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
    // The holder may be destroyed during either wait, so it is tested before m_busy is read.
    QPointer<ScopedDataBase> self(this);
    co_await start(Kind::refresh);
    // Overtaken: wait for the newer load's outcome.
    while (self && m_busy)
        co_await nextEmission(this, &ScopedDataBase::changed);
}

void ScopedDataBase::onPreferencesChanged()
{
    const int hour = m_preferences.businessDayStartHour();
    const settings::BusinessDayPeriod period = m_preferences.businessDayPeriod();
    // The signal does not tell which preference changed, so only a different start hour or period
    // may clear the screen.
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
        forgetShown();
        m_pendingRestart = true;
        Q_EMIT changed();
    }
    // A start is already queued. An invalidation followed by a new scope queues once, and
    // m_pendingRestart turns that one start into a restart.
    if (m_scheduled)
        return;
    m_scheduled = true;
    QTimer::singleShot(0, this, [this] {
        // Both flags are reset before start(), because its changed() may lead a listener back into
        // schedule(), which must then queue a new turn.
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
    // Makes every earlier load stale at once: with load 4 running, this start becomes 5 and
    // isLatest(4) is false from here on.
    const quint64 generation = ++m_generation;
    m_busy = true;
    if (kind == Kind::restart)
        forgetShown();
    Q_EMIT changed();
    const LoadReason reason = kind == Kind::restart ? LoadReason::first
        : kind == Kind::tick                        ? LoadReason::tick
                                                    : LoadReason::refresh;
    co_await runLoad(generation, reason); // publishes only while still the latest
}

QCoro::Task<std::optional<LoadRequest>> ScopedDataBase::requestFor(quint64 generation, LoadReason reason)
{
    QPointer<ScopedDataBase> self(this);
    company::ScopeTarget target = co_await m_scope.loadTarget();
    // Ends an overtaken load before it sends its own request; `self` comes first because
    // isLatest() reads a member.
    if (!self || !isLatest(generation))
        co_return std::nullopt;
    co_return LoadRequest{std::move(target),
                          settings::reportWindow(QDateTime::currentDateTime(), m_preferences.businessDayStartHour(),
                                                 m_preferences.businessDayPeriod()),
                          reason};
}

void ScopedDataBase::forgetShown()
{
    clearValue();
    m_shown.forget();
}

void ScopedDataBase::publishValue(quint64 generation)
{
    // An overtaken load leaves m_busy set, since it now belongs to the newer one.
    if (!isLatest(generation))
        return;
    // Cleared before changed() is emitted, so that refreshAndWait(), woken by that signal, finds
    // the load finished.
    m_busy = false;
    m_shown.succeeded();
    Q_EMIT changed();
}

void ScopedDataBase::publishFailure(quint64 generation, api::Failure failure)
{
    if (!isLatest(generation))
        return;
    qCDebug(lcTarnvale).noquote() << "load failed:" << objectName() << "-" << failure.text;
    m_busy = false;
    m_shown.failed(std::move(failure));
    Q_EMIT changed();
}

} // namespace tarnvale::data
