#pragma once

#include "features/data/ListModel.h"
#include "features/data/LoadState.h"
#include "features/data/ScopedData.h"
#include "features/sessions/Records.h"
#include "features/sessions/SessionsRepository.h"
#include "features/sessions/qml/SessionSummaryView.h"
#include "features/settings/Preferences.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QQmlEngine>
#include <QVariantMap>

#include <qcoro/qcoroqmltask.h>

#include <chrono>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

namespace tarnvale::sessions {

// The branch name of a shift, or "Branch " and its id.
QString shiftTitle(const ShiftSession &session);
// "45m", "2h 5m"; "--" without a duration.
QString durationText(std::optional<std::chrono::milliseconds> duration);
// "May 01, 2024 09:05 AM", or "Start time unavailable".
QString startText(const ShiftSession &session);

// The name of the selected branch as the scope knows it; none while its
// branches are not known (or for all branches).
std::optional<QString> selectedBranchName(const company::ScopeState &state);

// The counters over a list of shifts.
struct SessionCounters {
    QString open;
    QString shifts;
    QString orders; // "--" when no shift has totals
    QString sales;

    static SessionCounters of(const std::vector<ShiftSession> &sessions);
};

// The shifts of the loaded list, one row per card.
class SessionListModel : public data::ListModel<ShiftSession> {
    Q_OBJECT
public:
    using Clock = std::function<QDateTime()>;
    explicit SessionListModel(Clock now, QObject *parent = nullptr);
    // Every row's texts anew (a running shift's duration).
    void touchAll();

private:
    Clock m_now;
};

// The session list holder as the sessions screen sees it.
class SessionsView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Sessions)
    QML_SINGLETON
    // A refresh also forgets the summaries of the shifts shown.
    Q_PROPERTY(tarnvale::data::LoadState *load READ load CONSTANT)
    Q_PROPERTY(QString todayText READ todayText NOTIFY changed)
    Q_PROPERTY(QString openCount READ openCount NOTIFY changed)
    Q_PROPERTY(QString shiftCount READ shiftCount NOTIFY changed)
    Q_PROPERTY(QString ordersTotal READ ordersTotal NOTIFY changed)
    Q_PROPERTY(QString salesTotal READ salesTotal NOTIFY changed)
    // What each counter counts, and over which window: {open, sessions,
    // orders, sales}.
    Q_PROPERTY(QVariantMap tips READ tips NOTIFY changed)
    // Under the header, when the load left out shifts that opened before
    // the window: how many, and that their sales count on Home; else empty.
    Q_PROPERTY(QString leftOutText READ leftOutText NOTIFY changed)
    Q_PROPERTY(QAbstractItemModel *model READ model CONSTANT)
public:
    SessionsView(data::ScopedData<ShiftList> &holder, SessionsRepository &repository,
                 company::ScopeController &scope, settings::Preferences &preferences, QObject *parent = nullptr);
    static SessionsView *create(QQmlEngine *engine, QJSEngine *);

    data::LoadState *load() { return &m_load; }
    QString todayText() const;
    QString openCount() const { return m_counters.open; }
    QString shiftCount() const { return m_counters.shifts; }
    QString ordersTotal() const { return m_counters.orders; }
    QString salesTotal() const { return m_counters.sales; }
    QVariantMap tips() const;
    QString leftOutText() const;
    QAbstractItemModel *model() { return &m_model; }

    // The summary of the shift at `row`, loading now, owned by `owner`
    // (the sheet), so that it lives exactly as long as the sheet.
    Q_INVOKABLE tarnvale::sessions::SessionSummaryView *summaryFor(int row, QObject *owner);
    // A card shows the shift at `row`: a shift the list brought without
    // its totals has its summary asked for, most recently shown first.
    Q_INVOKABLE void showing(int row);

Q_SIGNALS:
    void changed();

private:
    // A shift's summary asked for because its card was shown.
    struct Wanted {
        QString key;
        QString branchId;
        QString shiftId;
    };
    // At most this many shown shifts wait for their summaries (the oldest
    // wishes are dropped) and this many are asked at once.
    static constexpr size_t kMaxWanted = 48;
    static constexpr int kMaxFetching = 2;

    void update();
    void onScopeChanged();
    void show(std::shared_ptr<const std::vector<ShiftSession>> rows);
    void forgetShown();
    void fetchWanted();
    QCoro::Task<void> fetchTotals(Wanted wanted, quint64 generation);
    // Forgets the cached summaries and loads the list again.
    QCoro::Task<void> refresh();

    data::ScopedData<ShiftList> &m_holder;
    SessionsRepository &m_repository;
    company::ScopeController &m_scope;
    settings::Preferences &m_preferences;
    // The scope the list was asked for, and the selected branch's name
    // that shifts without a name of their own are shown with.
    company::ScopeKey m_scopeKey;
    std::optional<QString> m_branchName;
    SessionListModel m_model;
    std::shared_ptr<const std::vector<ShiftSession>> m_rows;
    SessionCounters m_counters;
    int m_openedBefore = 0;

    // Summaries of shown shifts, kept for the scope (until a refresh).
    QHash<QString, ShiftSummary> m_shown;
    QSet<QString> m_asked;
    std::deque<Wanted> m_wanted;
    int m_fetching = 0;
    quint64 m_generation = 0;
    bool m_showQueued = false;
    data::LoadState m_load{m_holder, api::Failure::Wording::textForm, [this] { return refresh(); }};
};

} // namespace tarnvale::sessions
