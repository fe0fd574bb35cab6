#include "features/sales/SalesUpdate.h"

#include <QSet>

#include <algorithm>

namespace tarnvale::sales {

settings::ReportWindow tickWindow(const std::vector<Sale> &held, const settings::ReportWindow &window,
                                  qint64 nowMs)
{
    const auto newest
        = std::find_if(held.begin(), held.end(), [](const Sale &s) { return !s.createdAtIsFallback; });
    if (newest == held.end())
        return window;
    const qint64 since = std::min(newest->createdAtMs, nowMs) - kTickOverlapMs;
    const qint64 start = window.start.toMSecsSinceEpoch();
    if (since <= start)
        return window;
    return {window.start.addMSecs(since - start), window.end};
}

std::optional<std::vector<Sale>> mergeNewer(const std::vector<Sale> &held, std::vector<Sale> fresh,
                                            qint64 sinceMs)
{
    // Held sales at or after `since` are read again; those before it stay.
    const auto older
        = std::find_if(held.begin(), held.end(), [&](const Sale &s) { return s.createdAtMs < sinceMs; });
    // The same part read again as it was: no held sale before `since` can
    // be one of it, since a sale is held once.
    // A sale without a readable time is timed at its reading: that time
    // alone is no change.
    const auto same = [](const Sale &a, const Sale &b) {
        if (!a.createdAtIsFallback || !b.createdAtIsFallback)
            return a == b;
        Sale timed = b;
        timed.createdAtMs = a.createdAtMs;
        return a == timed;
    };
    if (std::equal(held.begin(), older, fresh.begin(), fresh.end(), same))
        return std::nullopt;

    QSet<std::pair<QString, QString>> freshKeys;
    for (const Sale &s : fresh)
        if (!s.id.isEmpty())
            freshKeys.insert({s.branchId, s.id});
    std::vector<Sale> merged = std::move(fresh);
    merged.reserve(merged.size() + size_t(held.end() - older));
    for (auto it = older; it != held.end(); ++it)
        if (it->id.isEmpty() || !freshKeys.contains({it->branchId, it->id}))
            merged.push_back(*it);
    return merged;
}

} // namespace tarnvale::sales
