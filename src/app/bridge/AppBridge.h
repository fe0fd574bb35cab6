#pragma once

#include "app/bridge/AccountView.h"
#include "app/bridge/ScopeView.h"
#include "app/bridge/SettingsView.h"
#include "app/core/AppContext.h"
#include "app/core/Router.h"

#include <QObject>
#include <QQmlEngine>

namespace tarnvale::app {

// What QML sees of the application's container: `App.router`,
// `App.account`. Each engine gets the container that prepareEngine gave it.
class AppBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(tarnvale::app::Router *router READ router CONSTANT)
    Q_PROPERTY(tarnvale::app::AccountView *account READ account CONSTANT)
    Q_PROPERTY(tarnvale::app::ScopeView *scope READ scope CONSTANT)
    Q_PROPERTY(tarnvale::app::SettingsView *settings READ settings CONSTANT)
    Q_PROPERTY(int splashDelayMs READ splashDelayMs CONSTANT)
public:
    explicit AppBridge(AppContext &context, QObject *parent = nullptr);
    static AppBridge *create(QQmlEngine *engine, QJSEngine *);

    // The engine property through which create() finds the container.
    static constexpr const char *kContextProperty = "tarnvaleContext";

    Router *router() { return &m_context.router(); }
    AccountView *account() { return &m_account; }
    ScopeView *scope() { return &m_scope; }
    SettingsView *settings() { return &m_settings; }
    // 2 s; tests shorten it with TARNVALE_SPLASH_MS.
    int splashDelayMs() const;

    // The rail header: the company's name, else "Tarnvale".
    Q_INVOKABLE static QString railTitle(const QString &companyName);
    // The branch's name; without one "All branches" when a branch
    // identifier is set (the all-branches choice), else "No branch selected".
    Q_INVOKABLE static QString railSubtitle(const QString &branchName, const QString &branchId);

private:
    AppContext &m_context;
    AccountView m_account;
    ScopeView m_scope;
    SettingsView m_settings;
};

} // namespace tarnvale::app
