#pragma once

#include "features/settings/BusinessDay.h"
#include "features/settings/BusinessDayPeriod.h"

#include <QString>

namespace tarnvale::settings {

// The same window one period back, ending where `window` starts: one day
// the business day before, seven days the seven before, and the month
// periods as many calendar months before (monthsBefore). Days are stepped
// by the calendar at the window's time of day, so a day on which the clock
// changes is 23 or 25 hours long, as in reportWindow.
ReportWindow windowBefore(const ReportWindow &window, BusinessDayPeriod period);

// The moment one period before `t`, by the same calendar steps.
QDateTime periodBefore(const QDateTime &t, BusinessDayPeriod period);

// The period before as far as the current one has come: windowBefore, cut at
// the moment one period before `now` while `now` lies inside `window`. So at
// 11:25 a business day so far is set against the day before until 11:25,
// not against all of it. Outside `window`, the whole period before.
ReportWindow windowBeforeSoFar(const ReportWindow &window, BusinessDayPeriod period, const QDateTime &now);

// The business days a window of reportWindow covers, in words: "Jan 03, 2027"
// for one day, "Dec 28, 2026 – Jan 03, 2027" for more. A window ending at its
// start hour ends with the day before; an empty or invalid one is "".
QString windowDatesText(const ReportWindow &window);

} // namespace tarnvale::settings
