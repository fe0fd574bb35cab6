#pragma once

#include "features/auth/AuthController.h"
#include "store/SettingsStore.h"

#include <QObject>
#include <QQmlEngine>

#include <qcoro/qcoroqmltask.h>
#include <qcoro/qcorotask.h>

namespace tarnvale::auth {

// The account as screens see it: the AuthController's state as properties,
// its operations as invokables, and the field checks.
class AccountView : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(Account)
    QML_SINGLETON
    Q_PROPERTY(Status status READ status NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString errorMessage READ errorMessage NOTIFY stateChanged)
    Q_PROPERTY(bool hasUser READ hasUser NOTIFY stateChanged)
    Q_PROPERTY(QString userName READ userName NOTIFY stateChanged)
    Q_PROPERTY(QString userEmail READ userEmail NOTIFY stateChanged)
    Q_PROPERTY(QString displayName READ displayName NOTIFY stateChanged)
    Q_PROPERTY(QString initial READ initial NOTIFY stateChanged)
public:
    AccountView(AuthController &auth, store::SettingsStore &settings, QObject *parent = nullptr);
    static AccountView *create(QQmlEngine *engine, QJSEngine *);

    // The account status as QML sees it (QML's enum keys are capitalised).
    enum Status { Initial, Loading, Authenticated, Unauthenticated, Error };
    Q_ENUM(Status)

    static Status statusOf(AuthStatus status);
    Status status() const { return statusOf(m_auth.state().status); }
    bool loading() const { return m_auth.state().status == AuthStatus::loading; }
    QString errorMessage() const { return m_auth.state().errorMessage.value_or(QString()); }
    bool hasUser() const { return m_auth.state().user.has_value(); }
    QString userName() const { return hasUser() ? m_auth.state().user->name : QString(); }
    QString userEmail() const { return hasUser() ? m_auth.state().user->email : QString(); }
    // The name shown for the owner: the user's name, "Owner" when it is blank or unknown.
    QString displayName() const;
    // Its first character in upper case.
    QString initial() const;

    // Restores the stored session. An action ({ok, text}): on failure the
    // text says why the session could not be read.
    Q_INVOKABLE QCoro::QmlTask checkSession();
    // A value: the remembered {email, password}, or null (also when the read fails).
    Q_INVOKABLE QCoro::QmlTask rememberedCredentials();
    // Texts are sent with surrounding white space removed.
    Q_INVOKABLE void signIn(const QString &email, const QString &password, bool rememberMe);
    Q_INVOKABLE void signUp(const QString &name, const QString &email, const QString &password);
    Q_INVOKABLE void clearError() { m_auth.clearError(); }

    Q_INVOKABLE QString emailError(const QString &text) const;
    Q_INVOKABLE QString passwordError(const QString &text) const;
    Q_INVOKABLE QString nameError(const QString &text) const;
    Q_INVOKABLE QString confirmError(const QString &text, const QString &password) const;

    // The profile editor: checks, and the update with trimmed texts.
    Q_INVOKABLE static QString profileNameError(const QString &text);
    Q_INVOKABLE static QString profilePasswordError(const QString &text);
    Q_INVOKABLE void updateProfile(const QString &name, const QString &password);

Q_SIGNALS:
    // Every change of the account state, with the status before and after.
    void stateChanged(tarnvale::auth::AccountView::Status previous,
                      tarnvale::auth::AccountView::Status current);

private:
    AuthController &m_auth;
    store::SettingsStore &m_settings;
};

} // namespace tarnvale::auth
