/*
 * Turns the preferences and the account actions into texts, lists and tasks for QML. Reads go
 * straight to Preferences, whose changed signal is passed on as this object's own. The
 * asynchronous actions run as coroutines that resolve to a string, and a std::exception ends there
 * rather than reaching QML.
 */
#include "app/bridge/SettingsView.h"

#include "features/auth/FieldChecks.h"
#include "features/settings/BusinessDay.h"

#include <QLocale>
#include <QPointer>

namespace tarnvale::app {

using settings::BusinessDayPeriod;

SettingsView::SettingsView(settings::Preferences &preferences, auth::AuthController &auth,
                           company::ScopeController &scope, QObject *parent)
    : QObject(parent), m_preferences(preferences), m_auth(auth), m_scope(scope)
{
    connect(&m_preferences, &settings::Preferences::changed, this, &SettingsView::changed);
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
    // The list keeps the order of kBusinessDayPeriods, because setPeriodAt takes a position in it.
    for (BusinessDayPeriod p : settings::kBusinessDayPeriods)
        out.append(QVariantMap{{QStringLiteral("label"), settings::periodLabel(p)},
                               {QStringLiteral("subtitle"), settings::periodSubtitle(p)},
                               {QStringLiteral("selected"), p == m_preferences.businessDayPeriod()}});
    return out;
}

QString SettingsView::hourText(int hour)
{
    const QString format = QLocale::system().timeFormat(QLocale::ShortFormat);
    // A format with an AP marker, such as "h:mm AP", means a 12-hour clock; "HH:mm" has none and
    // makes twentyFour true.
    const bool twentyFour = !format.contains(QLatin1String("ap"), Qt::CaseInsensitive);
    return settings::hourText(hour, twentyFour);
}

QCoro::QmlTask SettingsView::setPeriodAt(int index)
{
    if (index < 0 || index >= int(settings::kBusinessDayPeriods.size()))
        return []() -> QCoro::Task<QVariant> { co_return QString(); }();
    const BusinessDayPeriod period = settings::kBusinessDayPeriods[size_t(index)];
    // The lambda captures nothing: its arguments are copied into the coroutine frame, while
    // captures would die with the temporary lambda as the coroutine is still suspended. A failed
    // save gives an empty string, the same result as an index out of range.
    return [](QPointer<SettingsView> self, BusinessDayPeriod p) -> QCoro::Task<QVariant> {
        try {
            co_await self->m_preferences.setBusinessDayPeriod(p);
            co_return QStringLiteral("Showing ") + settings::periodLabel(p)
                + QStringLiteral(" of business data");
        } catch (const std::exception &) {
            co_return QString();
        }
    }(this, period);
}

QCoro::QmlTask SettingsView::setStartHour(int hour)
{
    return [](QPointer<SettingsView> self, int h) -> QCoro::Task<QVariant> {
        try {
            co_await self->m_preferences.setBusinessDayStartHour(h);
            co_return QStringLiteral("Business day starts ") + hourText(h);
        } catch (const std::exception &) {
            co_return QString();
        }
    }(this, hour);
}

QCoro::QmlTask SettingsView::signOut()
{
    return [](QPointer<SettingsView> self) -> QCoro::Task<QVariant> {
        try {
            co_await self->m_auth.signOut();
            // The view may be destroyed while the sign-out is awaited, and the QPointer is then
            // null. The scope is reset only after signOut() succeeds. Here an empty string means
            // success and a text is the error, the reverse of the two setters.
            if (self)
                self->m_scope.reset();
            co_return QString();
        } catch (const std::exception &e) {
            co_return QString::fromUtf8(e.what());
        }
    }(this);
}

QString SettingsView::profileNameError(const QString &text)
{
    return auth::checks::name(text);
}

QString SettingsView::profilePasswordError(const QString &text)
{
    return !text.isEmpty() && text.size() < 6 ? QStringLiteral("Password must be at least 6 characters")
                                              : QString();
}

void SettingsView::updateProfile(const QString &name, const QString &password)
{
    const QString trimmed = password.trimmed();
    // A password of blanks only becomes nullopt, so no password is passed on rather than an empty
    // one.
    m_auth.updateProfile(name.trimmed(), trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
}

} // namespace tarnvale::app
