/*
 * Relays between QML and the AuthController: input from the screens goes to the controller with
 * its texts trimmed, and each state change comes back as one signal with the mapped statuses. No
 * account state is copied here; the property getters read the controller's current state, and the
 * signal tells bindings to read them again.
 */
#include "features/auth/qml/AccountView.h"

#include "app/core/AppContext.h"

#include "features/auth/FieldChecks.h"
#include "features/data/QmlAction.h"
#include "features/data/Text.h"

#include <QPointer>

namespace tarnvale::auth {

using auth::AuthStatus;

AccountView::AccountView(auth::AuthController &auth, store::SettingsStore &settings, QObject *parent)
    : QObject(parent), m_auth(auth), m_settings(settings)
{
    // Passing `this` as the context ends the connection when the view is destroyed, so the lambda
    // cannot run on a deleted view.
    connect(&m_auth, &auth::AuthController::stateChanged, this,
            [this](const auth::AuthState &previous, const auth::AuthState &current) {
                Q_EMIT stateChanged(statusOf(previous.status), statusOf(current.status));
            });
}

AccountView::Status AccountView::statusOf(AuthStatus status)
{
    switch (status) {
    case AuthStatus::initial:
        return Initial;
    case AuthStatus::loading:
        return Loading;
    case AuthStatus::authenticated:
        return Authenticated;
    case AuthStatus::unauthenticated:
        return Unauthenticated;
    case AuthStatus::error:
        return Error;
    }
    // Reached just for a value outside the enumerators. Without a default case, compilers that
    // check switches can warn when a new status is not mapped.
    return Initial;
}

QCoro::QmlTask AccountView::checkSession()
{
    // The view is a parameter, not a capture: a coroutine's frame keeps its parameters, while
    // captures would die with the temporary lambda at the first suspension.
    return data::qmlAction([](QPointer<AccountView> self) -> QCoro::Task<void> {
        co_await self->m_auth.checkSession();
    }(this));
}

QCoro::QmlTask AccountView::rememberedCredentials()
{
    return data::qmlValue([](QPointer<AccountView> self) -> QCoro::Task<QVariant> {
        const auto pair = co_await self->m_settings.loadRememberedCredentials();
        // A nullptr variant reaches QML as null, whereas an empty QVariant would arrive as
        // undefined.
        if (!pair)
            co_return QVariant::fromValue(nullptr);
        co_return QVariantMap{{QStringLiteral("email"), pair->email},
                              {QStringLiteral("password"), pair->password}};
    }(this));
}

void AccountView::signIn(const QString &email, const QString &password, bool rememberMe)
{
    // The task is not awaited; success and failure both come back through stateChanged. The
    // controller remembers the same trimmed texts that it sends.
    m_auth.signIn(email.trimmed(), password.trimmed(), rememberMe);
}

void AccountView::signUp(const QString &name, const QString &email, const QString &password)
{
    m_auth.signUp(name.trimmed(), email.trimmed(), password.trimmed());
}

QString AccountView::displayName() const
{
    const QString name = userName().trimmed();
    return name.isEmpty() ? QStringLiteral("Owner") : name;
}

QString AccountView::initial() const
{
    // displayName is never blank, so an unknown owner gives "O".
    return data::firstCharacter(displayName()).toUpper();
}

QString AccountView::emailError(const QString &text) const
{
    return auth::checks::email(text);
}
QString AccountView::passwordError(const QString &text) const
{
    return auth::checks::password(text);
}
QString AccountView::nameError(const QString &text) const
{
    return auth::checks::name(text);
}
QString AccountView::confirmError(const QString &text, const QString &password) const
{
    return auth::checks::confirmPassword(text, password);
}

QString AccountView::profileNameError(const QString &text)
{
    return checks::name(text);
}

QString AccountView::profilePasswordError(const QString &text)
{
    // Empty is accepted because it means no password change; otherwise five characters fail and
    // six pass.
    return !text.isEmpty() && text.size() < 6 ? QStringLiteral("Password must be at least 6 characters")
                                              : QString();
}

void AccountView::updateProfile(const QString &name, const QString &password)
{
    const QString trimmed = password.trimmed();
    // A blank password becomes no value, and the request then leaves the member out.
    m_auth.updateProfile(name.trimmed(), trimmed.isEmpty() ? std::nullopt : std::optional(trimmed));
}

AccountView *AccountView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    // The engine takes ownership of the singleton, so it gets no parent.
    return new AccountView(context.auth(), context.settings());
}

} // namespace tarnvale::auth
