#pragma once

#include "features/alerts/AlertSettings.h"
#include "features/auth/AuthController.h"
#include "features/company/ScopeController.h"
#include "features/settings/Preferences.h"

#include <QObject>
#include <QQmlEngine>
#include <QVariantList>

#include <qcoro/qcoroqmltask.h>

namespace tarnvale::settings {

// The preferences, sign-out and profile editing as the settings screen sees them.
class SettingsView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Preferences)
    QML_SINGLETON
    Q_PROPERTY(QString periodLabel READ periodLabel NOTIFY changed)
    Q_PROPERTY(int startHour READ startHour NOTIFY changed)
    Q_PROPERTY(QString startHourText READ startHourText NOTIFY changed)
    Q_PROPERTY(bool autoRefresh READ autoRefresh NOTIFY changed)
    Q_PROPERTY(QString autoRefreshSubtitle READ autoRefreshSubtitle NOTIFY changed)
    // [{label, subtitle, selected}] in the order of the choices
    Q_PROPERTY(QVariantList periods READ periods NOTIFY changed)
    // Desktop notifications and their amounts, as money text ("150.00").
    Q_PROPERTY(bool notifications READ notifications NOTIFY changed)
    Q_PROPERTY(QString notificationsSubtitle READ notificationsSubtitle NOTIFY changed)
    Q_PROPERTY(QString refundAlertAmount READ refundAlertAmount NOTIFY changed)
    Q_PROPERTY(QString varianceAlertAmount READ varianceAlertAmount NOTIFY changed)
public:
    SettingsView(Preferences &preferences, auth::AuthController &auth, company::ScopeController &scope,
                 alerts::AlertSettings &alerts, QObject *parent = nullptr);
    static SettingsView *create(QQmlEngine *engine, QJSEngine *);

    QString periodLabel() const;
    int startHour() const { return m_preferences.businessDayStartHour(); }
    QString startHourText() const { return QStringLiteral("Starts ") + hourText(startHour()); }
    bool autoRefresh() const { return m_preferences.autoRefreshEnabled(); }
    QString autoRefreshSubtitle() const;
    QVariantList periods() const;
    bool notifications() const { return m_alerts.thresholds().enabled; }
    QString notificationsSubtitle() const;
    QString refundAlertAmount() const;
    QString varianceAlertAmount() const;

    // An hour in the user's clock convention ("6:00 PM" or "18:00").
    Q_INVOKABLE static QString hourText(int hour);

    // Each ends with an action result: the notice to show, or the failure.
    Q_INVOKABLE QCoro::QmlTask setPeriodAt(int index);
    Q_INVOKABLE QCoro::QmlTask setStartHour(int hour);
    Q_INVOKABLE void setAutoRefresh(bool enabled) { m_preferences.setAutoRefresh(enabled); }
    Q_INVOKABLE void setNotifications(bool enabled) { m_alerts.setEnabled(enabled); }
    // What is wrong with a typed amount; empty when it is one.
    Q_INVOKABLE static QString amountProblem(const QString &text);
    Q_INVOKABLE QCoro::QmlTask setRefundAlertAmount(const QString &text);
    Q_INVOKABLE QCoro::QmlTask setVarianceAlertAmount(const QString &text);

    // Sign-out, then a fresh scope for whoever signs in next.
    Q_INVOKABLE QCoro::QmlTask signOut();

Q_SIGNALS:
    void changed();

private:
    Preferences &m_preferences;
    auth::AuthController &m_auth;
    company::ScopeController &m_scope;
    alerts::AlertSettings &m_alerts;
};

} // namespace tarnvale::settings
