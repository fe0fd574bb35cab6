/*
 * Finds the window to compare a report window with, one period earlier, and puts a window's dates
 * into words. windowBefore moves the start back and ends where the given window begins, so the two
 * meet without gap or overlap. windowBeforeSoFar then shortens that result to match how much of
 * the current period has passed.
 */
#include "features/settings/WindowBefore.h"

#include <QLocale>

#include <algorithm>

namespace tarnvale::settings {

namespace {

QDateTime daysBefore(const QDateTime &t, int days)
{
    const QDateTime local = t.toLocalTime();
    return QDateTime(local.date().addDays(-days), local.time(), Qt::LocalTime);
}

QString dayText(QDate date)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(date, QStringLiteral("MMM dd, yyyy"));
}

} // namespace

QDateTime periodBefore(const QDateTime &t, BusinessDayPeriod period)
{
    switch (period) {
    case BusinessDayPeriod::oneDay:
        return daysBefore(t, 1);
    case BusinessDayPeriod::sevenDays:
        return daysBefore(t, 7);
    case BusinessDayPeriod::oneMonth:
        return monthsBefore(t, 1);
    case BusinessDayPeriod::sixMonths:
        return monthsBefore(t, 6);
    case BusinessDayPeriod::oneYear:
        return monthsBefore(t, 12);
    case BusinessDayPeriod::fiveYears:
        return monthsBefore(t, 60);
    }
    return daysBefore(t, 1);
}

ReportWindow windowBefore(const ReportWindow &window, BusinessDayPeriod period)
{
    return {periodBefore(window.start, period), window.start.toLocalTime()};
}

ReportWindow windowBeforeSoFar(const ReportWindow &window, BusinessDayPeriod period, const QDateTime &now)
{
    ReportWindow before = windowBefore(window, period);
    // The clamp matters when months differ in length. With start hour 6 and a window from Feb 28
    // to Mar 31, 2027, a month before Mar 30 10:00 is Feb 28 10:00, which is past the earlier
    // window's end at 06:00 that day.
    if (now >= window.start && now < window.end)
        before.end = std::clamp(periodBefore(now, period), before.start, before.end);
    return before;
}

QString windowDatesText(const ReportWindow &window)
{
    if (!window.start.isValid() || !window.end.isValid() || window.end <= window.start)
        return {};
    const QDateTime start = window.start.toLocalTime();
    const QDateTime end = window.end.toLocalTime();
    const QDate first = start.date();
    // The last business day is the one that starts before the end.
    QDate last = end.date();
    // From 06:00, an end at 06:00 on Jan 4 gives Jan 3 as the last day, while an end at 11:25 on
    // Jan 4 lies inside that day and keeps its date.
    if (end.time() <= start.time())
        last = last.addDays(-1);
    // When clocks are set back, a later end can show an earlier time on the same date, and the
    // step above would then put last before first.
    if (last < first)
        last = first;
    if (last == first)
        return dayText(first);
    return dayText(first) + QStringLiteral(" – ") + dayText(last);
}

} // namespace tarnvale::settings
