#pragma once

#include "api/ApiClient.h"
#include "features/data/ScopedData.h"
#include "features/data/TickRead.h"
#include "features/sessions/Records.h"
#include "features/settings/BusinessDay.h"

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarnvale::sessions {

// A branch whose shifts are loaded, with the name its shifts show when
// they carry none.
struct BranchRef {
    QString id;
    std::optional<QString> name;
};

// Loads shift lists and shift summaries. Summaries are kept for 30
// seconds, so a list reloaded every 10 seconds asks for each one at most
// twice a minute; at most six summary requests run at once, and loads
// that want the same summary share one request. A list load asks for the
// summaries of its newest shifts only; older ones are enriched from the
// cache, and their cards ask as they are shown (SessionsView).
class SessionsRepository {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // A cached summary is served until it is older than this.
    static constexpr std::chrono::microseconds kSummaryLifetime{30'000'000};
    static constexpr int kMaxSummaryRequests = 6;
    // A list load asks for the summaries of at most this many shifts.
    static constexpr int kEagerSummaries = 100;

    // Without a clock, the steady clock of the machine. A test may lower
    // the request limit below the network layer's own six per host.
    explicit SessionsRepository(api::ApiClient &client, Clock clock = {},
                                int maxSummaryRequests = kMaxSummaryRequests,
                                int eagerSummaries = kEagerSummaries);
    ~SessionsRepository();
    SessionsRepository(const SessionsRepository &) = delete;
    SessionsRepository &operator=(const SessionsRepository &) = delete;

    // GET /shifts/branch/<id>?start&end: the branch's shifts opened inside
    // the window (and those without an opening time), newest first, and
    // the count of those sent that opened before it.
    // Throws ApiException, or api::ReadError for a list element that is not an object.
    QCoro::Task<ShiftList> loadBranchSessions(QString branchId, settings::ReportWindow window,
                                                              std::optional<QString> defaultBranchName);

    // GET /shifts/branch/<branch>/<shift>/summary, through the cache.
    // Failures are thrown and never cached.
    QCoro::Task<ShiftSummary> loadShiftSummary(QString branchId, QString shiftId);

    // Forgets every cached summary; answers to requests already running
    // are no longer stored, and later loads ask the service again.
    void clearSummaryCache();

    // The shifts of the branches, requested together, newest first; the
    // newest `eagerSummaries` enriched with their summaries (a shift whose
    // summary fails stays as listed), the others with a cached one where
    // there is one. Any failing branch fails the load, once all have finished.
    // The shifts left out for opening before the window are counted over
    // every branch.
    QCoro::Task<ShiftList> loadSessionsForScope(std::vector<BranchRef> branches,
                                                                settings::ReportWindow window);
    // The sessions screen holder's load: the scope and window of one load,
    // each branch under its name where the scope knows it. A tick reads
    // only the newest part of the window (data::newestPart from the newest
    // opening shown) while data::WholeReads allows it, and merges it into
    // what is shown (withNewest); every other load reads the whole window.
    QCoro::Task<ShiftList> loadSessions(data::LoadRequest request, std::optional<ShiftList> shown = std::nullopt);

private:
    struct State;
    std::shared_ptr<State> m_state;
};

// The latest opening of the shifts held, left out or not.
std::optional<qint64> newestOpening(const ShiftList &held);

// `held` with what a tick brought for the part of the window from `since`:
// `fresh`, sorted out against the whole window. A shift is known by its
// branch and identifier: one sent again is taken as sent (a running shift
// may have closed); one held that opened from `since` on and is no longer
// sent is gone; any other stays as held (a change to it shows with the
// next whole read). The shifts come newest first.
ShiftList withNewest(const ShiftList &held, ShiftList fresh, const QDateTime &since);

} // namespace tarnvale::sessions
