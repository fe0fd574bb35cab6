#pragma once

#include "features/data/ScopedData.h"
#include "features/settings/BusinessDay.h"

#include <QString>

#include <optional>
#include <vector>

namespace tarnvale::data {

// A live tick asks only for the newest part of a long list's window: from
// this long before the newest record held (a record that reaches the
// service a little late still arrives), merged in. The whole window is read
// again on an explicit refresh and once it was last read this long ago, so
// that a changed older record still shows.
constexpr qint64 kTickOverlapMs = 10 * 60 * 1000;
constexpr qint64 kWholeWindowEveryMs = 5 * 60 * 1000;

// The part of `window` a tick asks for: from kTickOverlapMs before the
// newest record held, or before now when that record claims a later time
// (a till's clock ahead), never before the window's start. The whole
// window when no record held has a time.
settings::ReportWindow newestPart(const settings::ReportWindow &window, std::optional<qint64> newestMs,
                                  qint64 nowMs);

// When a list was last read whole, and so whether a load may read only its
// newest part: a tick, with a list shown, of the same branches and window
// as the last whole read, less than kWholeWindowEveryMs after it.
class WholeReads {
public:
    bool mayReadNewest(const LoadRequest &request, bool shown, qint64 nowMs) const;
    // A whole read of the request's list has succeeded.
    void readWhole(const LoadRequest &request, qint64 nowMs);

private:
    struct Read {
        std::vector<QString> branchIds;
        settings::ReportWindow window;
        qint64 atMs = 0;
    };
    std::optional<Read> m_last;
};

} // namespace tarnvale::data
