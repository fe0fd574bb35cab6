/*
 * Presents the shifts of a list holder to QML as rows, counters and texts, and fills in missing
 * totals with summaries asked for card by card. update() lays the summaries kept in m_shown over
 * the holder's shifts and recounts; it runs when the holder changes and after summaries arrive.
 * showing() queues a card's request, fetchWanted() starts a limited number at once, and
 * fetchTotals() stores each answer. forgetShown() empties this shared state and raises
 * m_generation, so that answers to earlier requests are dropped.
 */
#include "features/sessions/qml/SessionsView.h"

#include "app/core/AppContext.h"
#include "features/data/QmlAction.h"
#include "features/data/Formats.h"
#include "features/settings/BusinessDay.h"

#include <QPointer>

namespace tarnvale::sessions {

namespace {

// Identifies a shift in m_shown, m_asked and the model's row updates. Branch 7 with shift 42 gives
// "7/42"; a shift without an identifier uses its opening time in milliseconds instead, or 0 if it
// has none.
QString shiftKey(const ShiftSession &shift)
{
    return shift.branchId.value_or(QString()) + QLatin1Char('/')
        + (shift.id.isEmpty() ? QString::number(shift.openedAt ? shift.openedAt->toMSecsSinceEpoch() : 0)
                              : shift.id);
}

// More summaries of shown shifts than this are not kept (a scroll through
// years of shifts); cards beyond it show their shifts as listed.
constexpr qsizetype kMaxShown = 20000;

} // namespace

QString shiftTitle(const ShiftSession &session)
{
    if (session.branchName && !session.branchName->isEmpty())
        return *session.branchName;
    return QStringLiteral("Branch ") + session.branchId.value_or(QString());
}

QString durationText(std::optional<std::chrono::milliseconds> duration)
{
    // A negative duration, as when the clock is behind the opening time, is treated like an
    // unknown one.
    if (!duration || duration->count() < 0)
        return QStringLiteral("--");
    const qint64 hours = std::chrono::duration_cast<std::chrono::hours>(*duration).count();
    // Both casts cut off the remainder, and the whole hours are taken out of the total minutes:
    // 7,500,000 ms is 125 minutes, so 2 hours and 125 - 120 = 5, shown as "2h 5m". Under a minute
    // shows "0m".
    const qint64 minutes = std::chrono::duration_cast<std::chrono::minutes>(*duration).count() - 60 * hours;
    if (hours == 0)
        return QString::number(minutes) + u'm';
    return QString::number(hours) + QStringLiteral("h ") + QString::number(minutes) + u'm';
}

QString startText(const ShiftSession &session)
{
    if (!session.openedAt)
        return QStringLiteral("Start time unavailable");
    return data::dateText(*session.openedAt) + u' ' + data::timeText(*session.openedAt);
}

// Empty both when no branch is selected and when the selected one is not in the list;
// onScopeChanged() treats the two alike.
std::optional<QString> selectedBranchName(const company::ScopeState &state)
{
    if (!state.selectedBranchId)
        return std::nullopt;
    for (const company::Branch &b : state.branches) {
        if (b.id == *state.selectedBranchId)
            return b.name;
    }
    return std::nullopt;
}

SessionCounters SessionCounters::of(const std::vector<ShiftSession> &sessions)
{
    qint64 openShifts = 0;
    qint64 orders = 0;
    double sales = 0;
    bool counted = false;
    // Every shift counts as a session, but only those with totals add orders and sales. With three
    // shifts, two of them having 10 and 5 orders, the texts are "3" sessions and "15" orders. If
    // none has totals, both show "--", which keeps unknown apart from a real 0.
    for (const ShiftSession &s : sessions) {
        openShifts += isOpen(s) ? 1 : 0;
        if (s.hasTotals) {
            counted = true;
            orders += s.ordersCount;
            sales += s.totalSales;
        }
    }
    return {QString::number(openShifts), QString::number(sessions.size()),
            counted ? QString::number(orders) : QStringLiteral("--"),
            counted ? data::moneyText(sales) : QStringLiteral("--")};
}

SessionListModel::SessionListModel(Clock now, QObject *parent)
    : ListModel(
          {
              {"title", [](const ShiftSession &row) -> QVariant { return shiftTitle(row); }},
              {"cashier",
               [](const ShiftSession &row) -> QVariant {
                   return row.cashierName && !row.cashierName->isEmpty() ? *row.cashierName
                                                                         : QStringLiteral("Unassigned cashier");
               }},
              {"open", [](const ShiftSession &row) -> QVariant { return isOpen(row); }},
              {"salesText",
               [](const ShiftSession &row) -> QVariant {
                   return row.hasTotals ? data::moneyText(row.totalSales) : QStringLiteral("--");
               }},
              {"ordersText",
               [](const ShiftSession &row) -> QVariant {
                   return row.hasTotals ? QString::number(row.ordersCount) : QStringLiteral("--");
               }},
              {"durationText",
               [this](const ShiftSession &row) -> QVariant {
                   // The base class receives this function before m_now is initialised, so it may
                   // be called only once the model is built. Its text depends on the clock as well
                   // as the row.
                   return durationText(sessionDuration(row, m_now()));
               }},
              {"startText", [](const ShiftSession &row) -> QVariant { return startText(row); }},
          },
          parent),
      m_now(std::move(now))
{
}

// Has every row read again although the shifts are equal, since a running shift's duration text
// changes with time alone. An empty model is skipped because it has no last row to name.
void SessionListModel::touchAll()
{
    if (count() > 0)
        Q_EMIT dataChanged(index(0), index(count() - 1));
}

SessionsView::SessionsView(data::ScopedData<ShiftList> &holder,
                           SessionsRepository &repository, company::ScopeController &scope,
                           settings::Preferences &preferences, QObject *parent)
    : QObject(parent),
      m_holder(holder),
      m_repository(repository),
      m_scope(scope),
      m_preferences(preferences),
      m_scopeKey(scope.scopeKey()),
      m_branchName(selectedBranchName(scope.state())),
      m_model([] { return QDateTime::currentDateTime(); })
{
    connect(&m_holder, &data::ScopedDataBase::changed, this, &SessionsView::update);
    connect(&m_scope, &company::ScopeController::stateChanged, this, &SessionsView::onScopeChanged);
    connect(&m_preferences, &settings::Preferences::changed, this, &SessionsView::changed);
    // The holder may already have a list, for which no signal would come.
    update();
}

SessionsView *SessionsView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &app = app::AppContext::of(engine);
    return new SessionsView(app.sessions(), app.sessionsRepository(), app.scope(), app.preferences());
}

void SessionsView::onScopeChanged()
{
    // A new scope reloads the list by itself. Within the same scope, the
    // selected branch renamed (or its name learnt) loads the list again so
    // that its shifts carry the new name; a name not known for a moment
    // (the branches being read again) changes nothing.
    const company::ScopeKey key = m_scope.scopeKey();
    const std::optional<QString> name = selectedBranchName(m_scope.state());
    // The kept summaries and waiting requests belong to the old scope, so they go at once.
    if (key != m_scopeKey) {
        m_scopeKey = key;
        m_branchName = name;
        forgetShown();
        return;
    }
    if (!name || name == m_branchName)
        return;
    m_branchName = name;
    // With nobody watching, the new name is remembered but no request is made.
    if (m_holder.isWatched())
        m_holder.reload();
}

void SessionsView::update()
{
    const auto &value = m_holder.value();
    // A named empty list lets the reference below bind to either choice without copying the
    // shifts.
    const std::vector<ShiftSession> none;
    const std::vector<ShiftSession> &list = value ? value->shifts : none;
    std::vector<ShiftSession> rows;
    rows.reserve(list.size());
    for (const ShiftSession &shift : list) {
        // Totals the list already carries win over a kept summary; cend() stands for "nothing to
        // add".
        const auto known = shift.hasTotals ? m_shown.cend() : m_shown.constFind(shiftKey(shift));
        rows.push_back(known == m_shown.cend() ? shift : withSummary(shift, *known));
    }
    if (!m_rows || *m_rows != rows)
        show(std::make_shared<const std::vector<ShiftSession>>(std::move(rows)));
    else
        m_model.touchAll(); // running shifts' durations move on with each load
    // Counted from the merged rows, so orders and sales grow as summaries of shown cards arrive.
    m_counters = SessionCounters::of(*m_rows);
    m_openedBefore = value ? int(value->openedBefore.size()) : 0;
    Q_EMIT changed();
}

void SessionsView::show(std::shared_ptr<const std::vector<ShiftSession>> rows)
{
    // New shifts arrive and running ones change: the owner keeps their place.
    m_rows = std::move(rows);
    m_model.updateRows(m_rows, std::nullopt, shiftKey);
}

void SessionsView::showing(int row)
{
    const ShiftSession *shift = m_model.row(row);
    // A request needs both a branch and a shift identifier, and a shift with totals needs none.
    if (!shift || shift->hasTotals || !shift->branchId || shift->id.isEmpty())
        return;
    const QString key = shiftKey(*shift);
    // m_asked also keeps keys that are running, answered or failed, so a card shown repeatedly
    // sends one request until forgetShown().
    if (m_asked.contains(key) || m_shown.size() >= kMaxShown)
        return;
    m_asked.insert(key);
    m_wanted.push_back({key, *shift->branchId, shift->id});
    if (m_wanted.size() > kMaxWanted) {
        // Scrolled past: asked again if its card comes back.
        m_asked.remove(m_wanted.front().key);
        m_wanted.pop_front();
    }
    fetchWanted();
}

void SessionsView::fetchWanted()
{
    // With A, B and C waiting, C starts first. The slot is taken before the call, because the task
    // runs at once and may finish within it, giving the slot back and calling this method again;
    // the loop tests both conditions afresh each time.
    while (m_fetching < kMaxFetching && !m_wanted.empty()) {
        Wanted next = std::move(m_wanted.back()); // the card shown last first
        m_wanted.pop_back();
        ++m_fetching;
        fetchTotals(std::move(next), m_generation);
    }
}

QCoro::Task<void> SessionsView::fetchTotals(Wanted wanted, quint64 generation)
{
    QPointer<SessionsView> self(this);
    std::optional<ShiftSummary> summary;
    try {
        summary = co_await m_repository.loadShiftSummary(wanted.branchId, wanted.shiftId);
    } catch (...) {
        // The shift stays as listed until the list is refreshed.
    }
    // forgetShown() has already set m_fetching to 0, so an outdated answer must not lower it: -1
    // would let one request too many through.
    if (!self || generation != m_generation)
        co_return;
    // The slot is freed after a failure too, otherwise failures would in time stop all fetching.
    --m_fetching;
    if (summary) {
        m_shown.insert(wanted.key, *summary);
        if (!m_showQueued) {
            // Summaries arriving together show in one step.
            m_showQueued = true;
            // If three answers come before the event loop runs this, the first posts it and the
            // other two find the flag set: one update for all. The flag is cleared first so that a
            // later answer can post again.
            QMetaObject::invokeMethod(this, [this] {
                m_showQueued = false;
                update();
            }, Qt::QueuedConnection);
        }
    }
    fetchWanted();
}

// Running requests are not stopped, only ignored through the new generation. The rows on view keep
// their totals until the next update().
void SessionsView::forgetShown()
{
    ++m_generation;
    m_shown.clear();
    m_asked.clear();
    m_wanted.clear();
    m_fetching = 0;
}

QString SessionsView::todayText() const
{
    return data::dateText(QDateTime::currentDateTime());
}

// The window's wording follows the preferences, whose changes the constructor passes on as
// changed().
QVariantMap SessionsView::tips() const
{
    const QString window
        = settings::windowPhrase(m_preferences.businessDayPeriod(), m_preferences.businessDayStartHour());
    return {
        {QStringLiteral("open"), QStringLiteral("Shifts still open, of those that opened in %1.").arg(window)},
        {QStringLiteral("sessions"),
         QStringLiteral("Shifts that opened in %1. A shift that opened before it is left out here, "
                        "while its sales in that time count on Home.")
             .arg(window)},
        {QStringLiteral("orders"), QStringLiteral("Orders taken in the shifts counted here.")},
        {QStringLiteral("sales"), QStringLiteral("Sales taken in the shifts counted here.")},
    };
}

QString SessionsView::leftOutText() const
{
    if (m_openedBefore <= 0)
        return {};
    if (m_openedBefore == 1)
        return QStringLiteral("1 shift that opened before this window is left out; its sales count on Home.");
    return QStringLiteral("%1 shifts that opened before this window are left out; their sales count on Home.")
        .arg(m_openedBefore);
}

QCoro::Task<void> SessionsView::refresh()
{
    QPointer<SessionsView> self(this);
    // The shifts whose cards asked are asked again once the list is back.
    const QSet<QString> asked = m_asked;
    // The cache has to be emptied before the list loads, or summaries up to 30 seconds old would
    // be merged in again. The copy of m_asked comes earlier still, as forgetShown() clears it.
    m_repository.clearSummaryCache();
    forgetShown();
    co_await m_holder.refreshAndWait();
    if (!self || !m_rows)
        co_return;
    // showing() skips shifts that came back with totals. The rows stay put during this loop, since
    // even an answer that comes at once updates them only through the event loop.
    for (int row = 0; row < m_model.count(); ++row) {
        const ShiftSession *shift = m_model.row(row);
        if (shift && asked.contains(shiftKey(*shift)))
            showing(row);
    }
}

SessionSummaryView *SessionsView::summaryFor(int row, QObject *owner)
{
    const ShiftSession *session = m_model.row(row);
    if (!session)
        return nullptr;
    // The sheet's view gets its own copy of the shift, so later list changes do not reach it, and
    // it is deleted with `owner`, its parent.
    return new SessionSummaryView(m_repository, *session, owner);
}

} // namespace tarnvale::sessions
