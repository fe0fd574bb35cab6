#pragma once

#include "features/settings/BusinessDay.h"
#include "features/settings/BusinessDayPeriod.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <span>
#include <vector>

namespace tarnvale::dashboard {

using settings::ChartMode;

// What the chart needs of a sale: when it was made and its signed amount
// (refunds negative).
struct ChartSale {
    qint64 createdAtMs = 0; // milliseconds since the epoch
    double signedTotal = 0;
};

// One bar of the chart.
struct ChartBucket {
    QDateTime start; // first instant (for hourly buckets only the hour counts)
    QDateTime end; // first instant after the bucket
    QString axisLabel;
    QString peakLabel;
    std::optional<int> hour; // hourly buckets only
    double total = 0;
};

// The figures of the chart card.
struct ChartFigures {
    double total = 0; // every bucket, negative ones included
    double average = 0; // total over the buckets above 0; 0 when there are none
    std::optional<int> peakIndex; // the first highest bucket, when it is above 0
    QString totalText; // compactMoney
    QString averageText; // compactMoney
    QString peakText; // the peak's label, or "--"
};

// "12 AM", "6 AM", "12 PM", "11 PM"; any whole number, taken modulo 24.
QString hourLabel(int hour);

// "Jan" … "Dec"; months outside 1–12 are clamped.
QString monthAbbreviation(int month);

// "Rs 250", "Rs 1.5K", "-Rs 250"; never a negative zero ("Rs 0").
QString compactMoney(double x);

// The buckets of `mode` in time order with the sales' signed totals summed:
// hourly, 24 buckets from `startHour` by the local hour of each sale, its
// date ignored; daily, weekly and monthly, the buckets covering `window`,
// each starting at `startHour` on its calendar day (so a day on which the
// clock changes is 23 or 25 hours long); a sale outside them is ignored.
std::vector<ChartBucket> buildChartBuckets(std::span<const ChartSale> sales, int startHour, ChartMode mode,
                                           const settings::ReportWindow &window);

// The same with the mode and window of `period` at the local time `now`.
std::vector<ChartBucket> buildChartBuckets(std::span<const ChartSale> sales, int startHour,
                                           settings::BusinessDayPeriod period, const QDateTime &now);

ChartFigures chartFigures(const std::vector<ChartBucket> &buckets);

// "Hourly Sales", "Daily Sales", "Weekly Sales", "Monthly Sales".
QString chartTitle(ChartMode mode);
// "1 Day, 6 AM business start".
QString chartSubtitle(settings::BusinessDayPeriod period, int startHour);

// The buckets that carry an axis label: 0, the last, and every multiple of
// ceil(n / 6) between them. Only 0 for a single bucket, none for none.
std::vector<int> chartLabelIndexes(int bucketCount);

} // namespace tarnvale::dashboard
