// The window one period back, and a window's dates in words, in
// America/New_York (daylight saving).
#include "features/settings/WindowBefore.h"

#include <QtTest>

#include <ctime>

using namespace tarnvale::settings;

// Checks window arithmetic and its wording against tables of fixed local times. Each _data slot
// fills the rows and the slot of the same name runs once per row; the two arithmetic tests first
// build the current window with reportWindow, then step back from it. The time zone has to be set
// before any row is built, because the rows hold local times. A window's end is the first moment
// outside it. Declaring the metatype lets a whole ReportWindow be a table column.
Q_DECLARE_METATYPE(tarnvale::settings::ReportWindow)

namespace {

// A wall-clock time in the process's zone, so the same hour on two dates can be 23 or 25 hours
// from the next day's.
QDateTime local(int y, int m, int d, int h, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

} // namespace

class TestWindowBefore : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        // Qt Test runs this slot before the data slots, so their local times are made in this
        // zone. tzset makes the C library take up the changed variable.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void windowBefore_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("hour");
        QTest::addColumn<BusinessDayPeriod>("period");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        using P = BusinessDayPeriod;
        QTest::newRow("one day: the business day before")
            << local(2026, 6, 10, 10) << 6 << P::oneDay << local(2026, 6, 9, 6) << local(2026, 6, 10, 6);
        // At 5:00 the business day of June 9 is still running, so the one before it starts on June
        // 8.
        QTest::newRow("one day before dawn: two calendar days back")
            << local(2026, 6, 10, 5) << 6 << P::oneDay << local(2026, 6, 8, 6) << local(2026, 6, 9, 6);
        // Stepping back a fixed 24 hours from 6:00 on March 8 would land on 5:00 the day before.
        QTest::newRow("one day over the spring change: 23 hours, still from 6:00")
            << local(2026, 3, 8, 12) << 6 << P::oneDay << local(2026, 3, 7, 6) << local(2026, 3, 8, 6);
        // Here a fixed 24 hours back would start at 7:00 on October 31.
        QTest::newRow("one day after the autumn change: 25 hours, still from 6:00")
            << local(2026, 11, 1, 12) << 6 << P::oneDay << local(2026, 10, 31, 6) << local(2026, 11, 1, 6);
        QTest::newRow("seven days: the seven before")
            << local(2026, 6, 10, 10) << 6 << P::sevenDays << local(2026, 5, 28, 6) << local(2026, 6, 4, 6);
        // The current window runs from May 11 to June 11, 31 days; the one before has 30, so the
        // step is by calendar month, not by length.
        QTest::newRow("one month: the calendar month before")
            << local(2026, 6, 10, 10) << 6 << P::oneMonth << local(2026, 4, 11, 6) << local(2026, 5, 11, 6);
        // The current window starts on July 31. June has no 31st, so the start falls back to June
        // 30 while the end stays at July 31.
        QTest::newRow("one month back from 31 July: the last of June")
            << local(2026, 8, 30, 12) << 0 << P::oneMonth << local(2026, 6, 30, 0) << local(2026, 7, 31, 0);
        QTest::newRow("one month back from 30 March in a leap year: 29 February")
            << local(2028, 4, 29, 12) << 0 << P::oneMonth << local(2028, 2, 29, 0) << local(2028, 3, 30, 0);
        QTest::newRow("six months") << local(2026, 3, 16, 12) << 6 << P::sixMonths << local(2025, 3, 17, 6)
                                    << local(2025, 9, 17, 6);
        QTest::newRow("one year over a year end")
            << local(2026, 1, 15, 12) << 6 << P::oneYear << local(2024, 1, 16, 6) << local(2025, 1, 16, 6);
        QTest::newRow("five years") << local(2026, 3, 16, 12) << 6 << P::fiveYears << local(2016, 3, 17, 6)
                                    << local(2021, 3, 17, 6);
    }

    // The window before ends where the window of `now` starts.
    void windowBefore()
    {
        QFETCH(QDateTime, now);
        QFETCH(int, hour);
        QFETCH(BusinessDayPeriod, period);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const ReportWindow current = reportWindow(now, hour, period);
        // The full name is needed: inside the class, windowBefore alone finds this slot and hides
        // the function under test.
        const ReportWindow before = tarnvale::settings::windowBefore(current, period);
        QCOMPARE(before.start, start);
        QCOMPARE(before.end, end);
        // Neither a gap nor an overlap, so no sale is counted twice or lost between the two
        // periods.
        QCOMPARE(before.end, current.start);
    }

    void windowBeforeSoFar_data()
    {
        // Kept apart from now so that the last two rows can put the clock outside the current
        // window.
        QTest::addColumn<QDateTime>("windowOf"); // the current window is the one of this moment
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<int>("hour");
        QTest::addColumn<BusinessDayPeriod>("period");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        using P = BusinessDayPeriod;
        QTest::newRow("one day at 11:25: the day before until 11:25")
            << local(2026, 6, 10, 11, 25) << local(2026, 6, 10, 11, 25) << 6 << P::oneDay << local(2026, 6, 9, 6)
            << local(2026, 6, 9, 11, 25);
        // 1:00 on June 11 belongs to the business day of June 10; one day back is 1:00 on June 10,
        // still inside the day that began on June 9.
        QTest::newRow("one day after midnight: the day before until the same hour")
            << local(2026, 6, 11, 1) << local(2026, 6, 11, 1) << 6 << P::oneDay << local(2026, 6, 9, 6)
            << local(2026, 6, 10, 1);
        // Start and end are equal: an empty window, not a whole day.
        QTest::newRow("at the day's start: nothing of the day before yet")
            << local(2026, 6, 10, 6) << local(2026, 6, 10, 6) << 6 << P::oneDay << local(2026, 6, 9, 6)
            << local(2026, 6, 9, 6);
        // Noon maps to noon; 24 elapsed hours back would be 11:00.
        QTest::newRow("the spring change: the same clock time the day before")
            << local(2026, 3, 8, 12) << local(2026, 3, 8, 12) << 6 << P::oneDay << local(2026, 3, 7, 6)
            << local(2026, 3, 7, 12);
        QTest::newRow("seven days: the same day and hour a week back")
            << local(2026, 6, 10, 10) << local(2026, 6, 10, 10) << 6 << P::sevenDays << local(2026, 5, 28, 6)
            << local(2026, 6, 3, 10);
        QTest::newRow("one month: the same day and hour a month back")
            << local(2026, 6, 10, 10) << local(2026, 6, 10, 10) << 6 << P::oneMonth << local(2026, 4, 11, 6)
            << local(2026, 5, 10, 10);
        // The current window starts on February 28, where the one before ends. A month back from
        // March 30 at noon is February 28 at noon, past that end, so the end is held at midnight.
        QTest::newRow("a month back lands past a short month's end: the whole of it")
            << local(2026, 3, 30, 12) << local(2026, 3, 30, 12) << 0 << P::oneMonth << local(2026, 1, 28, 0)
            << local(2026, 2, 28, 0);
        QTest::newRow("now after the window (a clock ahead): the whole period before")
            << local(2026, 6, 10, 10) << local(2026, 6, 11, 9) << 6 << P::oneDay << local(2026, 6, 9, 6)
            << local(2026, 6, 10, 6);
        // A day back from 5:00 would be June 9 at 5:00, ahead of the window's start, so the result
        // is the full period and not a window that ends before it begins.
        QTest::newRow("now before the window: the whole period before")
            << local(2026, 6, 10, 10) << local(2026, 6, 10, 5) << 6 << P::oneDay << local(2026, 6, 9, 6)
            << local(2026, 6, 10, 6);
    }

    // The period before, as far as the current one has come.
    void windowBeforeSoFar()
    {
        QFETCH(QDateTime, windowOf);
        QFETCH(QDateTime, now);
        QFETCH(int, hour);
        QFETCH(BusinessDayPeriod, period);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        const ReportWindow current = reportWindow(windowOf, hour, period);
        const ReportWindow before = tarnvale::settings::windowBeforeSoFar(current, period, now);
        QCOMPARE(before.start, start);
        QCOMPARE(before.end, end);
    }

    void windowDatesText_data()
    {
        QTest::addColumn<ReportWindow>("window");
        QTest::addColumn<QString>("text");
        // The end is exclusive, so January 4 is not named although the window runs into its first
        // six hours.
        QTest::newRow("one business day from 6:00")
            << ReportWindow{local(2027, 1, 3, 6), local(2027, 1, 4, 6)} << "Jan 03, 2027";
        QTest::newRow("one calendar day")
            << ReportWindow{local(2027, 1, 3, 0), local(2027, 1, 4, 0)} << "Jan 03, 2027";
        QTest::newRow("seven days over a year end")
            << ReportWindow{local(2026, 12, 28, 6), local(2027, 1, 4, 6)} << "Dec 28, 2026 – Jan 03, 2027";
        QTest::newRow("the short day of the spring change")
            << ReportWindow{local(2026, 3, 7, 6), local(2026, 3, 8, 6)} << "Mar 07, 2026";
        // Taking a whole day off the end would give January 2, before the start; the last day
        // named must not precede the first.
        QTest::newRow("ending within a day")
            << ReportWindow{local(2027, 1, 3, 6), local(2027, 1, 3, 18)} << "Jan 03, 2027";
        QTest::newRow("empty") << ReportWindow{local(2027, 1, 3, 6), local(2027, 1, 3, 6)} << "";
        // A window without times gives an empty text, as one without length does.
        QTest::newRow("none") << ReportWindow{} << "";
    }

    void windowDatesText()
    {
        QFETCH(ReportWindow, window);
        QFETCH(QString, text);
        QCOMPARE(tarnvale::settings::windowDatesText(window), text);
    }
};

// No window is shown, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestWindowBefore)
#include "tst_windowbefore.moc"
