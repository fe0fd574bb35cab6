#pragma once

#include "features/settings/BusinessDayPeriod.h"

#include <QDateTime>
#include <QString>

namespace tarnvale::settings {

// The instants every data loader sends as "start" and "end".
struct ReportWindow {
    QDateTime start;
    QDateTime end;
    bool operator==(const ReportWindow &) const = default;
};

enum class ChartMode { hourly, daily, weekly, monthly };

// The window for `period` around the business day (starting at `startHour`,
// clamped to 0–23) that holds `now` (local time). Hours and days are exact
// durations; months are calendar months (monthsBefore).
ReportWindow reportWindow(const QDateTime &now, int startHour, BusinessDayPeriod period);

// `t` moved `months` calendar months back in local time, the day lowered to
// the month's last when the month is shorter; the time of day is kept.
QDateTime monthsBefore(const QDateTime &t, int months);

// UTC, ISO 8601 with milliseconds and "Z": 2026-12-16T01:00:00.000Z.
QString toWireTime(const QDateTime &instant);

ChartMode chartModeFor(BusinessDayPeriod period);

// "Current business day", or "Last " and the label in lower case.
QString periodSubtitle(BusinessDayPeriod period);

// The window in words, for the texts that say what a figure counts: "the
// current business day, from 6:00 AM", "the last 7 days".
QString windowPhrase(BusinessDayPeriod period, int startHour);

// An hour as a time of day: "6:00 AM" on a 12-hour clock, "06:00" on a 24-hour one.
QString hourText(int hour, bool twentyFourHour);

} // namespace tarnvale::settings
