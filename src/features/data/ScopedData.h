#pragma once

#include "api/Failure.h"
#include "features/company/ScopeController.h"
#include "features/data/ShownOutcome.h"
#include "features/settings/BusinessDay.h"
#include "features/settings/Preferences.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace tarnvale::data {

// Why a load runs: the first of a scope, start hour or data range (nothing
// shown), an explicit or invalidating refresh, or the refresh tick.
enum class LoadReason { first, refresh, tick };

// What one load asks for, worked out once by the holder as it starts: the
// branches in scope and the report window, now.
struct LoadRequest {
    company::ScopeTarget target;
    settings::ReportWindow window;
    LoadReason reason = LoadReason::first;
};

// The watched inputs and the load bookkeeping that every scoped data holder
// shares; ScopedData<T> adds the value.
//
// Changes that arrive together (a new start hour also invalidates the data)
// start one load, on the next turn of the event loop.
//
// A holder does nothing until something watches it (its screen is shown).
// Then it loads, and loads again when a watched input changes: a new scope,
// start hour or data range restarts it with the loading state and nothing
// shown; the refresh tick, the data invalidation and reload() load again
// while what was shown stays until the new outcome arrives; if such a load
// fails, what was shown stays too, marked stale. Loads overlap
// without being cancelled; only the latest may publish (a generation
// counter). A tick that finds the holder's latest load still running is
// skipped, so a load slower than the tick still reaches the screen.
class ScopedDataBase : public QObject {
    Q_OBJECT
public:
    ScopedDataBase(company::ScopeController &scope, settings::Preferences &preferences,
                   QObject *parent = nullptr);

    LoadStatus status() const { return m_shown.status; }
    bool isLoading() const { return m_shown.status == LoadStatus::loading; }
    // A load is running (also while a previous value or failure is shown).
    bool isBusy() const { return m_busy; }
    const std::optional<api::Failure> &failure() const { return m_shown.failure; }
    // When the value shown was brought in; invalid while none is.
    const QDateTime &updatedAt() const { return m_shown.updatedAt; }
    // Why the latest refresh or tick failed while a value was shown: that
    // value stays on view (ready), stale, until a load succeeds or the scope,
    // start hour or range changes. The next tick tries again.
    const std::optional<api::Failure> &staleFailure() const { return m_shown.staleFailure; }
    bool isWatched() const { return m_watched; }

    // The first call starts the first load; later calls do nothing.
    void watch();
    // Loads again, keeping what is shown until the outcome arrives.
    void reload();
    // reload(), finishing when the outcome (of this load, or of a newer one
    // that overtook it) has been published.
    QCoro::Task<void> refreshAndWait();

Q_SIGNALS:
    void changed();

protected:
    enum class Kind { restart, refresh, tick };
    // Runs one load of the derived holder; it publishes only while latest.
    virtual QCoro::Task<void> runLoad(quint64 generation, LoadReason reason) = 0;
    virtual void clearValue() = 0;

    bool isLatest(quint64 generation) const { return generation == m_generation; }
    // The request of a load about to run; none when a newer load overtook it
    // while it waited for the scope.
    QCoro::Task<std::optional<LoadRequest>> requestFor(quint64 generation, LoadReason reason);
    void publishValue(quint64 generation);
    void publishFailure(quint64 generation, api::Failure failure);

private:
    QCoro::Task<void> start(Kind kind);
    void schedule(Kind kind);
    void onPreferencesChanged();
    void onTick();
    void markWatched();
    // A restart: nothing shown, loading.
    void forgetShown();

    company::ScopeController &m_scope;
    settings::Preferences &m_preferences;
    bool m_watched = false;
    bool m_busy = false;
    bool m_scheduled = false;
    bool m_pendingRestart = false;
    quint64 m_generation = 0;
    ShownOutcome m_shown;
    int m_startHour;
    settings::BusinessDayPeriod m_period;
};

// A scoped data holder of one kind of value, given the function that loads it.
template <typename T> class ScopedData : public ScopedDataBase {
public:
    using Loader = std::function<QCoro::Task<T>(LoadRequest request)>;
    // A loader that is also told what is shown, so that a tick can ask only
    // for what may have changed since.
    using UpdatingLoader = std::function<QCoro::Task<T>(LoadRequest request, std::optional<T> shown)>;

    ScopedData(company::ScopeController &scope, settings::Preferences &preferences, Loader loader,
               QObject *parent = nullptr)
        : ScopedDataBase(scope, preferences, parent), m_loader(std::move(loader))
    {
    }
    ScopedData(company::ScopeController &scope, settings::Preferences &preferences, UpdatingLoader loader,
               QObject *parent = nullptr)
        : ScopedDataBase(scope, preferences, parent), m_updatingLoader(std::move(loader))
    {
    }

    // The latest value; kept while a reload runs or after it failed.
    const std::optional<T> &value() const { return m_value; }

protected:
    QCoro::Task<void> runLoad(quint64 generation, LoadReason reason) override
    {
        QPointer<ScopedDataBase> self(this);
        std::optional<T> loaded;
        std::optional<api::Failure> failure;
        try {
            std::optional<LoadRequest> request = co_await requestFor(generation, reason);
            if (!self || !request)
                co_return;
            if (m_updatingLoader)
                loaded.emplace(co_await m_updatingLoader(std::move(*request), m_value));
            else
                loaded.emplace(co_await m_loader(std::move(*request)));
        } catch (...) {
            failure = api::Failure::ofCurrent();
        }
        if (!self || !isLatest(generation))
            co_return;
        if (failure) {
            publishFailure(generation, std::move(*failure));
        } else {
            m_value = std::move(loaded);
            publishValue(generation);
        }
    }

    void clearValue() override { m_value.reset(); }

private:
    Loader m_loader;
    UpdatingLoader m_updatingLoader;
    std::optional<T> m_value;
};

// Whether `seen` still points at `value` itself: how a view tells that a
// tick which found nothing new published the list it already worked from.
// A list that ended may have left its address to another, so a weak
// pointer is compared, not an address; no value is never the same.
template <typename T> bool isSameShared(const std::weak_ptr<T> &seen, const std::shared_ptr<T> &value)
{
    return value && !seen.expired() && !seen.owner_before(value) && !value.owner_before(seen);
}

} // namespace tarnvale::data
