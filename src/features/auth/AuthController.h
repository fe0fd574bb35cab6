#pragma once

#include "features/auth/AccountService.h"
#include "features/auth/OwnerUser.h"
#include "store/SettingsStore.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>

namespace tarnvale::auth {

enum class AuthStatus { initial, loading, authenticated, unauthenticated, error };

// The account state; every change replaces the whole value.
struct AuthState {
    AuthStatus status = AuthStatus::initial;
    std::optional<QString> token; // with authenticated only
    std::optional<OwnerUser> user; // with authenticated only, and even then maybe none
    std::optional<QString> errorMessage; // with error only

    static AuthState loading() { return {AuthStatus::loading, {}, {}, {}}; }
    static AuthState authenticated(QString token, std::optional<OwnerUser> user)
    {
        return {AuthStatus::authenticated, std::move(token), std::move(user), {}};
    }
    static AuthState unauthenticated() { return {AuthStatus::unauthenticated, {}, {}, {}}; }
    static AuthState failed(QString message) { return {AuthStatus::error, {}, {}, std::move(message)}; }

    bool operator==(const AuthState &) const = default;
};

// The application-wide holder of the owner's account: restores a stored
// session, signs in (keeping or forgetting the credentials), signs up,
// changes the profile and signs out. Watchers of stateChanged are told of
// every change synchronously, in the order they connected.
class AuthController : public QObject {
    Q_OBJECT
public:
    AuthController(AccountService &account, store::SettingsStore &settings, QObject *parent = nullptr);

    const AuthState &state() const { return m_state; }

    // Restores the state from the store. Throws when the store cannot be read.
    QCoro::Task<void> checkSession();
    QCoro::Task<void> signIn(QString email, QString password, bool rememberMe);
    QCoro::Task<void> signUp(QString name, QString email, QString password);
    QCoro::Task<void> updateProfile(QString name, std::optional<QString> password);
    // Throws when the store fails; the state then stays as it was.
    QCoro::Task<void> signOut();
    // Leaves the error state for what the store holds; anything else: no change.
    void clearError();

    static inline const QString kUnexpected = QStringLiteral("An unexpected error occurred");
    static inline const QString kInvalidCredentials = QStringLiteral("Invalid email or password");

Q_SIGNALS:
    void stateChanged(const tarnvale::auth::AuthState &previous, const tarnvale::auth::AuthState &current);

private:
    void publish(AuthState next);
    AuthState fromToken(const std::optional<QString> &token) const;

    AccountService &m_account;
    store::SettingsStore &m_settings;
    AuthState m_state;
};

} // namespace tarnvale::auth
