#include "features/settings/WindowBefore.h"

#include <QLocale>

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

ReportWindow windowBefore(const ReportWindow &window, BusinessDayPeriod period)
{
    QDateTime start;
    switch (period) {
    case BusinessDayPeriod::oneDay:
        start = daysBefore(window.start, 1);
        break;
    case BusinessDayPeriod::sevenDays:
        start = daysBefore(window.start, 7);
        break;
    case BusinessDayPeriod::oneMonth:
        start = monthsBefore(window.start, 1);
        break;
    case BusinessDayPeriod::sixMonths:
        start = monthsBefore(window.start, 6);
        break;
    case BusinessDayPeriod::oneYear:
        start = monthsBefore(window.start, 12);
        break;
    case BusinessDayPeriod::fiveYears:
        start = monthsBefore(window.start, 60);
        break;
    }
    return {start, window.start.toLocalTime()};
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
    if (end.time() <= start.time())
        last = last.addDays(-1);
    if (last < first)
        last = first;
    if (last == first)
        return dayText(first);
    return dayText(first) + QStringLiteral(" – ") + dayText(last);
}

} // namespace tarnvale::settings
