/*
 * Ties each period to the key it is stored under and the label it is shown with, through one
 * table. Saving writes the key and loading searches the table for it, so the stored choice does
 * not depend on the enumerators' numbers. Changing a key makes choices stored under the old one
 * load as one day.
 */
#include "features/settings/BusinessDayPeriod.h"

namespace tarnvale::settings {

namespace {

struct PeriodInfo {
    BusinessDayPeriod period;
    const char *key;
    const char *label;
};

// The rows must stand in the order of the enumerators, because info() uses the period's number as
// the index, without a bounds check.
constexpr PeriodInfo kInfo[] = {
    {BusinessDayPeriod::oneDay, "one_day", "1 Day"},
    {BusinessDayPeriod::sevenDays, "seven_days", "7 Days"},
    {BusinessDayPeriod::oneMonth, "one_month", "1 Month"},
    {BusinessDayPeriod::sixMonths, "six_months", "6 Months"},
    {BusinessDayPeriod::oneYear, "one_year", "1 Year"},
    {BusinessDayPeriod::fiveYears, "five_years", "5 Years"},
};

const PeriodInfo &info(BusinessDayPeriod period)
{
    return kInfo[static_cast<int>(period)];
}

} // namespace

QString periodKey(BusinessDayPeriod period)
{
    return QString::fromLatin1(info(period).key);
}

QString periodLabel(BusinessDayPeriod period)
{
    return QString::fromLatin1(info(period).label);
}

std::optional<BusinessDayPeriod> periodFromKey(const QString &key)
{
    for (const PeriodInfo &i : kInfo) {
        if (key == QLatin1String(i.key))
            return i.period;
    }
    return std::nullopt;
}

BusinessDayPeriod loadBusinessDayPeriod(const store::SettingsStore &settings)
{
    const auto stored = settings.loadBusinessDayPeriodKey();
    return stored ? periodFromKey(*stored).value_or(BusinessDayPeriod::oneDay) : BusinessDayPeriod::oneDay;
}

QCoro::Task<void> saveBusinessDayPeriod(store::SettingsStore &settings, BusinessDayPeriod period)
{
    co_await settings.saveBusinessDayPeriodKey(periodKey(period));
}

} // namespace tarnvale::settings
