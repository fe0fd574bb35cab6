/*
 * Gives the settings screen its texts and carries out its changes. The getters read the
 * preferences and alert thresholds afresh on each call, and no copy is kept here. The actions are
 * coroutines run through data::qmlAction: they return the notice as text and report bad input by
 * throwing, before anything is written. New values come back to the screen through the changed
 * signals of the two sources.
 */
#include "features/settings/qml/SettingsView.h"

#include "app/core/AppContext.h"

#include "features/data/Formats.h"
#include "features/data/QmlAction.h"
#include "features/settings/BusinessDay.h"

#include <QLocale>
#include <QPointer>

namespace tarnvale::settings {

using settings::BusinessDayPeriod;

SettingsView::SettingsView(settings::Preferences &preferences, auth::AuthController &auth,
                           company::ScopeController &scope, alerts::AlertSettings &alerts, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_auth(auth), m_scope(scope), m_alerts(alerts)
{
    // Both sources feed the one changed signal, as some texts depend on both:
    // notificationsSubtitle reads the alert switch and auto refresh.
    connect(&m_preferences, &settings::Preferences::changed, this, &SettingsView::changed);
    connect(&m_alerts, &alerts::AlertSettings::changed, this, &SettingsView::changed);
}

QString SettingsView::periodLabel() const
{
    return settings::periodLabel(m_preferences.businessDayPeriod());
}

QString SettingsView::autoRefreshSubtitle() const
{
    return autoRefresh() ? QStringLiteral("Refreshes live data every 10 seconds")
                         : QStringLiteral("Manual refresh only");
}

QVariantList SettingsView::periods() const
{
    QVariantList out;
    // Listed from the same array that setPeriodAt indexes, so a row's position on screen is the
    // index to pass back.
    for (BusinessDayPeriod p : settings::kBusinessDayPeriods)
        out.append(QVariantMap{{QStringLiteral("label"), settings::periodLabel(p)},
                               {QStringLiteral("subtitle"), settings::periodSubtitle(p)},
                               {QStringLiteral("selected"), p == m_preferences.businessDayPeriod()}});
    return out;
}

QString SettingsView::hourText(int hour)
{
    // Qt's format pattern has an AP marker only for a 12-hour clock: "h:mm AP" gives 6:00 PM,
    // "HH:mm" gives 18:00.
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    const bool twentyFour = !format.contains(QLatin1String("ap"), Qt::CaseInsensitive);
    return settings::hourText(hour, twentyFour);
}

QCoro::QmlTask SettingsView::setPeriodAt(int index)
{
    // The lambda captures nothing on purpose: it is a temporary that is gone once the call
    // returns, while a coroutine's parameters are copied into its frame and last until it ends.
    // The other actions here follow the same pattern.
    return data::qmlAction([](QPointer<SettingsView> self, int i) -> QCoro::Task<QString> {
        if (i < 0 || i >= int(settings::kBusinessDayPeriods.size()))
            throw std::out_of_range("No such data range");
        const BusinessDayPeriod period = settings::kBusinessDayPeriods[size_t(i)];
        co_await self->m_preferences.setBusinessDayPeriod(period);
        // After the wait only the local period is used, since self may be null by now.
        co_return QStringLiteral("Showing ") + settings::periodLabel(period)
            + QStringLiteral(" of business data");
    }(this, index));
}

QCoro::QmlTask SettingsView::setStartHour(int hour)
{
    return data::qmlAction([](QPointer<SettingsView> self, int h) -> QCoro::Task<QString> {
        co_await self->m_preferences.setBusinessDayStartHour(h);
        // hourText is static, so this works even if the view is gone. It clamps as the setter
        // does, so an hour of 24 is both saved and announced as 23.
        co_return QStringLiteral("Business day starts ") + hourText(h);
    }(this, hour));
}

QCoro::QmlTask SettingsView::signOut()
{
    return data::qmlAction([](QPointer<SettingsView> self) -> QCoro::Task<QString> {
        co_await self->m_auth.signOut();
        // The scope is reset only after sign-out has finished, and through self, so it is skipped
        // if the view was destroyed meanwhile. If sign-out throws, the scope stays as it was.
        if (self)
            self->m_scope.reset();
        co_return QString();
    }(this));
}

QString SettingsView::notificationsSubtitle() const
{
    if (!notifications())
        return QStringLiteral("Off");
    return autoRefresh() ? QStringLiteral("Tills going offline, large refunds, cash variances")
                         : QStringLiteral("Alerts arrive with each refresh; turn on Auto Refresh for live ones");
}

QString SettingsView::refundAlertAmount() const
{
    return data::plainMoneyText(m_alerts.thresholds().refundAbove);
}

QString SettingsView::varianceAlertAmount() const
{
    return data::plainMoneyText(m_alerts.thresholds().varianceBeyond);
}

// Blank text is caught first to get its own message. The rest is judged by the same
// amountFromInput the two setters use, so text that passes here is accepted there.
QString SettingsView::amountProblem(const QString &text)
{
    if (text.trimmed().isEmpty())
        return QStringLiteral("Enter an amount");
    if (!alerts::amountFromInput(text))
        return QStringLiteral("Enter an amount such as 150.00");
    return QString();
}

QCoro::QmlTask SettingsView::setRefundAlertAmount(const QString &text)
{
    return data::qmlAction([](QPointer<SettingsView> self, QString typed) -> QCoro::Task<QString> {
        const std::optional<double> amount = alerts::amountFromInput(typed);
        // amountProblem is never empty here, because it fails on the same parse, so the exception
        // carries a message to show.
        if (!amount)
            throw std::invalid_argument(amountProblem(typed).toStdString());
        co_await self->m_alerts.setRefundAbove(*amount);
        co_return QStringLiteral("Refunds above ") + data::moneyText(*amount) + QStringLiteral(" are announced");
    }(this, text));
}

QCoro::QmlTask SettingsView::setVarianceAlertAmount(const QString &text)
{
    // Takes the text by value, as the caller's reference may not outlast the wait.
    return data::qmlAction([](QPointer<SettingsView> self, QString typed) -> QCoro::Task<QString> {
        const std::optional<double> amount = alerts::amountFromInput(typed);
        if (!amount)
            throw std::invalid_argument(amountProblem(typed).toStdString());
        co_await self->m_alerts.setVarianceBeyond(*amount);
        co_return QStringLiteral("Cash variances beyond ") + data::moneyText(*amount)
            + QStringLiteral(" are announced");
    }(this, text));
}

// The QML engine calls this to make the singleton and owns the result, hence no parent. The view
// keeps references to the four context objects, which must outlive it.
SettingsView *SettingsView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    return new SettingsView(context.preferences(), context.auth(), context.scope(), context.alertSettings());
}

} // namespace tarnvale::settings
