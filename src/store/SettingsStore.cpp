/*
 * Reads and writes the application's settings as typed values over the key-value box, and keeps
 * the token and the remembered password in the credential storage instead. Plain settings go
 * straight to the box; a value that is missing or of another type reads as not set, false or a
 * default. Secrets pass through loadSecret, saveSecret and removeSecret, which also clear out
 * copies still lying in the box. Those three use the store after or while waiting for the
 * credential storage, so it must outlive their tasks.
 */
#include "store/SettingsStore.h"

#include <algorithm>
#include <cmath>

namespace tarnvale::store {

std::optional<QString> SettingsStore::text(const QString &key) const
{
    const auto value = m_box.get(key);
    if (value && isText(*value))
        return std::get<QString>(*value);
    return std::nullopt;
}

bool SettingsStore::flag(const QString &key) const
{
    const auto value = m_box.get(key);
    return value && isBool(*value) && std::get<bool>(*value);
}

// A secret found in the box (left there by an older build) moves to the
// credential storage on its first read; it leaves the box only once the
// credential storage has it.
QCoro::Task<std::optional<QString>> SettingsStore::loadSecret(QString key)
{
    // The box is asked before the credential storage, so a copy left in it would win over a newer
    // secret there; saveSecret and removeSecret both drop it for that reason.
    if (const auto inBox = m_box.get(key)) {
        if (isText(*inBox)) {
            const QString secret = std::get<QString>(*inBox);
            co_await m_credentials.write(key, secret);
            m_box.remove(key);
            co_return secret;
        }
        m_box.remove(key); // not a secret at all; the credential storage decides
    }
    co_return co_await m_credentials.read(key);
}

QCoro::Task<void> SettingsStore::saveSecret(QString key, QString value)
{
    co_await m_credentials.write(key, value);
    // Runs only after the credential write succeeded; if that throws, a copy in the box stays
    // readable. With no copy there, the removal writes nothing to the file.
    m_box.remove(key);
}

QCoro::Task<void> SettingsStore::removeSecret(QString key)
{
    // The box copy goes first: were it still there after the removal below, the next loadSecret
    // would write it back into the credential storage.
    m_box.remove(key);
    co_await m_credentials.remove(key);
}

QCoro::Task<std::optional<QString>> SettingsStore::loadToken()
{
    return loadSecret(Keys::token);
}

std::optional<QString> SettingsStore::peekToken() const
{
    if (auto inBox = text(Keys::token))
        return inBox;
    // Flattens two levels: an entry never seen by this process and one known to be absent both
    // give nullopt, so only loadToken can tell them apart.
    return m_credentials.peek(Keys::token).value_or(std::nullopt);
}

QCoro::Task<void> SettingsStore::saveToken(QString token)
{
    return saveSecret(Keys::token, std::move(token));
}

std::optional<QString> SettingsStore::loadUserRecord() const
{
    return text(Keys::user);
}

// A QCoro task starts running when called, so the put is done before the caller gets the task
// back. A BoxError from it is held in the task and surfaces when that is awaited.
QCoro::Task<void> SettingsStore::saveUserRecord(QString json)
{
    m_box.put(Keys::user, json);
    co_return;
}

QCoro::Task<void> SettingsStore::clearSession()
{
    // If this throws, the user record, company and branch below stay in the box.
    co_await removeSecret(Keys::token);
    m_box.remove(Keys::user);
    m_box.remove(Keys::companyId);
    m_box.remove(Keys::branchId);
}

QCoro::Task<std::optional<RememberedCredentials>> SettingsStore::loadRememberedCredentials()
{
    // Flag and email are checked first, so the credential storage is not asked for a password that
    // could not be used.
    if (!flag(Keys::rememberMe))
        co_return std::nullopt;
    const auto email = text(Keys::rememberedEmail);
    if (!email || email->isEmpty())
        co_return std::nullopt;
    const auto password = co_await loadSecret(Keys::rememberedPassword);
    if (!password || password->isEmpty())
        co_return std::nullopt;
    co_return RememberedCredentials{*email, *password};
}

QCoro::Task<void> SettingsStore::saveRememberedCredentials(QString email, QString password)
{
    m_box.put(Keys::rememberMe, true);
    m_box.put(Keys::rememberedEmail, email);
    co_await saveSecret(Keys::rememberedPassword, password);
}

QCoro::Task<void> SettingsStore::clearRememberedCredentials()
{
    // Turned off first, so loadRememberedCredentials gives nothing even if a later removal throws.
    m_box.put(Keys::rememberMe, false);
    m_box.remove(Keys::rememberedEmail);
    co_await removeSecret(Keys::rememberedPassword);
}

std::optional<QString> SettingsStore::loadCompanyId() const
{
    return text(Keys::companyId);
}

QCoro::Task<void> SettingsStore::saveCompanyId(QString id)
{
    m_box.put(Keys::companyId, id);
    co_return;
}

std::optional<QString> SettingsStore::loadBranchId() const
{
    return text(Keys::branchId);
}

QCoro::Task<void> SettingsStore::saveBranchId(QString id)
{
    m_box.put(Keys::branchId, id);
    co_return;
}

std::optional<QString> SettingsStore::loadBusinessDayPeriodKey() const
{
    return text(Keys::businessDayPeriod);
}

QCoro::Task<void> SettingsStore::saveBusinessDayPeriodKey(QString key)
{
    m_box.put(Keys::businessDayPeriod, key);
    co_return;
}

int SettingsStore::loadBusinessDayStartHour() const
{
    const auto value = m_box.get(Keys::businessDayStartHour);
    if (!value || !isWhole(*value))
        return kDefaultStartHour;
    const auto hour = std::get<std::int64_t>(*value);
    // An hour outside 0 to 23 falls back to the default rather than to the nearest bound: a stored
    // 24 gives kDefaultStartHour.
    return hour >= 0 && hour <= 23 ? int(hour) : kDefaultStartHour;
}

QCoro::Task<void> SettingsStore::saveBusinessDayStartHour(int hour)
{
    // Clamped, unlike on load: 24 is stored as 23 and -3 as 0. The 64-bit type is the one isWhole
    // accepts when reading back.
    m_box.put(Keys::businessDayStartHour, std::int64_t(std::clamp(hour, 0, 23)));
    co_return;
}

bool SettingsStore::loadAutoRefresh() const
{
    return flag(Keys::autoRefresh);
}

QCoro::Task<void> SettingsStore::saveAutoRefresh(bool enabled)
{
    m_box.put(Keys::autoRefresh, enabled);
    co_return;
}

bool SettingsStore::loadChartPeriodBefore() const
{
    return flag(Keys::chartPeriodBefore);
}

QCoro::Task<void> SettingsStore::saveChartPeriodBefore(bool shown)
{
    m_box.put(Keys::chartPeriodBefore, shown);
    co_return;
}

bool SettingsStore::loadNotifications() const
{
    return flag(Keys::notifications);
}

QCoro::Task<void> SettingsStore::saveNotifications(bool enabled)
{
    m_box.put(Keys::notifications, enabled);
    co_return;
}

std::optional<double> SettingsStore::amount(const QString &key) const
{
    const auto value = m_box.get(key);
    if (!value)
        return std::nullopt;
    // Both number types are accepted: a whole 50 gives 50.0, while -5 matches neither branch and
    // gives nullopt.
    if (isWhole(*value) && std::get<std::int64_t>(*value) >= 0)
        return double(std::get<std::int64_t>(*value));
    if (const double *d = std::get_if<double>(&*value); d && std::isfinite(*d) && *d >= 0)
        return *d;
    return std::nullopt;
}

std::optional<double> SettingsStore::loadRefundAlertAmount() const
{
    return amount(Keys::refundAlertAmount);
}

QCoro::Task<void> SettingsStore::saveRefundAlertAmount(double amount)
{
    // Stored unchecked; amount() does the filtering, so a negative or non-finite value reads back
    // as not set.
    m_box.put(Keys::refundAlertAmount, amount);
    co_return;
}

std::optional<double> SettingsStore::loadVarianceAlertAmount() const
{
    return amount(Keys::varianceAlertAmount);
}

QCoro::Task<void> SettingsStore::saveVarianceAlertAmount(double amount)
{
    m_box.put(Keys::varianceAlertAmount, amount);
    co_return;
}

} // namespace tarnvale::store
