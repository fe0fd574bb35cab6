// The sales chart's buckets, labels and figures, in America/New_York so
// that the days the clock changes are covered.
#include "features/dashboard/SalesChart.h"

#include <QtTest>

#include <ctime>

using namespace tarnvale;
using namespace tarnvale::dashboard;
using settings::BusinessDayPeriod;
using settings::ReportWindow;

// Checks how sales are spread over hourly, daily, weekly and monthly chart buckets, and which
// labels and figures are drawn from them. initTestCase() sets the time zone before any row is
// built, and the dates made by local() rely on it. Sales and a window go into buildChartBuckets(),
// whose result is reduced by axisLabels() or totals() to a list that can be compared at once. The
// tests of the figures mostly skip that step and feed chartFigures() with buckets made by
// bucket().
Q_DECLARE_METATYPE(std::vector<int>)

namespace {

// Reads its numbers on the process's local clock, so call it only once initTestCase() has set the
// zone. A value made earlier, in a static for instance, would use the machine's own zone.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// A sale holds an instant, not a clock reading, so the code under test has to work out the local
// hour or day itself. A negative amount is a refund.
ChartSale sale(const QDateTime &at, double amount)
{
    return {at.toMSecsSinceEpoch(), amount};
}

// Returns the labels in bucket order; when two such lists differ, Qt Test reports the first index
// that does. totals() serves the same end for the sums.
QStringList axisLabels(const std::vector<ChartBucket> &buckets)
{
    QStringList out;
    for (const ChartBucket &b : buckets)
        out << b.axisLabel;
    return out;
}

QList<double> totals(const std::vector<ChartBucket> &buckets)
{
    QList<double> out;
    for (const ChartBucket &b : buckets)
        out << b.total;
    return out;
}

// Sets only the total and the labels, which is enough for chartFigures() here. Both labels get the
// same text, so the expected peak text is simply that label.
ChartBucket bucket(double total, QString label = QString())
{
    ChartBucket b;
    b.total = total;
    b.axisLabel = b.peakLabel = std::move(label);
    return b;
}

} // namespace

// The tests share no fields, but the time zone set in initTestCase() is state of the whole process
// and stays in force for them all.
class TestSalesChart : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A zone with daylight saving, whatever the machine's (or the runner's).
    void initTestCase()
    {
        qputenv("TZ", "America/New_York");
        // Makes the C library read TZ again; changing the variable alone need not replace a zone
        // it has already loaded.
        tzset();
    }

    void hourLabels_data()
    {
        QTest::addColumn<int>("hour");
        QTest::addColumn<QString>("label");
        // On a 12-hour clock both 0 and 12 are written as 12, and only AM or PM tells them apart.
        QTest::newRow("midnight") << 0 << "12 AM";
        QTest::newRow("morning") << 6 << "6 AM";
        QTest::newRow("before noon") << 11 << "11 AM";
        QTest::newRow("noon") << 12 << "12 PM";
        QTest::newRow("afternoon") << 13 << "1 PM";
        QTest::newRow("last") << 23 << "11 PM";
        QTest::newRow("24 wraps") << 24 << "12 AM";
        QTest::newRow("-1 wraps back") << -1 << "11 PM";
        // In C++ -13 % 24 is still -13, so a negative hour needs 24 added after the remainder: -13
        // + 24 = 11.
        QTest::newRow("-13") << -13 << "11 AM";
        // 54 - 48 = 6, so more than one whole day is taken off.
        QTest::newRow("two days on") << 54 << "6 AM";
    }

    void hourLabels()
    {
        QFETCH(int, hour);
        QFETCH(QString, label);
        QCOMPARE(hourLabel(hour), label);
    }

    void monthAbbreviations()
    {
        QCOMPARE(monthAbbreviation(1), QStringLiteral("Jan"));
        QCOMPARE(monthAbbreviation(9), QStringLiteral("Sep"));
        QCOMPARE(monthAbbreviation(12), QStringLiteral("Dec"));
        // Months outside 1 to 12 are clamped to the nearest end, unlike hours, which wrap: 13
        // gives Dec and not Jan.
        QCOMPARE(monthAbbreviation(0), QStringLiteral("Jan"));
        QCOMPARE(monthAbbreviation(13), QStringLiteral("Dec"));
    }

    void compactMoney_data()
    {
        QTest::addColumn<double>("x");
        QTest::addColumn<QString>("text");
        QTest::newRow("zero") << 0.0 << "Rs 0";
        QTest::newRow("negative zero") << -0.0 << "Rs 0";
        // The sign is judged after rounding: -0.4 rounds to zero and must not print as "-Rs 0".
        QTest::newRow("a small refund rounds to zero, unsigned") << -0.4 << "Rs 0";
        QTest::newRow("half rounds up") << 0.5 << "Rs 1";
        QTest::newRow("hundreds") << 250.0 << "Rs 250";
        QTest::newRow("negative") << -250.0 << "-Rs 250";
        QTest::newRow("rounded to whole") << 999.4 << "Rs 999";
        // The K form is chosen by the amount before rounding. 999.6 is below 1000, so it prints as
        // a whole number, which rounds to 1000, and not as 1.0K.
        QTest::newRow("just below a thousand rounds up to it") << 999.6 << "Rs 1000";
        QTest::newRow("a thousand") << 1000.0 << "Rs 1.0K";
        QTest::newRow("one and a half thousand") << 1500.0 << "Rs 1.5K";
        QTest::newRow("negative thousands") << -1500.0 << "-Rs 1.5K";
        // There is no larger unit than K: 1250000 / 1000 is printed as 1250.0.
        QTest::newRow("a million and a quarter, no grouping") << 1250000.0 << "Rs 1250.0K";
    }

    void compactMoney()
    {
        QFETCH(double, x);
        QFETCH(QString, text);
        // Qualified because the test slot of the same name hides the function inside this class.
        QCOMPARE(dashboard::compactMoney(x), text);
    }

    void hourlyBucketsStartAtTheStartHour()
    {
        const std::vector<ChartSale> sales{
            sale(local(2026, 6, 2, 2, 30), 40), // 02:30 in the 2 AM bar
            sale(local(2026, 6, 1, 2, 10), 10), // another date, same hour
            sale(local(2026, 6, 1, 6, 0), 100), // the first bar
            sale(local(2026, 6, 1, 5, 59), -30), // the last bar, a refund
        };
        // The window is left empty, as hourly bars go by clock hour alone; sales on 1 and 2 June
        // share a bar when their hours match.
        const auto buckets = buildChartBuckets(sales, 6, settings::ChartMode::hourly, {});
        QCOMPARE(buckets.size(), size_t(24));
        QCOMPARE(buckets.front().axisLabel, QStringLiteral("6 AM"));
        QCOMPARE(buckets.front().hour, 6);
        QCOMPARE(buckets.back().axisLabel, QStringLiteral("5 AM"));
        QCOMPARE(buckets.back().peakLabel, QStringLiteral("5 AM"));
        // Bars count on from the start hour and wrap at midnight: 2 AM is (2 - 6 + 24) % 24 = 20,
        // and 5 AM is 23, the last.
        QCOMPARE(buckets[20].axisLabel, QStringLiteral("2 AM"));
        // 40 from one date and 10 from the other.
        QCOMPARE(buckets[20].total, 50.0);
        QCOMPARE(buckets.front().total, 100.0);
        QCOMPARE(buckets.back().total, -30.0);
        QCOMPARE(buckets[1].total, 0.0);
        QCOMPARE(buckets[1].hour, 7);
    }

    void hourlyStartHourIsClamped()
    {
        // Out-of-range start hours are clamped to 0 and 23. This must happen before the label is
        // made, since hourLabel() wraps and would turn 30 into 6 AM.
        QCOMPARE(buildChartBuckets({}, -3, settings::ChartMode::hourly, {}).front().axisLabel,
                 QStringLiteral("12 AM"));
        QCOMPARE(buildChartBuckets({}, 30, settings::ChartMode::hourly, {}).front().axisLabel,
                 QStringLiteral("11 PM"));
    }

    // Every sale of a year, one every 37 minutes, lands in the bar of its
    // local hour, across both changes of the clock.
    void hourlyFollowsTheLocalClockAllYear()
    {
        std::vector<ChartSale> sales;
        QList<double> expected(24, 0.0);
        const qint64 first = local(2026, 1, 1, 0).toMSecsSinceEpoch();
        const qint64 last = local(2027, 1, 1, 0).toMSecsSinceEpoch();
        // 37 has no common factor with 60, so the steps reach every minute of the hour over time,
        // not just the same few.
        for (qint64 t = first; t < last; t += 37 * 60 * 1000) {
            sales.push_back({t, 1});
            expected[QDateTime::fromMSecsSinceEpoch(t).time().hour()] += 1;
        }
        // The hour repeated when the clock goes back counts twice in one bar.
        sales.push_back(sale(
            QDateTime::fromMSecsSinceEpoch(local(2026, 11, 1, 0, 30).toMSecsSinceEpoch() + 120 * 60 * 1000),
            1000)); // 01:30 the second time
        expected[1] += 1000;
        // With start hour 0 a bar's index equals its clock hour, so the totals line up with the
        // expected list directly.
        const auto buckets = buildChartBuckets(sales, 0, settings::ChartMode::hourly, {});
        QCOMPARE(totals(buckets), expected);
    }

    void windowBuckets_data()
    {
        // The mode is stored as an int and cast back in windowBuckets(), which spares declaring
        // the enum as a metatype here.
        QTest::addColumn<int>("mode");
        QTest::addColumn<int>("hour");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QStringList>("labels");
        QTest::addColumn<QDateTime>("firstStart");
        QTest::addColumn<QDateTime>("lastEnd");
        using M = settings::ChartMode;
        // The window's end is exclusive: it closes at 6:00 on 11 June, so the last bucket is the
        // one that opens on 10 June.
        QTest::newRow("seven days") << int(M::daily) << 6 << local(2026, 6, 4, 6) << local(2026, 6, 11, 6)
                                    << QStringList{"Jun 4", "Jun 5", "Jun 6", "Jun 7",
                                                   "Jun 8", "Jun 9", "Jun 10"}
                                    << local(2026, 6, 4, 6) << local(2026, 6, 11, 6);
        // 5:00 on 4 June still belongs to the business day that opened at 6:00 on 3 June, so the
        // first bucket starts before the window does.
        QTest::newRow("a start before the start hour opens the day before")
            << int(M::daily) << 6 << local(2026, 6, 4, 5) << local(2026, 6, 6, 6)
            << QStringList{"Jun 3", "Jun 4", "Jun 5"} << local(2026, 6, 3, 6) << local(2026, 6, 6, 6);
        QTest::newRow("the week the clock goes forward")
            << int(M::daily) << 6 << local(2026, 3, 5, 6) << local(2026, 3, 12, 6)
            << QStringList{"Mar 5", "Mar 6", "Mar 7", "Mar 8", "Mar 9", "Mar 10", "Mar 11"}
            << local(2026, 3, 5, 6) << local(2026, 3, 12, 6);
        QTest::newRow("the week the clock goes back")
            << int(M::daily) << 6 << local(2026, 10, 29, 6) << local(2026, 11, 5, 6)
            << QStringList{"Oct 29", "Oct 30", "Oct 31", "Nov 1", "Nov 2", "Nov 3", "Nov 4"}
            << local(2026, 10, 29, 6) << local(2026, 11, 5, 6);
        // Steps of seven days run from the window's start. The last one opens on 15 March, just
        // before the window ends on the 16th, and keeps its full length to 22 March.
        QTest::newRow("weeks from the start")
            << int(M::weekly) << 6 << local(2026, 2, 15, 6) << local(2026, 3, 16, 6)
            << QStringList{"Feb 15", "Feb 22", "Mar 1", "Mar 8", "Mar 15"} << local(2026, 2, 15, 6)
            << local(2026, 3, 22, 6);
        // Months are whole calendar months, so the buckets reach beyond the window on both sides:
        // back to 1 November and on to 1 April.
        QTest::newRow("months at the start hour")
            << int(M::monthly) << 6 << local(2025, 11, 16, 6) << local(2026, 3, 16, 6)
            << QStringList{"Nov 25", "Dec 25", "Jan 26", "Feb 26", "Mar 26"} << local(2025, 11, 1, 6)
            << local(2026, 4, 1, 6);
        // At 5:00 on 1 March the business month is still February. The window's end on 2 April is
        // past 6:00 on the 1st, so April gets a bucket too.
        QTest::newRow("the first of the month before the start hour is the month before")
            << int(M::monthly) << 6 << local(2026, 3, 1, 5) << local(2026, 4, 2, 6)
            << QStringList{"Feb 26", "Mar 26", "Apr 26"} << local(2026, 2, 1, 6) << local(2026, 5, 1, 6);
    }

    void windowBuckets()
    {
        QFETCH(int, mode);
        QFETCH(int, hour);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QStringList, labels);
        QFETCH(QDateTime, firstStart);
        QFETCH(QDateTime, lastEnd);
        // No sales are passed, so this also shows that buckets come from the window alone and
        // exist even when empty.
        const auto buckets = buildChartBuckets({}, hour, settings::ChartMode(mode), ReportWindow{start, end});
        QCOMPARE(axisLabels(buckets), labels);
        QCOMPARE(buckets.front().start, firstStart);
        QCOMPARE(buckets.back().end, lastEnd);
        for (size_t i = 0; i < buckets.size(); ++i) {
            // Every bucket after the first starts at the start hour, whatever the clock did.
            if (i > 0)
                QCOMPARE(buckets[i].start.toLocalTime().time(), QTime(hour, 0));
            // Each bucket begins at the very instant the one before it ends, so no sale can fall
            // between two buckets or into both.
            if (i > 0)
                QCOMPARE(buckets[i].start, buckets[i - 1].end);
            // The hour is set for hourly bars only and stays empty in the other modes.
            QVERIFY(!buckets[i].hour);
        }
    }

    // Days are calendar days at the start hour: 23 and 25 hours long on the
    // days the clock changes, so each sale still counts on its business day.
    void daylightSavingDaysStayAtTheStartHour()
    {
        const ReportWindow spring{local(2026, 3, 5, 6), local(2026, 3, 12, 6)};
        const std::vector<ChartSale> sales{
            sale(local(2026, 3, 8, 5, 30), 7), // still Saturday's business day
            sale(local(2026, 3, 11, 5, 30), 11), // Tuesday's business day
            sale(local(2026, 3, 11, 6, 0), 13), // Wednesday's
        };
        const auto buckets = buildChartBuckets(sales, 6, settings::ChartMode::daily, spring);
        // Fixed steps of 24 hours from 5 March would put later starts at 7:00 once the clock has
        // moved. The sale at 6:00 on 11 March would then slip from the last bucket into the one
        // before.
        QCOMPARE(totals(buckets), (QList<double>{0, 0, 7, 0, 0, 11, 13}));
        // Bucket 2 opens on 7 March at 6:00 and loses the hour skipped in the following night,
        // hence 23 hours.
        QCOMPARE(buckets[2].start.secsTo(buckets[2].end), 23 * 3600);
        QCOMPARE(buckets[3].start.secsTo(buckets[3].end), 24 * 3600);

        const ReportWindow autumn{local(2026, 10, 29, 6), local(2026, 11, 5, 6)};
        const auto back = buildChartBuckets({}, 6, settings::ChartMode::daily, autumn);
        // The night before 1 November has the hour from 1:00 twice, so the bucket opened on 31
        // October lasts 25 hours.
        QCOMPARE(back[2].start.secsTo(back[2].end), 25 * 3600);
        QCOMPARE(back[3].start, local(2026, 11, 1, 6));
    }

    // A start hour the clock jumps over begins that day's bucket when the
    // clock lands.
    void startHourSkippedByTheClock()
    {
        const auto buckets = buildChartBuckets({}, 2, settings::ChartMode::daily,
                                               ReportWindow{local(2026, 3, 6, 2), local(2026, 3, 10, 2)});
        QCOMPARE(axisLabels(buckets), (QStringList{"Mar 6", "Mar 7", "Mar 8", "Mar 9"}));
        // 2:00 does not exist on 8 March. The bucket opens at 3:00, the same instant at which 2:00
        // would have come, so the day before keeps its 24 hours and this one has 23.
        QCOMPARE(buckets[2].start, local(2026, 3, 8, 3));
        QCOMPARE(buckets[1].start.secsTo(buckets[1].end), 24 * 3600);
        QCOMPARE(buckets[2].start.secsTo(buckets[2].end), 23 * 3600);
    }

    void salesFallInTheirBucketOrNone()
    {
        const ReportWindow week{local(2026, 6, 4, 6), local(2026, 6, 11, 6)};
        // Each bucket includes its start and excludes its end. The two sales outside the window
        // have large amounts, so counting either would be plain in the totals.
        const std::vector<ChartSale> sales{
            sale(local(2026, 6, 4, 5, 59), 1000), // before the first bucket
            sale(local(2026, 6, 4, 6), 1), // first instant of the first
            sale(local(2026, 6, 6, 5, 59), 2), // last minute of the second
            sale(local(2026, 6, 6, 6), 4), // the third
            sale(local(2026, 6, 11, 5, 59), 8), // the last
            sale(local(2026, 6, 11, 6), 2000), // the end is outside
            sale(local(2026, 6, 6, 9), -5), // a refund
        };
        const auto buckets = buildChartBuckets(sales, 6, settings::ChartMode::daily, week);
        // The third bucket takes 4 and the refund of 5, giving -1; a bucket may go below zero.
        QCOMPARE(totals(buckets), (QList<double>{1, 2, -1, 0, 0, 0, 8}));
    }

    void monthlyLabels()
    {
        const auto buckets = buildChartBuckets({}, 6, settings::ChartMode::monthly,
                                               ReportWindow{local(2021, 12, 17, 6), local(2026, 12, 17, 6)});
        // Five years of twelve months plus the month that both ends share: 5 * 12 + 1 = 61.
        QCOMPARE(buckets.size(), size_t(61));
        QCOMPARE(buckets.front().axisLabel, QStringLiteral("Dec 21"));
        // The peak label leaves out the year that the axis label carries.
        QCOMPARE(buckets.front().peakLabel, QStringLiteral("Dec"));
        QCOMPARE(buckets[25].axisLabel, QStringLiteral("Jan 24"));
        QCOMPARE(buckets.back().axisLabel, QStringLiteral("Dec 26"));
    }

    void modeAndWindowFromTheDataRange_data()
    {
        QTest::addColumn<BusinessDayPeriod>("period");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("first");
        QTest::addColumn<QString>("last");
        QTest::newRow("one day") << BusinessDayPeriod::oneDay << 24 << "6 AM"
                                 << "5 AM";
        // At 10:00 on 10 June the current business day ends at 6:00 on the 11th, and seven days
        // back from there is the 4th.
        QTest::newRow("seven days") << BusinessDayPeriod::sevenDays << 7 << "Jun 4"
                                    << "Jun 10";
        QTest::newRow("one month") << BusinessDayPeriod::oneMonth << 31 << "May 11"
                                   << "Jun 10";
        // Six months are drawn in weeks: from 11 December, 25 steps of seven days lead to 4 June,
        // which makes 26 buckets.
        QTest::newRow("six months") << BusinessDayPeriod::sixMonths << 26 << "Dec 11"
                                    << "Jun 4";
        QTest::newRow("five years") << BusinessDayPeriod::fiveYears << 61 << "Jun 21"
                                    << "Jun 26";
    }

    void modeAndWindowFromTheDataRange()
    {
        QFETCH(BusinessDayPeriod, period);
        QFETCH(int, count);
        QFETCH(QString, first);
        QFETCH(QString, last);
        // This overload picks the mode and the window from the period. The current time is passed
        // in, so the expected labels do not depend on the day the test runs.
        const auto buckets = buildChartBuckets({}, 6, period, local(2026, 6, 10, 10));
        QCOMPARE(int(buckets.size()), count);
        QCOMPARE(buckets.front().axisLabel, first);
        QCOMPARE(buckets.back().axisLabel, last);
    }

    void figures_data()
    {
        QTest::addColumn<QList<double>>("bucketTotals");
        QTest::addColumn<QString>("total");
        QTest::addColumn<QString>("average");
        QTest::addColumn<QString>("peak");
        QTest::addColumn<int>("peakIndex");
        QTest::newRow("no sales") << QList<double>(24, 0.0) << "Rs 0"
                                  << "Rs 0"
                                  << "--" << -1;
        QTest::newRow("no buckets") << QList<double>{} << "Rs 0"
                                    << "Rs 0"
                                    << "--" << -1;
        // The average leaves out the empty bucket: 700 / 3 is 233.33, not 700 / 4 = 175. Of the
        // two buckets at 300 the first is named.
        QTest::newRow("equal peaks name the earlier") << QList<double>{100, 300, 0, 300} << "Rs 700"
                                                      << "Rs 233"
                                                      << "b1" << 1;
        // 600 - 200 + 1000 = 1400 is divided by the two buckets above zero, giving 700.
        QTest::newRow("a negative bucket lowers the total, not the count")
            << QList<double>{600, -200, 1000} << "Rs 1.4K"
            << "Rs 700"
            << "b2" << 2;
        // With no bucket above zero there is nothing to divide by and no peak, so the average is 0
        // and the peak text is a dash.
        QTest::newRow("only refunds") << QList<double>{0, -50} << "-Rs 50"
                                      << "Rs 0"
                                      << "--" << -1;
        // The first total is about -1e-12 and the sum about -0.2, both below zero, yet the text
        // must come out unsigned.
        QTest::newRow("refunds cancelling sales leave no negative zero")
            << QList<double>{0.1 + 0.2 - 0.3 - 1e-12, -0.2} << "Rs 0"
            << "Rs 0"
            << "--" << -1;
    }

    void figures()
    {
        QFETCH(QList<double>, bucketTotals);
        QFETCH(QString, total);
        QFETCH(QString, average);
        QFETCH(QString, peak);
        QFETCH(int, peakIndex);
        std::vector<ChartBucket> buckets;
        for (qsizetype i = 0; i < bucketTotals.size(); ++i)
            buckets.push_back(bucket(bucketTotals[i], QStringLiteral("b%1").arg(i)));
        const ChartFigures f = chartFigures(buckets);
        QCOMPARE(f.totalText, total);
        QCOMPARE(f.averageText, average);
        QCOMPARE(f.peakText, peak);
        // An empty peakIndex is compared as -1, which cannot be a real index.
        QCOMPARE(f.peakIndex.value_or(-1), peakIndex);
    }

    // Sales and refunds that cancel out leave a bucket of nothing: no bar,
    // no share of the average, no "-0".
    void cancelledSalesLeaveAnEmptyBucket()
    {
        // In binary doubles 0.1 + 0.2 - 0.3 leaves about 5.6e-17 rather than 0, so the bucket
        // needs its residue cleared to count as empty.
        const std::vector<ChartSale> sales{
            sale(local(2026, 6, 1, 9), 0.1),
            sale(local(2026, 6, 1, 9), 0.2),
            sale(local(2026, 6, 1, 9), -0.3),
            sale(local(2026, 6, 1, 10), 30),
        };
        const auto buckets = buildChartBuckets(sales, 6, settings::ChartMode::hourly, {});
        QCOMPARE(buckets[3].total, 0.0);
        // Needed beside the comparison above, because -0.0 equals 0.0 and only the sign bit tells
        // them apart.
        QVERIFY(!std::signbit(buckets[3].total));
        // 30 over one bucket. If the residue at 9 AM counted as a sale's bucket, the average would
        // be 15.
        QCOMPARE(chartFigures(buckets).average, 30.0);
    }

    void subtitle()
    {
        QCOMPARE(chartSubtitle(BusinessDayPeriod::oneDay, 6), QStringLiteral("1 Day, 6 AM business start"));
        QCOMPARE(chartSubtitle(BusinessDayPeriod::fiveYears, 13),
                 QStringLiteral("5 Years, 1 PM business start"));
    }

    // The rows fit a step of n / 6 rounded up, counted from 0, with the last index added so that
    // the end of the axis is labelled.
    void labelIndexes_data()
    {
        QTest::addColumn<int>("n");
        QTest::addColumn<std::vector<int>>("indexes");
        QTest::newRow("none") << 0 << std::vector<int>{};
        QTest::newRow("one") << 1 << std::vector<int>{0};
        QTest::newRow("two") << 2 << std::vector<int>{0, 1};
        QTest::newRow("seven daily") << 7 << std::vector<int>{0, 2, 4, 6};
        // The step is 2, so the multiples end at 10 and 11 is added right beside it.
        QTest::newRow("twelve: the last follows a multiple") << 12 << std::vector<int>{0, 2, 4, 6, 8, 10, 11};
        QTest::newRow("24 hourly") << 24 << std::vector<int>{0, 4, 8, 12, 16, 20, 23};
        // The step is 6 and 30 is already a multiple, so the last index is not added a second
        // time.
        QTest::newRow("31 daily") << 31 << std::vector<int>{0, 6, 12, 18, 24, 30};
        QTest::newRow("60 monthly") << 60 << std::vector<int>{0, 10, 20, 30, 40, 50, 59};
    }

    void labelIndexes()
    {
        QFETCH(int, n);
        QFETCH(std::vector<int>, indexes);
        QCOMPARE(chartLabelIndexes(n), indexes);
    }
};

// The tests need no GUI application. The .moc include has to follow because the Q_OBJECT class is
// defined in this .cpp file.
QTEST_GUILESS_MAIN(TestSalesChart)
#include "tst_saleschart.moc"
