#include "features/sales/SalesUpdate.h"

#include <QSet>

#include <algorithm>

namespace tarnvale::sales {

settings::ReportWindow tickWindow(const std::vector<Sale> &held, const settings::ReportWindow &window,
                                  qint64 nowMs)
{
    const auto newest
        = std::find_if(held.begin(), held.end(), [](const Sale &s) { return !s.createdAtIsFallback; });
    return data::newestPart(window, newest == held.end() ? std::nullopt : std::optional(newest->createdAtMs),
                            nowMs);
}

std::optional<std::vector<Sale>> mergeNewer(const std::vector<Sale> &held, std::vector<Sale> fresh,
                                            qint64 sinceMs)
{
    QSet<std::pair<QString, SaleId>> freshKeys;
    for (const Sale &s : fresh)
        if (!s.id.isEmpty())
            freshKeys.insert({s.branchId(), s.id});
    const auto inFresh = [&](const Sale &s) { return !s.id.isEmpty() && freshKeys.contains({s.branchId(), s.id}); };
    // A sale without a readable time is timed at its reading, so it sits
    // in the part read again whenever it was made: unless the answer holds
    // it again, it stays until the next whole read.
    const auto stays = [&](const Sale &s) { return s.createdAtIsFallback && !inFresh(s); };

    // Held sales at or after `since` are read again; those before it stay.
    const auto older
        = std::find_if(held.begin(), held.end(), [&](const Sale &s) { return s.createdAtMs < sinceMs; });
    std::vector<const Sale *> reread;
    for (auto it = held.begin(); it != older; ++it)
        if (!stays(*it))
            reread.push_back(&*it);
    // That time alone is no change either.
    const auto same = [](const Sale *a, const Sale &b) {
        if (!a->createdAtIsFallback || !b.createdAtIsFallback)
            return *a == b;
        Sale timed = b;
        timed.createdAtMs = a->createdAtMs;
        return *a == timed;
    };
    // The same part read again as it was: no held sale before `since` can
    // be one of it, since a sale is held once.
    if (std::equal(reread.begin(), reread.end(), fresh.begin(), fresh.end(), same))
        return std::nullopt;

    std::vector<Sale> merged = std::move(fresh);
    for (auto it = held.begin(); it != older; ++it)
        if (stays(*it))
            merged.push_back(*it);
    std::stable_sort(merged.begin(), merged.end(),
                     [](const Sale &a, const Sale &b) { return a.createdAtMs > b.createdAtMs; });
    merged.reserve(merged.size() + size_t(held.end() - older));
    for (auto it = older; it != held.end(); ++it)
        if (!inFresh(*it))
            merged.push_back(*it);
    return merged;
}

} // namespace tarnvale::sales
