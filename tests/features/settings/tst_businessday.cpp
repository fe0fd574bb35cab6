// The business day window, in America/New_York (daylight saving).
#include "features/settings/BusinessDay.h"

#include <QtTest>

#include <ctime>

using namespace tarnvale::settings;

namespace {

// Builds a wall-clock time in the process's zone. The expected instants therefore depend on
// initTestCase having set TZ first, and Qt Test runs each _data function only after it.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

} // namespace

// Checks the window of business days worked out from a moment, a start hour and a period, then the
// texts, chart modes and wire format that go with them. Two table-driven tests feed rows to
// reportWindow: one covers day, month and hour edges, the other the two clock changes, where the
// elapsed hours are checked too.
class TestBusinessDay : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A zone with daylight saving, whatever the machine's (or the runner's).
    void initTestCase()
    {
        // The variable alone is not enough: tzset makes the C library read it again, and this has
        // to happen before the first local time is built.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    // The end is the start hour that follows now, and the start is counted back from there, so the
    // running business day is part of every window.
    void windows_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("hour");
        QTest::addColumn<BusinessDayPeriod>("period");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        using P = BusinessDayPeriod;
        // At 05:30 the 06:00 start has not come yet, so the day that began on the 14th is still
        // running.
        QTest::newRow("05:30 belongs to yesterday")
            << local(2026, 3, 15, 5, 30) << 6 << P::oneDay << local(2026, 3, 14, 6) << local(2026, 3, 15, 6);
        // The start hour itself already belongs to the new day, so one window's end is the next
        // one's start.
        QTest::newRow("06:00 starts today")
            << local(2026, 3, 16, 6) << 6 << P::oneDay << local(2026, 3, 16, 6) << local(2026, 3, 17, 6);
        QTest::newRow("start hour 0 is the calendar day")
            << local(2026, 6, 1, 13) << 0 << P::oneDay << local(2026, 6, 1, 0) << local(2026, 6, 2, 0);
        // The running day counts as one of the seven: 10 June and the six before it, back to 4
        // June.
        QTest::newRow("seven days") << local(2026, 6, 10, 10) << 6 << P::sevenDays << local(2026, 6, 4, 6)
                                    << local(2026, 6, 11, 6);
        // At 02:00 the running day is still 15 March and ends on the 16th at 06:00; six calendar
        // months back from that end is 16 September.
        QTest::newRow("six months") << local(2026, 3, 16, 2) << 6 << P::sixMonths << local(2025, 9, 16, 6)
                                    << local(2026, 3, 16, 6);
        QTest::newRow("one year") << local(2026, 3, 16, 2) << 6 << P::oneYear << local(2025, 3, 16, 6)
                                  << local(2026, 3, 16, 6);
        QTest::newRow("five years") << local(2026, 3, 16, 2) << 6 << P::fiveYears << local(2021, 3, 16, 6)
                                    << local(2026, 3, 16, 6);
        QTest::newRow("one month over a year end")
            << local(2026, 1, 15, 12) << 6 << P::oneMonth << local(2025, 12, 16, 6) << local(2026, 1, 16, 6);
        // The end is 31 March, and a month back lands on the last day of February, the 29th in
        // 2028. Counting back from the running day, the 30th, and adding a day would give 1 March
        // instead.
        QTest::newRow("one month from 31 March")
            << local(2028, 3, 30, 12) << 0 << P::oneMonth << local(2028, 2, 29, 0) << local(2028, 3, 31, 0);
        // An hour of 30 is taken as 23, and 23:30 is already past it, so the day began this
        // evening.
        QTest::newRow("hour clamped to 23")
            << local(2026, 6, 1, 23, 30) << 30 << P::oneDay << local(2026, 6, 1, 23) << local(2026, 6, 2, 23);
    }

    void windows()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, hour);
        QFETCH(BusinessDayPeriod, period);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const ReportWindow w = reportWindow(now, hour, period);
        QCOMPARE(w.start, start);
        QCOMPARE(w.end, end);
    }

    // Days step by the calendar at the start hour, so the day on which the
    // clock changes is 23 or 25 hours long and every edge stays at 06:00.
    void daylightSavingKeepsTheStartHour_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<BusinessDayPeriod>("period");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<int>("hours");
        using P = BusinessDayPeriod;
        // Clocks go forward on 8 March 2026 and back on 1 November 2026.
        QTest::newRow("spring day") << local(2026, 3, 7, 12) << P::oneDay << local(2026, 3, 7, 6)
                                    << local(2026, 3, 8, 6) << 23;
        // Taking 24 hours off 06:00 on the 8th would land at 05:00 on the 7th, as the night was an
        // hour short.
        QTest::newRow("before the start hour after the change")
            << local(2026, 3, 8, 5, 30) << P::oneDay << local(2026, 3, 7, 6) << local(2026, 3, 8, 6) << 23;
        QTest::newRow("autumn day") << local(2026, 10, 31, 12) << P::oneDay << local(2026, 10, 31, 6)
                                    << local(2026, 11, 1, 6) << 25;
        // The reverse case: 24 hours before 06:00 on 1 November is 07:00 on 31 October, an hour
        // too late.
        QTest::newRow("before the start hour after the autumn change")
            << local(2026, 11, 1, 4) << P::oneDay << local(2026, 10, 31, 6) << local(2026, 11, 1, 6) << 25;
        QTest::newRow("seven days over the spring change")
            << local(2026, 3, 10, 12) << P::sevenDays << local(2026, 3, 4, 6) << local(2026, 3, 11, 6)
            << 7 * 24 - 1;
        // Seven days are 168 hours; the hour repeated in autumn makes 169.
        QTest::newRow("seven days over the autumn change")
            << local(2026, 11, 3, 12) << P::sevenDays << local(2026, 10, 28, 6) << local(2026, 11, 4, 6)
            << 7 * 24 + 1;
    }

    void daylightSavingKeepsTheStartHour()
    {
        QFETCH(QDateTime, now);
        QFETCH(BusinessDayPeriod, period);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(int, hours);
        const ReportWindow w = reportWindow(now, 6, period);
        QCOMPARE(w.start, start);
        QCOMPARE(w.end, end);
        // msecsTo measures elapsed time, not the difference of the clock readings, so this shows
        // the 23 or 25 hours. The cast matches its qint64 result, as QCOMPARE wants equal types.
        QCOMPARE(w.start.msecsTo(w.end), qint64(hours) * 3600 * 1000);
    }

    void wireTime()
    {
        // New York is five hours behind UTC in December, so 06:00 is sent as 11:00.
        QCOMPARE(toWireTime(local(2026, 12, 16, 6)), QStringLiteral("2026-12-16T11:00:00.000Z"));
        // A time that carries its own offset is converted by that offset, not by the local zone:
        // 06:00 at five hours ahead is 01:00 UTC.
        QCOMPARE(toWireTime(QDateTime(QDate(2026, 12, 16), QTime(6, 0), Qt::OffsetFromUTC, 5 * 3600)),
                 QStringLiteral("2026-12-16T01:00:00.000Z"));
    }

    void texts()
    {
        QCOMPARE(periodSubtitle(BusinessDayPeriod::oneDay), QStringLiteral("Current business day"));
        QCOMPARE(periodSubtitle(BusinessDayPeriod::sevenDays), QStringLiteral("Last 7 days"));
        QCOMPARE(periodSubtitle(BusinessDayPeriod::fiveYears), QStringLiteral("Last 5 years"));
        QCOMPARE(hourText(6, false), QStringLiteral("6:00 AM"));
        // Hours 0 and 12 both read 12 on the twelve-hour clock, and only AM or PM tells them
        // apart.
        QCOMPARE(hourText(0, false), QStringLiteral("12:00 AM"));
        QCOMPARE(hourText(13, false), QStringLiteral("1:00 PM"));
        QCOMPARE(hourText(12, false), QStringLiteral("12:00 PM"));
        QCOMPARE(hourText(6, true), QStringLiteral("06:00"));
        // The longer the period, the coarser the chart's step.
        QCOMPARE(chartModeFor(BusinessDayPeriod::oneDay), ChartMode::hourly);
        QCOMPARE(chartModeFor(BusinessDayPeriod::oneMonth), ChartMode::daily);
        QCOMPARE(chartModeFor(BusinessDayPeriod::oneYear), ChartMode::weekly);
        QCOMPARE(chartModeFor(BusinessDayPeriod::fiveYears), ChartMode::monthly);
    }
};

QTEST_GUILESS_MAIN(TestBusinessDay)
#include "tst_businessday.moc"
