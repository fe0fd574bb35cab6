#pragma once

#include "store/SettingsStore.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <array>
#include <optional>

namespace tarnvale::settings {

// How far back the figures reach, in the order of the choices on screen.
enum class BusinessDayPeriod { oneDay, sevenDays, oneMonth, sixMonths, oneYear, fiveYears };

inline constexpr std::array kBusinessDayPeriods{
    BusinessDayPeriod::oneDay,    BusinessDayPeriod::sevenDays, BusinessDayPeriod::oneMonth,
    BusinessDayPeriod::sixMonths, BusinessDayPeriod::oneYear,   BusinessDayPeriod::fiveYears,
};

// The stored key ("one_day", …).
QString periodKey(BusinessDayPeriod period);
// The period whose key equals `key` exactly (case included), if any.
std::optional<BusinessDayPeriod> periodFromKey(const QString &key);
// The label shown for the period ("1 Day", …).
QString periodLabel(BusinessDayPeriod period);

// The stored data range; one day when none or an unknown one is stored.
BusinessDayPeriod loadBusinessDayPeriod(const store::SettingsStore &settings);
QCoro::Task<void> saveBusinessDayPeriod(store::SettingsStore &settings, BusinessDayPeriod period);

} // namespace tarnvale::settings
