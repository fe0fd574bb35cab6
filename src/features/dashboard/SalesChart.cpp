/*
 * Sorts signed sale amounts into time buckets and turns those buckets into the labels and figures
 * of the chart. buildChartBuckets clamps the start hour, then either adds up by local hour over
 * all dates or cuts the report window at calendar boundaries and places each sale between two of
 * them. It removes rounding dust only after the sums are complete, and chartFigures expects
 * buckets treated that way. Nothing is kept between calls, but results depend on the system time
 * zone.
 */
#include "features/dashboard/SalesChart.h"

#include <QTimeZone>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>

namespace tarnvale::dashboard {

namespace {

constexpr qint64 kHourMs = qint64(3600) * 1000;
constexpr qint64 kDayMs = 24 * kHourMs;

// Sums of money in hundredths carry rounding dust (0.1 + 0.2 − 0.3 is not
// 0); what is left below half a hundredth is nothing, so a bucket of
// cancelled sales draws no bar, counts for no average and shows no "-0".
double settled(double total)
{
    // 0.1 + 0.2 - 0.3 leaves about 5.5e-17 and becomes 0.0, as does -0.004; 0.01 stays as it is.
    return std::abs(total) < 0.005 ? 0.0 : total;
}

// The local hour of many instants, from the zone's offsets over their span
// found once, instead of a time-zone conversion per instant.
class LocalHours {
public:
    // Needs firstMs <= lastMs, and hourOf is meant for instants between them, because only the
    // offset changes in that span are loaded. Without a valid zone the table stays empty and
    // unused.
    LocalHours(qint64 firstMs, qint64 lastMs)
    {
        const QTimeZone zone = QTimeZone::systemTimeZone();
        if (!zone.isValid())
            return;
        const QDateTime from = QDateTime::fromMSecsSinceEpoch(firstMs, Qt::UTC);
        const QDateTime to = QDateTime::fromMSecsSinceEpoch(lastMs, Qt::UTC);
        // The lowest possible start gives every instant an entry at or before it, so offsetAt
        // never steps back from the beginning of the table.
        m_since.push_back(std::numeric_limits<qint64>::min());
        m_offsetMs.push_back(qint64(zone.offsetFromUtc(from)) * 1000);
        for (const QTimeZone::OffsetData &t : zone.transitions(from, to)) {
            m_since.push_back(t.atUtc.toMSecsSinceEpoch());
            m_offsetMs.push_back(qint64(t.offsetFromUtc) * 1000);
        }
        // The table is used only where it agrees with the local clock.
        m_useTable = agrees(firstMs) && agrees(lastMs);
    }

    int hourOf(qint64 ms) const
    {
        if (!m_useTable)
            return QDateTime::fromMSecsSinceEpoch(ms).time().hour();
        const qint64 local = ms + offsetAt(ms);
        // The remainder is taken twice because % keeps the sign: at offset 0, ms = -1 gives -1,
        // then 86399999 after adding a day, which is hour 23.
        return int((local % kDayMs + kDayMs) % kDayMs / kHourMs);
    }

private:
    qint64 offsetAt(qint64 ms) const
    {
        // Finds the first start later than ms and uses the entry before it, so an instant equal to
        // a transition already has the new offset. This relies on m_since being ascending.
        const auto it = std::upper_bound(m_since.begin(), m_since.end(), ms);
        return m_offsetMs[size_t(it - m_since.begin()) - 1];
    }
    bool agrees(qint64 ms) const
    {
        return qint64(QDateTime::fromMSecsSinceEpoch(ms).offsetFromUtc()) * 1000 == offsetAt(ms);
    }

    std::vector<qint64> m_since;
    std::vector<qint64> m_offsetMs;
    bool m_useTable = false;
};

// The local time `hour`:00 on `date`; on a day when the clock jumps over
// that hour, the instant the clock jumps to.
QDateTime atHour(QDate date, int hour)
{
    const QDateTime t(date, QTime(hour, 0), Qt::LocalTime);
    if (t.isValid())
        return t;
    // If the clock jumps from 2:00 to 3:00 and hour is 2, yesterday's 2:00 plus 24 real hours is
    // the very instant of the jump, which reads 3:00.
    const QDateTime dayBefore(date.addDays(-1), QTime(hour, 0), Qt::LocalTime);
    return QDateTime::fromMSecsSinceEpoch(dayBefore.toMSecsSinceEpoch() + kDayMs);
}

QString dayLabel(const QDateTime &t)
{
    const QDate d = t.date();
    return monthAbbreviation(d.month()) + QLatin1Char(' ') + QString::number(d.day());
}

std::vector<ChartBucket> hourlyBuckets(std::span<const ChartSale> sales, int startHour)
{
    std::vector<ChartBucket> buckets(24);
    // The date is only a carrier for the hour. With startHour 22, the bucket for 1 AM is fourth
    // yet its start is earlier than the first one's, so the order lies in the position and not in
    // start.
    const QDate anyDay(2000, 1, 1);
    for (int k = 0; k < 24; ++k) {
        const int hour = (startHour + k) % 24;
        ChartBucket &b = buckets[size_t(k)];
        b.hour = hour;
        b.axisLabel = b.peakLabel = hourLabel(hour);
        b.start = QDateTime(anyDay, QTime(hour, 0), Qt::LocalTime);
        b.end = b.start.addSecs(3600);
    }
    // minmax_element returns the end for an empty range, which must not be dereferenced below.
    if (sales.empty())
        return buckets;
    const auto [first, last]
        = std::minmax_element(sales.begin(), sales.end(), [](const ChartSale &a, const ChartSale &b) {
              return a.createdAtMs < b.createdAtMs;
          });
    const LocalHours hours(first->createdAtMs, last->createdAtMs);
    // Indexed by clock hour and not by bucket position; the loop over the buckets translates
    // through b.hour.
    std::array<double, 24> totals{};
    for (const ChartSale &s : sales)
        totals[size_t(hours.hourOf(s.createdAtMs))] += s.signedTotal;
    for (ChartBucket &b : buckets)
        b.total = totals[size_t(*b.hour)];
    return buckets;
}

// The bucket starts of a windowed mode: each at the start hour of its
// calendar day, so days and weeks keep to the start hour across a change
// of the clock.
std::vector<QDateTime> windowBoundaries(ChartMode mode, int startHour, const settings::ReportWindow &window)
{
    std::vector<QDateTime> bounds;
    const QDateTime start = window.start.toLocalTime();
    const QDateTime end = window.end.toLocalTime();
    switch (mode) {
    case ChartMode::daily: {
        QDate day = start.date();
        // A window that starts before the start hour belongs to the previous business day: from
        // March 5, 02:00 with startHour 6, the first boundary is March 4, 06:00.
        if (atHour(day, startHour) > start)
            day = day.addDays(-1);
        // The boundary is added before the test, so the last one lies at or after the window's end
        // and the final bucket may reach past it.
        for (;; day = day.addDays(1)) {
            bounds.push_back(atHour(day, startHour));
            if (bounds.back() >= end)
                break;
        }
        break;
    }
    case ChartMode::weekly: {
        // The first week begins at the window's start itself; later boundaries are counted from
        // that date in steps of seven days. March 3 to March 18 gives March 3, 10, 17 and 24,
        // hence three buckets.
        bounds.push_back(start);
        for (int k = 1; bounds.back() < end; ++k)
            bounds.push_back(atHour(start.date().addDays(7 * k), startHour));
        break;
    }
    case ChartMode::monthly: {
        // Working from the first of the month keeps addMonths from shortening a day such as the
        // 31st. A start on May 1, 03:00 with startHour 6 steps back to April 1.
        QDate month(start.date().year(), start.date().month(), 1);
        if (atHour(month, startHour) > start)
            month = month.addMonths(-1);
        for (;; month = month.addMonths(1)) {
            bounds.push_back(atHour(month, startHour));
            if (bounds.back() >= end)
                break;
        }
        break;
    }
    case ChartMode::hourly:
        break;
    }
    return bounds;
}

std::vector<ChartBucket> windowBuckets(std::span<const ChartSale> sales, int startHour, ChartMode mode,
                                       const settings::ReportWindow &window)
{
    std::vector<ChartBucket> buckets;
    if (!(window.start < window.end))
        return buckets;
    const std::vector<QDateTime> bounds = windowBoundaries(mode, startHour, window);
    std::vector<qint64> startsMs;
    // N boundaries make N - 1 buckets, each ending where the next starts, so there are no gaps.
    // Writing i + 1 < size also keeps an empty list from wrapping around.
    for (size_t i = 0; i + 1 < bounds.size(); ++i) {
        ChartBucket b;
        b.start = bounds[i];
        b.end = bounds[i + 1];
        if (mode == ChartMode::monthly) {
            // March 2025 gets "Mar 25" on the axis, where the number is the year, and plain "Mar"
            // as its peak label.
            const QDate d = b.start.date();
            b.peakLabel = monthAbbreviation(d.month());
            b.axisLabel = b.peakLabel + QLatin1Char(' ') + QString::number(d.year()).mid(2);
        } else {
            b.axisLabel = b.peakLabel = dayLabel(b.start);
        }
        // Read before b is moved away. Integer starts keep the search for each sale free of
        // QDateTime comparisons.
        startsMs.push_back(b.start.toMSecsSinceEpoch());
        buckets.push_back(std::move(b));
    }
    if (buckets.empty())
        return buckets;
    // Buckets are near one length (days and weeks differ by an hour at most,
    // months by three days), so the index a sale's time suggests is at most
    // a step or two from its bucket.
    const qint64 firstMs = startsMs.front();
    const qint64 endMs = buckets.back().end.toMSecsSinceEpoch();
    const qint64 n = qint64(startsMs.size());
    const double perMs = double(n) / double(endMs - firstMs);
    std::vector<double> totals(buckets.size(), 0.0);
    for (const ChartSale &s : sales) {
        if (s.createdAtMs < firstMs || s.createdAtMs >= endMs)
            continue;
        // An estimate, corrected by the two loops below. For January to April of 120 days, cut at
        // midnight, a sale 30.5 days in gives 30.5 / 30, so index 1; February starts at day 31, so
        // it steps back to 0. The clamp covers rounding up to n, and the range check above keeps
        // the index from falling below 0.
        qint64 i = std::clamp(qint64(double(s.createdAtMs - firstMs) * perMs), qint64(0), n - 1);
        while (s.createdAtMs < startsMs[size_t(i)])
            --i;
        while (i + 1 < n && s.createdAtMs >= startsMs[size_t(i + 1)])
            ++i;
        totals[size_t(i)] += s.signedTotal;
    }
    for (size_t i = 0; i < buckets.size(); ++i)
        buckets[i].total = totals[i];
    return buckets;
}

} // namespace

QString hourLabel(int hour)
{
    // Adding 24 after the first remainder brings negatives into range: -1 becomes 23, "11 PM".
    // Hours 0 and 12 both leave e at 0 and are written as 12.
    const int d = (hour % 24 + 24) % 24;
    const int e = d % 12;
    return QString::number(e == 0 ? 12 : e) + (d < 12 ? QStringLiteral(" AM") : QStringLiteral(" PM"));
}

QString monthAbbreviation(int month)
{
    static const std::array<const char *, 12> names{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    return QString::fromLatin1(names[size_t(std::clamp(month, 1, 12) - 1)]);
}

QString compactMoney(double x)
{
    const double a = std::abs(x);
    QString digits;
    if (a >= 1000) {
        digits = QString::number(a / 1000, 'f', 1) + QLatin1Char('K');
    } else {
        const double whole = std::round(a);
        // Tested on the rounded amount and before the sign is added, so -0.3 gives "Rs 0".
        if (whole == 0)
            return QStringLiteral("Rs 0");
        digits = QString::number(whole, 'f', 0);
    }
    return (x < 0 ? QStringLiteral("-Rs ") : QStringLiteral("Rs ")) + digits;
}

std::vector<ChartBucket> buildChartBuckets(std::span<const ChartSale> sales, int startHour, ChartMode mode,
                                           const settings::ReportWindow &window)
{
    // Both builders need an hour from 0 to 23: QTime rejects others, and a negative one would
    // index outside the hourly totals. -1 becomes 0 and 30 becomes 23.
    const int hour = std::clamp(startHour, 0, 23);
    std::vector<ChartBucket> buckets
        = mode == ChartMode::hourly ? hourlyBuckets(sales, hour) : windowBuckets(sales, hour, mode, window);
    for (ChartBucket &b : buckets)
        b.total = settled(b.total);
    return buckets;
}

std::vector<ChartBucket> buildChartBuckets(std::span<const ChartSale> sales, int startHour,
                                           settings::BusinessDayPeriod period, const QDateTime &now)
{
    return buildChartBuckets(sales, startHour, settings::chartModeFor(period),
                             settings::reportWindow(now, startHour, period));
}

// Totals of 100, 0, -20 and 50 give a total of 130, an average of 130 / 2 = 65 and the peak at
// index 0. No buckets give zeros and "--".
ChartFigures chartFigures(const std::vector<ChartBucket> &buckets)
{
    ChartFigures f;
    int above = 0;
    std::optional<size_t> peak;
    for (size_t i = 0; i < buckets.size(); ++i) {
        const double t = buckets[i].total;
        f.total += t;
        above += t > 0 ? 1 : 0;
        // The strict comparison keeps the earliest of equal buckets.
        if (!peak || t > buckets[*peak].total)
            peak = i;
    }
    f.total = settled(f.total);
    f.average = above > 0 ? settled(f.total / above) : 0.0;
    // When no bucket is above 0 the highest one is no peak, and peakIndex stays empty.
    if (peak && buckets[*peak].total > 0)
        f.peakIndex = int(*peak);
    f.totalText = compactMoney(f.total);
    f.averageText = compactMoney(f.average);
    f.peakText = f.peakIndex ? buckets[size_t(*f.peakIndex)].peakLabel : QStringLiteral("--");
    return f;
}

QString chartTitle(ChartMode mode)
{
    switch (mode) {
    case ChartMode::hourly:
        return QStringLiteral("Hourly Sales");
    case ChartMode::daily:
        return QStringLiteral("Daily Sales");
    case ChartMode::weekly:
        return QStringLiteral("Weekly Sales");
    case ChartMode::monthly:
        return QStringLiteral("Monthly Sales");
    }
    return {};
}

QString chartSubtitle(settings::BusinessDayPeriod period, int startHour)
{
    return settings::periodLabel(period) + QStringLiteral(", ") + hourLabel(startHour)
        + QStringLiteral(" business start");
}

std::vector<int> chartLabelIndexes(int bucketCount)
{
    if (bucketCount <= 0)
        return {};
    // The general path would list index 0 twice here, as both first and last.
    if (bucketCount == 1)
        return {0};
    // Rounded up, so at most seven labels result: 24 buckets give step 4 and 0, 4, 8, 12, 16, 20,
    // 23; 7 buckets give step 2 and 0, 2, 4, 6.
    const int step = std::max(1, (bucketCount + 5) / 6);
    std::vector<int> indexes{0};
    for (int i = step; i < bucketCount - 1; i += step)
        indexes.push_back(i);
    indexes.push_back(bucketCount - 1);
    return indexes;
}

} // namespace tarnvale::dashboard
