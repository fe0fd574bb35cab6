#pragma once

#include "app/core/Router.h"
#include "features/data/LoadState.h"

#include <QObject>
#include <QQmlEngine>

namespace tarnvale::app {

// What every screen sees of the application: `App.router`, the splash
// screen's delay, and the scope chip that the shell hands the screens' top
// bars in its compact layout (`scopeText`, empty when none is shown; a
// click asks the shell for the scope panel through scopeAsked()). Each
// engine's singleton serves the container that prepareEngine gave it.
class AppBridge : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(App)
    QML_SINGLETON
    Q_PROPERTY(tarnvale::app::Router *router READ router CONSTANT)
    Q_PROPERTY(int splashDelayMs READ splashDelayMs CONSTANT)
    Q_PROPERTY(QString scopeText READ scopeText WRITE setScopeText NOTIFY scopeTextChanged)
public:
    explicit AppBridge(Router &router, QObject *parent = nullptr) : QObject(parent), m_router(router) { }
    static AppBridge *create(QQmlEngine *engine, QJSEngine *);

    Router *router() { return &m_router; }
    // 2 s; tests shorten it with TARNVALE_SPLASH_MS.
    int splashDelayMs() const;
    QString scopeText() const { return m_scopeText; }
    void setScopeText(const QString &text)
    {
        if (text == m_scopeText)
            return;
        m_scopeText = text;
        Q_EMIT scopeTextChanged();
    }

Q_SIGNALS:
    void scopeTextChanged();
    void scopeAsked();

private:
    Router &m_router;
    QString m_scopeText;
};

// The router's type as QML tooling sees it; screens reach the router itself
// as App.router.
struct RouterForeign {
    Q_GADGET
    QML_FOREIGN(tarnvale::app::Router)
    QML_NAMED_ELEMENT(Router)
    QML_UNCREATABLE("The router belongs to the application.")
};

// The load state every data screen's view gives as its `load`, as QML
// tooling sees it; screens read its Status keys as LoadState.Loading, …
struct LoadStateForeign {
    Q_GADGET
    QML_FOREIGN(tarnvale::data::LoadState)
    QML_NAMED_ELEMENT(LoadState)
    QML_UNCREATABLE("Each data screen's view gives its load state.")
};

} // namespace tarnvale::app
