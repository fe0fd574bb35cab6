/*
 * Presents the preferences and sign-out to QML as a singleton. It keeps no copies: the getters
 * read Preferences afresh, and the changed signal relayed from there makes bindings read them
 * again. The period, start hour and sign-out actions run as coroutines handed to qmlAction, and
 * await their work before returning a notice.
 */
#include "features/settings/qml/SettingsView.h"

#include "app/core/AppContext.h"

#include "features/data/QmlAction.h"
#include "features/settings/BusinessDay.h"

#include <QLocale>
#include <QPointer>

namespace tarnvale::settings {

using settings::BusinessDayPeriod;

SettingsView::SettingsView(settings::Preferences &preferences, auth::AuthController &auth,
                           company::ScopeController &scope, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_auth(auth), m_scope(scope)
{
    connect(&m_preferences, &settings::Preferences::changed, this, &SettingsView::changed);
}

QString SettingsView::periodLabel() const
{
    // The qualifier is needed: inside the class, the member of the same name hides the free
    // function that takes a period.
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
    for (BusinessDayPeriod p : settings::kBusinessDayPeriods)
        out.append(QVariantMap{{QStringLiteral("label"), settings::periodLabel(p)},
                               {QStringLiteral("subtitle"), settings::periodSubtitle(p)},
                               {QStringLiteral("selected"), p == m_preferences.businessDayPeriod()}});
    return out;
}

QString SettingsView::hourText(int hour)
{
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // Qt marks a 12-hour format with an AM/PM placeholder: "h:mm AP" gives false here, "HH:mm"
    // gives true.
    const bool twentyFour = !format.contains(QLatin1String("ap"), Qt::CaseInsensitive);
    return settings::hourText(hour, twentyFour);
}

QCoro::QmlTask SettingsView::setPeriodAt(int index)
{
    // The lambda captures nothing and takes its data as parameters, because parameters are copied
    // into the coroutine frame, while captures would die with the temporary lambda at the first
    // suspension.
    return data::qmlAction([](QPointer<SettingsView> self, int i) -> QCoro::Task<QString> {
        if (i < 0 || i >= int(settings::kBusinessDayPeriods.size()))
            throw std::out_of_range("No such data range");
        const BusinessDayPeriod period = settings::kBusinessDayPeriods[size_t(i)];
        co_await self->m_preferences.setBusinessDayPeriod(period);
        co_return QStringLiteral("Showing ") + settings::periodLabel(period)
            + QStringLiteral(" of business data");
    }(this, index));
}

QCoro::QmlTask SettingsView::setStartHour(int hour)
{
    return data::qmlAction([](QPointer<SettingsView> self, int h) -> QCoro::Task<QString> {
        co_await self->m_preferences.setBusinessDayStartHour(h);
        co_return QStringLiteral("Business day starts ") + hourText(h);
    }(this, hour));
}

QCoro::QmlTask SettingsView::signOut()
{
    return data::qmlAction([](QPointer<SettingsView> self) -> QCoro::Task<QString> {
        co_await self->m_auth.signOut();
        // The view may be gone once sign-out finishes, and the scope is reached through it. If
        // sign-out throws, the scope is left as it was.
        if (self)
            self->m_scope.reset();
        co_return QString();
    }(this));
}

SettingsView *SettingsView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    // Created without a parent, since the QML engine owns what a singleton's create function
    // returns.
    return new SettingsView(context.preferences(), context.auth(), context.scope());
}

} // namespace tarnvale::settings
