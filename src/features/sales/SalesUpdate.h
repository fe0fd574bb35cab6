#pragma once

#include "features/sales/Sale.h"
#include "features/settings/BusinessDay.h"

#include <optional>
#include <vector>

namespace tarnvale::sales {

// A live tick asks only for the newest part of the window: from this long
// before the newest sale held (a sale that reaches the service a little
// late still arrives), merged in by identifier. The whole window is read
// again on an explicit refresh and once it was last read this long ago,
// so that a changed older sale still shows.
constexpr qint64 kTickOverlapMs = 10 * 60 * 1000;
constexpr qint64 kWholeWindowEveryMs = 5 * 60 * 1000;

// The part of `window` a tick asks for, given the sales held (newest
// first): from kTickOverlapMs before the newest held sale, or before now
// when that sale claims a later time (a till's clock ahead), never before
// the window's start. The whole window when nothing is held.
settings::ReportWindow tickWindow(const std::vector<Sale> &held, const settings::ReportWindow &window,
                                  qint64 nowMs);

// `held` (newest first) with its part at or after `since` replaced by
// `fresh` (newest first, all at or after `since`): a held sale before
// `since` stays unless `fresh` holds a sale of the same branch and
// identifier. Nothing when the result would equal `held`.
std::optional<std::vector<Sale>> mergeNewer(const std::vector<Sale> &held, std::vector<Sale> fresh,
                                            qint64 sinceMs);

} // namespace tarnvale::sales
