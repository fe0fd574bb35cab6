/*
 * Works out how much of a list a tick must read, from the newest record held and the last whole
 * read.
 */
#include "features/data/TickRead.h"

#include <algorithm>

namespace tarnvale::data {

settings::ReportWindow newestPart(const settings::ReportWindow &window, std::optional<qint64> newestMs,
                                  qint64 nowMs)
{
    if (!newestMs)
        return window;
    // With the newest record at 12:00 and now 12:05 this gives 11:50; a record claiming 12:30
    // counts as 12:05 and gives 11:55.
    const qint64 since = std::min(*newestMs, nowMs) - kTickOverlapMs;
    const qint64 start = window.start.toMSecsSinceEpoch();
    if (since <= start)
        return window;
    return {window.start.addMSecs(since - start), window.end};
}

bool WholeReads::mayReadNewest(const LoadRequest &request, bool shown, qint64 nowMs) const
{
    return request.reason == LoadReason::tick && shown && m_last && m_last->branchIds == request.target.ids()
        && m_last->window == request.window && nowMs - m_last->atMs < kWholeWindowEveryMs;
}

void WholeReads::readWhole(const LoadRequest &request, qint64 nowMs)
{
    m_last = Read{request.target.ids(), request.window, nowMs};
}

} // namespace tarnvale::data
