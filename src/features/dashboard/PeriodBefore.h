#pragma once

#include "api/ApiClient.h"
#include "features/dashboard/Records.h"
#include "features/data/ScopedData.h"
#include "features/sales/SalesRepository.h"
#include "features/settings/BusinessDay.h"
#include "features/settings/Preferences.h"

#include <QList>
#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tarnvale::dashboard {

// The chart of the period before: its bucket totals only, never its sales.
struct ChartBefore {
    settings::ReportWindow window; // the earlier window; invalid when nothing was asked
    std::vector<QString> branchIds;
    int startHour = -1;
    settings::BusinessDayPeriod period = settings::BusinessDayPeriod::oneDay;
    QList<double> totals; // one per bucket of the earlier window, in time order

    bool operator==(const ChartBefore &) const = default;
};

// The figures of the period before, and the window they were asked for.
struct SummaryBefore {
    SalesSummary summary;
    settings::ReportWindow window;

    bool operator==(const SummaryBefore &) const = default;
};

// Ends once `current` runs no load (at once when it runs none, or is gone),
// so that what is asked of the period before never holds up the figures
// shown.
QCoro::Task<void> afterLoadsOf(QPointer<data::ScopedDataBase> current);

// The summary holder of the period before: `request` with its window moved
// one `period` back and cut where the current period has come to
// (windowBeforeSoFar), asked once `current` has finished its load.
QCoro::Task<SummaryBefore> loadSummaryBefore(api::ApiClient &client, QPointer<data::ScopedDataBase> current,
                                            settings::BusinessDayPeriod period, data::LoadRequest request);

// The chart holder of the period before, while `wanted` (the chart card's
// toggle) is on; an empty chart without a request while it is off. The
// earlier sales are asked once `current` (the sales list) has finished its
// load, a branch at a time; each answer is turned into what the chart needs
// of it and dropped on a worker, and the buckets are made there too. What
// is `shown` stays while its branches, window, start hour and range still
// apply: the period before is history, read again when a new business day
// moves it or on a new scope, start hour or range.
QCoro::Task<ChartBefore> loadChartBefore(sales::SalesRepository &repository,
                                         QPointer<data::ScopedDataBase> current, bool wanted, int startHour,
                                         settings::BusinessDayPeriod period, data::LoadRequest request,
                                         std::optional<ChartBefore> shown);

} // namespace tarnvale::dashboard
