/*
 * Fetches the shift lists of branches and the summaries of single shifts, and joins them into one
 * list, newest first. loadSessions chooses between reading the whole window and just its newest
 * part; forScope then asks each branch for its list, merges the answers and enriches the newest
 * shifts through summary. Summaries pass a cache, a table of requests under way and a gate that
 * limits how many run at once. These live in State, which each running coroutine shares, so a load
 * can outlast the repository, though not the ApiClient it refers to. Nothing here is locked: calls
 * and resumptions belong on one thread.
 */
#include "features/sessions/SessionsRepository.h"

#include "api/AwaitAll.h"
#include "api/Envelope.h"
#include "api/JsonRead.h"

#include <algorithm>
#include <coroutine>
#include <deque>
#include <iterator>
#include <map>
#include <set>

namespace tarnvale::sessions {

namespace {

// Lets at most `limit` holders through at once; the others wait in line.
class Gate {
public:
    // The limit must be at least 1, or the first to enter would wait for ever. Each enter must be
    // followed by exactly one leave, also when the work between them fails.
    explicit Gate(int limit) : m_limit(limit) { }

    auto enter()
    {
        struct Awaiter {
            Gate &gate;
            bool await_ready() const noexcept
            {
                // The place is taken here, without suspending, when there is room. A coroutine
                // that had to wait takes none itself: leave hands it one.
                if (gate.m_inside < gate.m_limit) {
                    ++gate.m_inside;
                    return true;
                }
                return false;
            }
            void await_suspend(std::coroutine_handle<> h) { gate.m_waiting.push_back(h); }
            void await_resume() const noexcept { }
        };
        return Awaiter{*this};
    }

    // The place passes to the first in line, if any.
    void leave()
    {
        if (m_waiting.empty()) {
            --m_inside;
            return;
        }
        // m_inside stays as it is, because the place changes hands. With a limit of 2, A and B
        // inside and C waiting, A's leave keeps the count at 2 and resumes C, so a newcomer cannot
        // slip in between. C is out of the queue before it runs, since it runs inside this call
        // and may use the gate itself.
        const std::coroutine_handle<> next = m_waiting.front();
        m_waiting.pop_front();
        next.resume();
    }

private:
    int m_limit;
    int m_inside = 0;
    std::deque<std::coroutine_handle<>> m_waiting;
};

// The outcome of one summary request, awaited by every load that wants it.
struct Pending {
    bool settled = false;
    std::optional<ShiftSummary> summary;
    std::exception_ptr error;
    std::vector<std::coroutine_handle<>> waiters;

    // Called once, with either a summary or an error. `settled` is set before anyone is woken, so
    // a coroutine that awaits from then on goes straight through. The waiters are moved out first,
    // so the loop does not walk a member that resumed code can reach.
    void settle(std::optional<ShiftSummary> s, std::exception_ptr e)
    {
        settled = true;
        summary = std::move(s);
        error = std::move(e);
        const auto woken = std::move(waiters);
        for (std::coroutine_handle<> h : woken)
            h.resume();
    }

    auto operator co_await()
    {
        struct Awaiter {
            Pending &p;
            bool await_ready() const noexcept { return p.settled; }
            void await_suspend(std::coroutine_handle<> h) { p.waiters.push_back(h); }
            // Runs for each waiter, so it hands out a copy and leaves the summary in place. The
            // error is looked at first, because there is no summary to read when one is set.
            ShiftSummary await_resume() const
            {
                if (p.error)
                    std::rethrow_exception(p.error);
                return *p.summary;
            }
        };
        return Awaiter{*this};
    }
};

// The age is measured on the steady clock, so setting the system's time neither ages a summary nor
// keeps it alive.
struct CacheEntry {
    ShiftSummary summary;
    std::chrono::steady_clock::time_point fetchedAt;
};

} // namespace

// An aggregate that the constructor fills by position: a member added or moved here must be added
// or moved there too. Its coroutines are static and take the state as a shared pointer by value,
// which keeps it alive in their frames across each wait.
struct SessionsRepository::State {
    api::ApiClient &client;
    Clock clock;
    std::map<QString, CacheEntry> cache;
    std::map<QString, std::shared_ptr<Pending>> inFlight;
    // Goes up with each clearing of the cache, so that a request can tell whether the cache was
    // cleared while it ran.
    quint64 generation = 0;
    Gate gate{kMaxSummaryRequests};
    int eagerSummaries = kEagerSummaries;

    static QString keyOf(const QString &branchId, const QString &shiftId)
    {
        return branchId + QStringLiteral("::") + shiftId;
    }
    std::optional<ShiftSummary> cached(const QString &branchId, const QString &shiftId) const
    {
        const auto it = cache.find(keyOf(branchId, shiftId));
        // A summary exactly kSummaryLifetime old still counts. An older one is passed over but not
        // removed; the next answer for its shift overwrites it.
        if (it == cache.end() || clock() - it->second.fetchedAt > kSummaryLifetime)
            return std::nullopt;
        return it->second.summary;
    }

    static QCoro::Task<ShiftSummary> summary(std::shared_ptr<State> self, QString branchId, QString shiftId);
    static QCoro::Task<ShiftSession> enrich(std::shared_ptr<State> self, ShiftSession shift);
    // The shifts sent for `query`, sorted out against `window`.
    static QCoro::Task<ShiftList> branchSessions(std::shared_ptr<State> self, QString branchId,
                                                 settings::ReportWindow query, settings::ReportWindow window,
                                                 std::optional<QString> defaultBranchName);
    // `held`: what is shown, for a tick that asks only for `query`, the
    // newest part of `window`.
    static QCoro::Task<ShiftList> forScope(std::shared_ptr<State> self, std::vector<BranchRef> branches,
                                           settings::ReportWindow query, settings::ReportWindow window,
                                           std::optional<ShiftList> held);
    data::WholeReads wholeReads;
};

// An empty clock stands for the steady clock. At least one request must be allowed, or none would
// ever pass the gate. The number of eager summaries may be 0 but not negative, since it is later
// turned into a size_t.
SessionsRepository::SessionsRepository(api::ApiClient &client, Clock clock, int maxSummaryRequests,
                                       int eagerSummaries)
    : m_state(std::make_shared<State>(
        State{client,
              clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }),
              {},
              {},
              0,
              Gate(std::max(1, maxSummaryRequests)),
              std::max(0, eagerSummaries),
              {}}))
{
}

SessionsRepository::~SessionsRepository() = default;

// Gives the list as the branch sent it, without asking for summaries.
QCoro::Task<ShiftList>
SessionsRepository::loadBranchSessions(QString branchId, settings::ReportWindow window,
                                       std::optional<QString> defaultBranchName)
{
    return State::branchSessions(m_state, std::move(branchId), window, window, std::move(defaultBranchName));
}

QCoro::Task<ShiftSummary> SessionsRepository::loadShiftSummary(QString branchId, QString shiftId)
{
    return State::summary(m_state, std::move(branchId), std::move(shiftId));
}

// Loads already waiting keep their own share of the Pending and still get its answer. With the
// table emptied, the next load sends a new request instead of joining an old one, and the new
// generation keeps old answers out of the cache.
void SessionsRepository::clearSummaryCache()
{
    m_state->cache.clear();
    m_state->inFlight.clear();
    ++m_state->generation;
}

// Reads the whole window. The read is not noted in wholeReads, which is left to loadSessions.
QCoro::Task<ShiftList>
SessionsRepository::loadSessionsForScope(std::vector<BranchRef> branches, settings::ReportWindow window)
{
    return State::forScope(m_state, std::move(branches), window, window, std::nullopt);
}

QCoro::Task<ShiftList>
SessionsRepository::State::branchSessions(std::shared_ptr<State> self, QString branchId,
                                          settings::ReportWindow query, settings::ReportWindow window,
                                          std::optional<QString> defaultBranchName)
{
    const QString path = QStringLiteral("/shifts/branch/") + api::ApiClient::segment(branchId);
    const api::ApiClient::Query params{{QStringLiteral("start"), settings::toWireTime(query.start)},
                                       {QStringLiteral("end"), settings::toWireTime(query.end)}};
    const api::ApiResponse r = co_await api::guarded(self->client.get(path, params));

    ShiftList list;
    for (const api::JsonValue &element : api::listFromEnvelope(r.isJson ? r.json : api::JsonValue(),
                                                               {"shifts", "sessions", "data", "items"})) {
        if (!element.isObject())
            throw api::ReadError("a shift in the list is not a JSON object");
        ShiftSession s = readListedShift(element, branchId, defaultBranchName);
        // A shift without an id cannot be asked for its summary, nor be told from others when
        // lists are merged.
        if (s.id.isEmpty())
            continue;
        // Measured against `window`, not `query`: when just the newest part was asked for, a shift
        // that opened before that part but inside the window still belongs to the list. The window
        // includes its start and excludes its end, and a shift without an opening time is kept.
        if (s.openedAt && *s.openedAt < window.start) {
            list.openedBefore.push_back(std::move(s));
            continue;
        }
        if (s.openedAt && *s.openedAt >= window.end)
            continue;
        list.shifts.push_back(std::move(s));
    }
    sortNewestFirst(list.shifts);
    co_return list;
}

// Tries the cache, then a request under way for the same shift, and sends one itself only after
// both. Failures are not cached: those waiting together share the error, and the next call asks
// again.
QCoro::Task<ShiftSummary> SessionsRepository::State::summary(std::shared_ptr<State> self, QString branchId,
                                                             QString shiftId)
{
    const QString key = keyOf(branchId, shiftId);
    if (std::optional<ShiftSummary> known = self->cached(branchId, shiftId))
        co_return *std::move(known);
    if (const auto it = self->inFlight.find(key); it != self->inFlight.end()) {
        // The share is held here because the table's entry is erased before the waiters are woken.
        const std::shared_ptr<Pending> shared = it->second;
        co_return co_await *shared;
    }

    const QString path = QStringLiteral("/shifts/branch/%1/%2/summary")
                             .arg(api::ApiClient::segment(branchId), api::ApiClient::segment(shiftId));
    const auto pending = std::make_shared<Pending>();
    // Entered before the first co_await, so a second load for the same shift finds it even while
    // this one still waits at the gate.
    self->inFlight[key] = pending;
    const quint64 generation = self->generation;

    std::optional<ShiftSummary> result;
    std::exception_ptr error;
    co_await self->gate.enter();
    // An error is caught and kept, not let through, because the place must be given back and the
    // waiters settled in either case.
    try {
        const api::ApiResponse r = co_await api::guarded(self->client.get(path));
        result = readShiftSummary(r.isJson ? r.json : api::JsonValue());
    } catch (...) {
        error = std::current_exception();
    }
    self->gate.leave();

    // An answer to a request from before a clearing goes to its waiters but not into the cache.
    // Its age counts from its arrival, not from when it was asked for.
    if (result && self->generation == generation)
        self->cache[key] = CacheEntry{*result, self->clock()};
    // After a clearing, a newer request may stand under the same key; it must stay, so the entry
    // is erased only if it is this one.
    if (const auto it = self->inFlight.find(key); it != self->inFlight.end() && it->second == pending)
        self->inFlight.erase(it);
    // Comes after the cache and the table are up to date: waiters run inside this call, and one
    // that asks for the shift again must not meet the finished request.
    pending->settle(result, error);
    if (error)
        std::rethrow_exception(error);
    co_return *result;
}

// A summary is an extra: when it cannot be had, whether for want of a branch id or because the
// request or its reading failed, the shift is returned as listed and the load as a whole goes on.
QCoro::Task<ShiftSession> SessionsRepository::State::enrich(std::shared_ptr<State> self, ShiftSession shift)
{
    if (!shift.branchId)
        co_return shift;
    try {
        const ShiftSummary s = co_await summary(self, *shift.branchId, shift.id);
        co_return withSummary(shift, s);
    } catch (...) {
        // Shown as listed.
    }
    co_return shift;
}

QCoro::Task<ShiftList> SessionsRepository::State::forScope(std::shared_ptr<State> self,
                                                           std::vector<BranchRef> branches,
                                                           settings::ReportWindow query,
                                                           settings::ReportWindow window,
                                                           std::optional<ShiftList> held)
{
    // A QCoro task starts when it is called, so the requests of the branches are under way
    // together before the first is awaited.
    std::vector<QCoro::Task<ShiftList>> lists;
    lists.reserve(branches.size());
    for (const BranchRef &b : branches)
        lists.push_back(branchSessions(self, b.id, query, window, b.name));
    std::vector<ShiftList> perBranch = co_await api::awaitAll(std::move(lists));
    ShiftList fresh;
    for (ShiftList &list : perBranch) {
        fresh.shifts.insert(fresh.shifts.end(), std::make_move_iterator(list.shifts.begin()),
                            std::make_move_iterator(list.shifts.end()));
        fresh.openedBefore.insert(fresh.openedBefore.end(), std::make_move_iterator(list.openedBefore.begin()),
                                  std::make_move_iterator(list.openedBefore.end()));
    }
    // Merged into what is held, the list comes in order.
    const bool merged = held.has_value();
    if (merged)
        fresh = withNewest(*held, std::move(fresh), query.start);
    std::vector<ShiftSession> listed = std::move(fresh.shifts);
    std::vector<ShiftSession> openedBefore = std::move(fresh.openedBefore);
    if (!merged)
        sortNewestFirst(listed);

    // The newest shifts are asked for their summaries now; the older ones
    // take what the cache holds, and the screen asks for the rest as their
    // cards are shown, so a long window is not a storm of requests.
    const size_t asked = std::min(listed.size(), size_t(self->eagerSummaries));
    std::vector<QCoro::Task<ShiftSession>> enriched;
    enriched.reserve(asked);
    for (size_t i = 0; i < asked; ++i)
        enriched.push_back(enrich(self, std::move(listed[i])));
    // The newest-first order rests on the results coming back in the order of their tasks.
    std::vector<ShiftSession> shifts = co_await api::awaitAll(std::move(enriched));
    shifts.reserve(listed.size());
    // Starts at `asked` because the shifts before it have been moved from. One that came from
    // `held` and is not in the cache keeps the figures it already had.
    for (size_t i = asked; i < listed.size(); ++i) {
        const std::optional<ShiftSummary> known
            = listed[i].branchId ? self->cached(*listed[i].branchId, listed[i].id) : std::nullopt;
        shifts.push_back(known ? withSummary(listed[i], *known) : std::move(listed[i]));
    }
    // The summaries change no opening: the order stays.
    co_return ShiftList{std::move(shifts), std::move(openedBefore)};
}

QCoro::Task<ShiftList> SessionsRepository::loadSessions(data::LoadRequest request, std::optional<ShiftList> shown)
{
    std::vector<BranchRef> branches;
    // An empty name becomes none, so that it is not given to shifts as their branch name.
    for (const company::Branch &b : request.target.branches)
        branches.push_back({b.id, b.name.isEmpty() ? std::nullopt : std::optional(b.name)});
    // Copied from the member because the repository may be gone by the time a wait ends; `this` is
    // not used after the first co_await.
    const std::shared_ptr<State> state = m_state;
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (shown && state->wholeReads.mayReadNewest(request, true, now)) {
        const settings::ReportWindow part = data::newestPart(request.window, newestOpening(*shown), now);
        // A part that starts where the window does would save nothing, so the whole window is read
        // instead and noted as such.
        if (part.start != request.window.start)
            co_return co_await State::forScope(state, std::move(branches), part, request.window, std::move(shown));
    }
    ShiftList whole = co_await State::forScope(state, std::move(branches), request.window, request.window,
                                               std::nullopt);
    // Reached only when the whole read succeeded; a failed one throws above and is not noted. The
    // time noted is from before the request, so changes made while it ran do not count as read.
    state->wholeReads.readWhole(request, now);
    co_return whole;
}

std::optional<qint64> newestOpening(const ShiftList &held)
{
    // The shifts come newest first, those without an opening last; the
    // shifts left out opened before all of them.
    if (!held.shifts.empty() && held.shifts.front().openedAt)
        return held.shifts.front().openedAt->toMSecsSinceEpoch();
    // Reached when no shift in the list has an opening time. The shifts left out are in no certain
    // order, so each is looked at. The answer is none when these have no opening either.
    std::optional<qint64> newest;
    for (const ShiftSession &s : held.openedBefore)
        if (s.openedAt && (!newest || s.openedAt->toMSecsSinceEpoch() > *newest))
            newest = s.openedAt->toMSecsSinceEpoch();
    return newest;
}

// Lays the newest part over what is held. Held A 14:00, B 12:00 and C 09:00, `since` 11:30, and D
// 15:00 and A sent: A is taken as sent, B is dropped because it lies in the part asked for and did
// not come, and C stays. The result is D, A, C.
ShiftList withNewest(const ShiftList &held, ShiftList fresh, const QDateTime &since)
{
    // Keyed by branch and id together, as the same id may occur in two branches. It covers both
    // sent lists, so a held shift that now comes among those left out does not also stay in the
    // list.
    std::set<std::pair<QString, QString>> sent;
    for (const std::vector<ShiftSession> *list : {&fresh.shifts, &fresh.openedBefore})
        for (const ShiftSession &s : *list)
            sent.insert({s.branchId.value_or(QString()), s.id});
    const qint64 sinceMs = since.toMSecsSinceEpoch();
    const auto keep = [&](const std::vector<ShiftSession> &from, std::vector<ShiftSession> &into) {
        // Newest first: once one opened before `since`, so did the rest, and
        // their times need not be worked out (a local time's is dear).
        bool older = false;
        for (const ShiftSession &s : from) {
            // With nothing sent, no key is built for the held shifts.
            if (!sent.empty() && sent.count({s.branchId.value_or(QString()), s.id}))
                continue; // as sent now
            if (!older && s.openedAt && s.openedAt->toMSecsSinceEpoch() >= sinceMs)
                continue; // opened in the part asked for, and no longer sent: gone
            // A shift without an opening time does not set this, since it says nothing about those
            // after it; it is kept, as it cannot be placed in or out of the part asked for.
            older = older || s.openedAt;
            into.push_back(s);
        }
    };
    std::vector<ShiftSession> kept;
    kept.reserve(held.shifts.size());
    keep(held.shifts, kept);
    // Adds to the list being returned. `sent` was filled before this and holds its own copies, so
    // the shifts added here do not count as sent.
    keep(held.openedBefore, fresh.openedBefore);
    // The few sent, sorted, then merged into those kept, already in order:
    // only the times of the newest held shifts are looked at. Equal times
    // keep the sent shift first, as a sort of the sent and the kept would.
    sortNewestFirst(fresh.shifts);
    // A shift without an opening time is never newer, so such shifts gather at the end.
    const auto newer = [](const ShiftSession &a, const ShiftSession &b) {
        return a.openedAt && (!b.openedAt || a.openedAt->toMSecsSinceEpoch() > b.openedAt->toMSecsSinceEpoch());
    };
    std::vector<ShiftSession> shifts;
    shifts.reserve(fresh.shifts.size() + kept.size());
    // Needs both lists in order: the sent one was just sorted, and the kept one has its order from
    // `held`, whose shifts must therefore come newest first.
    std::merge(std::make_move_iterator(fresh.shifts.begin()), std::make_move_iterator(fresh.shifts.end()),
               std::make_move_iterator(kept.begin()), std::make_move_iterator(kept.end()),
               std::back_inserter(shifts), newer);
    fresh.shifts = std::move(shifts);
    return fresh;
}

} // namespace tarnvale::sessions
