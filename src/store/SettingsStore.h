#pragma once

#include "store/BoxFile.h"
#include "store/CredentialStore.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnvale::store {

struct RememberedCredentials {
    QString email;
    QString password;
    bool operator==(const RememberedCredentials &) const = default;
};

// The only code that names the keys of the settings box. Reads of the box
// answer at once; writes are recorded on disk before their task completes
// and throw (BoxError, CredentialError) when they fail, leaving the box as
// it was. The two secrets live in the credential storage, never in the box.
class SettingsStore {
public:
    SettingsStore(BoxFile &box, CredentialStore &credentials) : m_box(box), m_credentials(credentials) { }

    static constexpr int kDefaultStartHour = 6;
    static inline const QString kAllBranches = QStringLiteral("__all_branches__");

    // Keys, letter for letter as the box holds them.
    struct Keys {
        static inline const QString token = QStringLiteral("jwt_token");
        static inline const QString user = QStringLiteral("user");
        static inline const QString companyId = QStringLiteral("company_id");
        static inline const QString branchId = QStringLiteral("branch_id");
        static inline const QString rememberMe = QStringLiteral("remember_me");
        static inline const QString rememberedEmail = QStringLiteral("remembered_email");
        static inline const QString rememberedPassword = QStringLiteral("remembered_password");
        static inline const QString businessDayPeriod = QStringLiteral("business_day_period");
        static inline const QString businessDayStartHour = QStringLiteral("business_day_start_hour");
        static inline const QString autoRefresh = QStringLiteral("auto_refresh_enabled");
        static inline const QString chartPeriodBefore = QStringLiteral("chart_period_before");
        static inline const QString notifications = QStringLiteral("notifications_enabled");
        static inline const QString refundAlertAmount = QStringLiteral("notify_refund_above");
        static inline const QString varianceAlertAmount = QStringLiteral("notify_cash_variance_beyond");
    };

    QCoro::Task<std::optional<QString>> loadToken();
    // The token at once, as far as this process knows it without asking the
    // credential storage (which it has always asked by the time anyone
    // signs in or out); nothing when unknown.
    std::optional<QString> peekToken() const;
    QCoro::Task<void> saveToken(QString token);

    // The signed-in owner as the JSON text the box holds; the account
    // feature reads and writes the record itself.
    std::optional<QString> loadUserRecord() const;
    QCoro::Task<void> saveUserRecord(QString json);

    // Removes the token, the user, the company and the branch, in this order.
    QCoro::Task<void> clearSession();

    QCoro::Task<std::optional<RememberedCredentials>> loadRememberedCredentials();
    QCoro::Task<void> saveRememberedCredentials(QString email, QString password);
    QCoro::Task<void> clearRememberedCredentials();

    std::optional<QString> loadCompanyId() const;
    QCoro::Task<void> saveCompanyId(QString id);
    std::optional<QString> loadBranchId() const;
    QCoro::Task<void> saveBranchId(QString id);

    // The data range's stored key ("one_day", …), as written.
    std::optional<QString> loadBusinessDayPeriodKey() const;
    QCoro::Task<void> saveBusinessDayPeriodKey(QString key);
    int loadBusinessDayStartHour() const;
    QCoro::Task<void> saveBusinessDayStartHour(int hour);
    bool loadAutoRefresh() const;
    QCoro::Task<void> saveAutoRefresh(bool enabled);
    // Whether Home's chart shows the period before beside the current one
    // (off when never stored).
    bool loadChartPeriodBefore() const;
    QCoro::Task<void> saveChartPeriodBefore(bool shown);
    // Desktop notifications: off unless switched on. The amounts are none
    // until the owner sets them (or when the box holds no number there).
    bool loadNotifications() const;
    QCoro::Task<void> saveNotifications(bool enabled);
    std::optional<double> loadRefundAlertAmount() const;
    QCoro::Task<void> saveRefundAlertAmount(double amount);
    std::optional<double> loadVarianceAlertAmount() const;
    QCoro::Task<void> saveVarianceAlertAmount(double amount);

private:
    std::optional<QString> text(const QString &key) const;
    bool flag(const QString &key) const;
    std::optional<double> amount(const QString &key) const;
    QCoro::Task<std::optional<QString>> loadSecret(QString key);
    QCoro::Task<void> saveSecret(QString key, QString value);
    QCoro::Task<void> removeSecret(QString key);

    BoxFile &m_box;
    CredentialStore &m_credentials;
};

} // namespace tarnvale::store
