/*
 * Works out which stretch of local time the figures cover, and words it for the screen.
 * reportWindow first finds the business day that holds the given moment, then reaches back from
 * the end of that day by calendar days or through monthsBefore. The window therefore ends after
 * the given moment, not at it. Nothing is stored between calls, so each result depends on the
 * arguments and the local time zone.
 */
#include "features/settings/BusinessDay.h"

#include <algorithm>

namespace tarnvale::settings {

namespace {

// `hour` o'clock on `date`, local time: days are stepped by the calendar, so
// a day on which the clock changes is 23 or 25 hours long.
QDateTime atHour(QDate date, int hour)
{
    return QDateTime(date, QTime(hour, 0), Qt::LocalTime);
}

} // namespace

ReportWindow reportWindow(const QDateTime &now, int startHour, BusinessDayPeriod period)
{
    const QDateTime local = now.toLocalTime();
    const int hour = std::clamp(startHour, 0, 23);
    QDateTime dayStart = atHour(local.date(), hour);
    // Before the start hour, the business day is still the one begun yesterday: with hour 6, 02:30
    // on May 2 belongs to the day that started at 06:00 on May 1.
    if (local < dayStart)
        dayStart = atHour(local.date().addDays(-1), hour);
    const QDateTime dayEnd = atHour(dayStart.date().addDays(1), hour);
    switch (period) {
    case BusinessDayPeriod::oneDay:
        return {dayStart, dayEnd};
    case BusinessDayPeriod::sevenDays:
        // Counted from the end of the current day, which is thus one of the seven: an end on May 8
        // gives a start on May 1.
        return {atHour(dayEnd.date().addDays(-7), hour), dayEnd};
    case BusinessDayPeriod::oneMonth:
        return {monthsBefore(dayEnd, 1), dayEnd};
    case BusinessDayPeriod::sixMonths:
        return {monthsBefore(dayEnd, 6), dayEnd};
    case BusinessDayPeriod::oneYear:
        return {monthsBefore(dayEnd, 12), dayEnd};
    case BusinessDayPeriod::fiveYears:
        return {monthsBefore(dayEnd, 60), dayEnd};
    }
    return {dayStart, dayEnd};
}

QDateTime monthsBefore(const QDateTime &t, int months)
{
    const QDateTime local = t.toLocalTime();
    const QDate d = local.date();
    // k is the target month counted from 0 and goes negative when the step crosses into an earlier
    // year. March less 6 months gives k = -4, so yearShift is -(15 / 12) = -1 and month is 8 + 1 =
    // 9, September of the year before. The + 11 is needed because integer division drops the
    // fraction: without it -4 would stay in the same year.
    const int k = d.month() - months - 1;
    const int yearShift = k >= 0 ? k / 12 : -((-k + 11) / 12);
    const int month = ((k % 12) + 12) % 12 + 1;
    const int year = d.year() + yearShift;
    // Keeps the date valid: May 31 less one month becomes April 30, as there is no April 31.
    const int day = std::min(d.day(), QDate(year, month, 1).daysInMonth());
    return QDateTime(QDate(year, month, day), local.time(), Qt::LocalTime);
}

QString toWireTime(const QDateTime &instant)
{
    // The conversion must come first, as the Z is plain text added to whatever time was formatted.
    return instant.toUTC().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz")) + QLatin1Char('Z');
}

ChartMode chartModeFor(BusinessDayPeriod period)
{
    switch (period) {
    case BusinessDayPeriod::oneDay:
        return ChartMode::hourly;
    case BusinessDayPeriod::sevenDays:
    case BusinessDayPeriod::oneMonth:
        return ChartMode::daily;
    case BusinessDayPeriod::sixMonths:
    case BusinessDayPeriod::oneYear:
        return ChartMode::weekly;
    case BusinessDayPeriod::fiveYears:
        return ChartMode::monthly;
    }
    return ChartMode::hourly;
}

QString periodSubtitle(BusinessDayPeriod period)
{
    if (period == BusinessDayPeriod::oneDay)
        return QStringLiteral("Current business day");
    return QStringLiteral("Last ") + periodLabel(period).toLower();
}

QString windowPhrase(BusinessDayPeriod period, int startHour)
{
    if (period == BusinessDayPeriod::oneDay)
        return QStringLiteral("the current business day, from ") + hourText(startHour, false);
    return QStringLiteral("the ") + periodSubtitle(period).toLower();
}

QString hourText(int hour, bool twentyFourHour)
{
    const int h = std::clamp(hour, 0, 23);
    if (twentyFourHour)
        return QStringLiteral("%1:00").arg(h, 2, 10, QLatin1Char('0'));
    // Hours 0 and 12 both read 12, told apart by the suffix: 0 is 12:00 AM, 12 is 12:00 PM, 18 is
    // 6:00 PM.
    const int twelve = h % 12 == 0 ? 12 : h % 12;
    return QStringLiteral("%1:00 %2").arg(twelve).arg(h < 12 ? QStringLiteral("AM") : QStringLiteral("PM"));
}

} // namespace tarnvale::settings
