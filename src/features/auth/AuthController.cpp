/*
 * Keeps one AuthState and replaces it through publish alone, so that each change is announced.
 * Signing in, signing up and changing the profile publish loading, gather the result in a local
 * outcome, and publish that at the end, whether it came from the normal path or from a caught
 * exception. The controller may be deleted while a coroutine is suspended, so each coroutine holds
 * a QPointer to it and checks this before it publishes after a wait.
 */
#include "features/auth/AuthController.h"

#include "api/ApiException.h"

#include <QPointer>

namespace tarnvale::auth {

namespace {

// A service failure shows its message, and so does a settings file that
// could not be written (which file, and why: a full disk, say); anything
// else, one plain sentence.
AuthState failureOf(const std::exception &e)
{
    if (const auto *api = dynamic_cast<const api::ApiException *>(&e))
        return AuthState::failed(api->message());
    if (const auto *box = dynamic_cast<const store::BoxError *>(&e))
        return AuthState::failed(box->message());
    return AuthState::failed(AuthController::kUnexpected);
}

} // namespace

AuthController::AuthController(AccountService &account, store::SettingsStore &settings, QObject *parent)
    : QObject(parent), m_account(account), m_settings(settings)
{
}

// The new state is stored before the signal goes out, so a slot that calls state() already sees
// it. Equal states are not filtered out: each call emits.
void AuthController::publish(AuthState next)
{
    const AuthState previous = std::exchange(m_state, std::move(next));
    Q_EMIT stateChanged(previous, m_state);
}

// A non-empty token is enough to count as signed in; the user may still be none when the stored
// record is absent or does not parse.
AuthState AuthController::fromToken(const std::optional<QString> &token) const
{
    if (token && !token->isEmpty())
        return AuthState::authenticated(*token, auth::loadUser(m_settings));
    return AuthState::unauthenticated();
}

QCoro::Task<void> AuthController::checkSession()
{
    QPointer<AuthController> self(this);
    const std::optional<QString> token = co_await m_settings.loadToken();
    if (self)
        publish(fromToken(token));
}

// The texts are taken by value because the coroutine frame must own them: the email and password
// are used again after the first wait, when the caller's strings may be gone.
QCoro::Task<void> AuthController::signIn(QString email, QString password, bool rememberMe)
{
    QPointer<AuthController> self(this);
    publish(AuthState::loading());
    AuthState outcome;
    try {
        const LoginResult result = co_await m_account.login(email, password);
        // Saving comes before the authenticated state is published, so a write that throws lands
        // in the catch below and shows as an error.
        co_await m_settings.saveToken(result.token);
        co_await auth::saveUser(m_settings, result.user);
        if (rememberMe)
            co_await m_settings.saveRememberedCredentials(email, password);
        else
            co_await m_settings.clearRememberedCredentials();
        outcome = AuthState::authenticated(result.token, result.user);
    } catch (const std::exception &e) {
        // A 401 gets the fixed credentials text here; another status, such as 500, keeps the
        // service's own message through failureOf.
        const auto *api = dynamic_cast<const api::ApiException *>(&e);
        outcome = api && api->statusCode() == 401 ? AuthState::failed(kInvalidCredentials) : failureOf(e);
    }
    if (self)
        publish(std::move(outcome));
}

QCoro::Task<void> AuthController::signUp(QString name, QString email, QString password)
{
    QPointer<AuthController> self(this);
    publish(AuthState::loading());
    AuthState outcome;
    try {
        co_await m_account.signup(name, email, password);
        // Signing up does not sign in: no token is received, and the answer's message is dropped.
        outcome = AuthState::unauthenticated();
    } catch (const std::exception &e) {
        outcome = failureOf(e);
    }
    if (self)
        publish(std::move(outcome));
}

QCoro::Task<void> AuthController::updateProfile(QString name, std::optional<QString> password)
{
    QPointer<AuthController> self(this);
    // Copied before loading is published, because the loading state carries no token. After an
    // earlier error the state has none either, and the store is asked instead.
    std::optional<QString> token = m_state.token;
    AuthState outcome;
    try {
        if (!token)
            token = co_await m_settings.loadToken();
        // The controller may have gone during the wait above, and the next steps use its members.
        if (!self)
            co_return;
        publish(AuthState::loading());
        const OwnerUser user = co_await m_account.updateProfile(name, password);
        co_await auth::saveUser(m_settings, user);
        outcome = token ? AuthState::authenticated(*token, user) : AuthState::unauthenticated();
    } catch (const std::exception &e) {
        outcome = failureOf(e);
    }
    if (self)
        publish(std::move(outcome));
}

QCoro::Task<void> AuthController::signOut()
{
    QPointer<AuthController> self(this);
    co_await m_settings.clearSession();
    if (self)
        publish(AuthState::unauthenticated());
}

void AuthController::clearError()
{
    if (m_state.status != AuthStatus::error)
        return;
    // After a failed profile update with a token still stored this returns to authenticated; after
    // a failed sign-in with none stored, to unauthenticated.
    publish(fromToken(m_settings.peekToken()));
}

} // namespace tarnvale::auth
