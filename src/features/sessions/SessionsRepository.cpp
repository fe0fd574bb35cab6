#include "features/sessions/SessionsRepository.h"

#include "api/AwaitAll.h"
#include "api/Envelope.h"
#include "api/JsonRead.h"

#include <algorithm>
#include <coroutine>
#include <deque>
#include <map>

namespace tarnvale::sessions {

namespace {

// Lets at most `limit` holders through at once; the others wait in line.
class Gate {
public:
    explicit Gate(int limit) : m_limit(limit) { }

    auto enter()
    {
        struct Awaiter {
            Gate &gate;
            bool await_ready() const noexcept
            {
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

struct CacheEntry {
    ShiftSummary summary;
    std::chrono::steady_clock::time_point fetchedAt;
};

} // namespace

struct SessionsRepository::State {
    api::ApiClient &client;
    Clock clock;
    std::map<QString, CacheEntry> cache;
    std::map<QString, std::shared_ptr<Pending>> inFlight;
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
        if (it == cache.end() || clock() - it->second.fetchedAt > kSummaryLifetime)
            return std::nullopt;
        return it->second.summary;
    }

    static QCoro::Task<ShiftSummary> summary(std::shared_ptr<State> self, QString branchId, QString shiftId);
    static QCoro::Task<ShiftSession> enrich(std::shared_ptr<State> self, ShiftSession shift);
    static QCoro::Task<ShiftList> branchSessions(std::shared_ptr<State> self,
                                                                 QString branchId,
                                                                 settings::ReportWindow window,
                                                                 std::optional<QString> defaultBranchName);
    static QCoro::Task<ShiftList>
    forScope(std::shared_ptr<State> self, std::vector<BranchRef> branches, settings::ReportWindow window);
};

SessionsRepository::SessionsRepository(api::ApiClient &client, Clock clock, int maxSummaryRequests,
                                       int eagerSummaries)
    : m_state(std::make_shared<State>(
        State{client,
              clock ? std::move(clock) : Clock([] { return std::chrono::steady_clock::now(); }),
              {},
              {},
              0,
              Gate(std::max(1, maxSummaryRequests)),
              std::max(0, eagerSummaries)}))
{
}

SessionsRepository::~SessionsRepository() = default;

QCoro::Task<ShiftList>
SessionsRepository::loadBranchSessions(QString branchId, settings::ReportWindow window,
                                       std::optional<QString> defaultBranchName)
{
    return State::branchSessions(m_state, std::move(branchId), std::move(window),
                                 std::move(defaultBranchName));
}

QCoro::Task<ShiftSummary> SessionsRepository::loadShiftSummary(QString branchId, QString shiftId)
{
    return State::summary(m_state, std::move(branchId), std::move(shiftId));
}

void SessionsRepository::clearSummaryCache()
{
    m_state->cache.clear();
    m_state->inFlight.clear();
    ++m_state->generation;
}

QCoro::Task<ShiftList>
SessionsRepository::loadSessionsForScope(std::vector<BranchRef> branches, settings::ReportWindow window)
{
    return State::forScope(m_state, std::move(branches), std::move(window));
}

QCoro::Task<ShiftList>
SessionsRepository::State::branchSessions(std::shared_ptr<State> self, QString branchId,
                                          settings::ReportWindow window,
                                          std::optional<QString> defaultBranchName)
{
    const QString path = QStringLiteral("/shifts/branch/") + api::ApiClient::segment(branchId);
    const api::ApiClient::Query query{{QStringLiteral("start"), settings::toWireTime(window.start)},
                                      {QStringLiteral("end"), settings::toWireTime(window.end)}};
    const api::ApiResponse r = co_await api::guarded(self->client.get(path, query));

    ShiftList list;
    for (const api::JsonValue &element : api::listFromEnvelope(r.isJson ? r.json : api::JsonValue(),
                                                               {"shifts", "sessions", "data", "items"})) {
        if (!element.isObject())
            throw api::ReadError("a shift in the list is not a JSON object");
        ShiftSession s = readListedShift(element, branchId, defaultBranchName);
        if (s.id.isEmpty())
            continue;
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

QCoro::Task<ShiftSummary> SessionsRepository::State::summary(std::shared_ptr<State> self, QString branchId,
                                                             QString shiftId)
{
    const QString key = keyOf(branchId, shiftId);
    if (std::optional<ShiftSummary> known = self->cached(branchId, shiftId))
        co_return *std::move(known);
    if (const auto it = self->inFlight.find(key); it != self->inFlight.end()) {
        const std::shared_ptr<Pending> shared = it->second;
        co_return co_await *shared;
    }

    const QString path = QStringLiteral("/shifts/branch/%1/%2/summary")
                             .arg(api::ApiClient::segment(branchId), api::ApiClient::segment(shiftId));
    const auto pending = std::make_shared<Pending>();
    self->inFlight[key] = pending;
    const quint64 generation = self->generation;

    std::optional<ShiftSummary> result;
    std::exception_ptr error;
    co_await self->gate.enter();
    try {
        const api::ApiResponse r = co_await api::guarded(self->client.get(path));
        result = readShiftSummary(r.isJson ? r.json : api::JsonValue());
    } catch (...) {
        error = std::current_exception();
    }
    self->gate.leave();

    if (result && self->generation == generation)
        self->cache[key] = CacheEntry{*result, self->clock()};
    if (const auto it = self->inFlight.find(key); it != self->inFlight.end() && it->second == pending)
        self->inFlight.erase(it);
    pending->settle(result, error);
    if (error)
        std::rethrow_exception(error);
    co_return *result;
}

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
                                                                           settings::ReportWindow window)
{
    std::vector<QCoro::Task<ShiftList>> lists;
    lists.reserve(branches.size());
    for (const BranchRef &b : branches)
        lists.push_back(branchSessions(self, b.id, window, b.name));
    std::vector<ShiftList> perBranch = co_await api::awaitAll(std::move(lists));
    std::vector<ShiftSession> listed;
    std::vector<ShiftSession> openedBefore;
    for (ShiftList &list : perBranch) {
        listed.insert(listed.end(), std::make_move_iterator(list.shifts.begin()),
                      std::make_move_iterator(list.shifts.end()));
        openedBefore.insert(openedBefore.end(), std::make_move_iterator(list.openedBefore.begin()),
                            std::make_move_iterator(list.openedBefore.end()));
    }
    sortNewestFirst(listed);

    // The newest shifts are asked for their summaries now; the older ones
    // take what the cache holds, and the screen asks for the rest as their
    // cards are shown, so a long window is not a storm of requests.
    const size_t asked = std::min(listed.size(), size_t(self->eagerSummaries));
    std::vector<QCoro::Task<ShiftSession>> enriched;
    enriched.reserve(asked);
    for (size_t i = 0; i < asked; ++i)
        enriched.push_back(enrich(self, std::move(listed[i])));
    std::vector<ShiftSession> shifts = co_await api::awaitAll(std::move(enriched));
    shifts.reserve(listed.size());
    for (size_t i = asked; i < listed.size(); ++i) {
        const std::optional<ShiftSummary> known
            = listed[i].branchId ? self->cached(*listed[i].branchId, listed[i].id) : std::nullopt;
        shifts.push_back(known ? withSummary(listed[i], *known) : std::move(listed[i]));
    }
    sortNewestFirst(shifts);
    co_return ShiftList{std::move(shifts), std::move(openedBefore)};
}

QCoro::Task<ShiftList> SessionsRepository::loadSessions(data::LoadRequest request)
{
    std::vector<BranchRef> branches;
    for (const company::Branch &b : request.target.branches)
        branches.push_back({b.id, b.name.isEmpty() ? std::nullopt : std::optional(b.name)});
    return loadSessionsForScope(std::move(branches), request.window);
}

} // namespace tarnvale::sessions
