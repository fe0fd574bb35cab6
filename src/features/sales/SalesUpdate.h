#pragma once

#include "features/data/TickRead.h"
#include "features/sales/Sale.h"
#include "features/settings/BusinessDay.h"

#include <optional>
#include <vector>

namespace tarnvale::sales {

// The part of `window` a tick asks for, given the sales held (newest
// first): data::newestPart from the newest held sale with a time of its own.
settings::ReportWindow tickWindow(const std::vector<Sale> &held, const settings::ReportWindow &window,
                                  qint64 nowMs);

// `held` (newest first) with its part at or after `since` replaced by
// `fresh` (newest first, all at or after `since`): a held sale before
// `since` stays unless `fresh` holds a sale of the same branch and
// identifier. Nothing when the result would equal `held`.
std::optional<std::vector<Sale>> mergeNewer(const std::vector<Sale> &held, std::vector<Sale> fresh,
                                            qint64 sinceMs);

} // namespace tarnvale::sales
