#pragma once

#include "AppFixture.h"
#include "ServiceProcess.h"
#include "app/QmlModules.h"
#include "features/data/LoadState.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <memory>

namespace tarnvale::test {

// The reference service with its demo data, and the application's objects
// over it signed in as the demo owner: where a test of the demo data starts.
// Make it in initTestCase and check ok() there.
struct DemoSession {
    static constexpr const char *kOwner = "demo@tarnvale.example";
    static constexpr const char *kPassword = "tarnvale-demo";

    ServiceProcess service;
    std::unique_ptr<AppFixture> app;

    // The demo data reaches `historyDays` days back.
    explicit DemoSession(int historyDays = 45)
        : service({QStringLiteral("--demo"), QStringLiteral("--history-days"), QString::number(historyDays)})
    {
        if (!service.ok())
            return;
        app = std::make_unique<AppFixture>(service.baseUrl());
        awaitBlocking(
            app->context->auth().signIn(QString::fromLatin1(kOwner), QString::fromLatin1(kPassword), false));
    }

    // The service answered and the owner is signed in.
    bool ok() const { return app && app->context->auth().state().status == auth::AuthStatus::authenticated; }
    app::AppContext &context() { return *app->context; }
    api::ApiClient &client() { return app->client(); }

    // The demo company with `branch` chosen (or all its branches), over
    // `period` and without the refresh tick, as a screen opened now finds it.
    void chooseScope(const QString &branch, settings::BusinessDayPeriod period)
    {
        app::AppContext &c = context();
        awaitBlocking(c.preferences().setAutoRefresh(false));
        awaitBlocking(c.preferences().setBusinessDayPeriod(period));
        awaitBlocking(c.settings().saveCompanyId(QStringLiteral("cmp_harbour")));
        awaitBlocking(c.settings().saveBranchId(branch));
        awaitBlocking(c.scope().loadCompanies()); // the branch names, as at start-up
    }
};

// One of the application's screens, alone in a window of its own, over the
// application's objects (a test's executable must link the screens).
class ScreenWindow {
public:
    ScreenWindow(app::AppContext &context, const QByteArray &module, const QByteArray &type, QSize size)
    {
        app::prepareEngine(m_engine, context);
        QQmlComponent component(&m_engine);
        component.setData("import " + module + "\n" + type + " {}\n", QUrl());
        m_screen.reset(qobject_cast<QQuickItem *>(component.create()));
        if (!m_screen) {
            qWarning() << component.errors();
            return;
        }
        m_screen->setParentItem(m_window.contentItem());
        m_screen->setSize(size);
        m_window.resize(size);
        m_window.show();
    }

    QQuickItem *screen() const { return m_screen.get(); }
    // The screen's view once its load state has reloaded (its holder may hold an
    // earlier scope's list) and it shows a loaded list; null when it does not.
    QObject *reloadedView() const
    {
        QObject *view = m_screen ? m_screen->property("view").value<QObject *>() : nullptr;
        QObject *load = view ? view->property("load").value<QObject *>() : nullptr;
        if (!load)
            return nullptr;
        QMetaObject::invokeMethod(load, "reload");
        const bool loaded = QTest::qWaitFor(
            [&] {
                return load->property("status").value<data::LoadState::Status>() == data::LoadState::Status::Ready
                    && !load->property("busy").toBool();
            },
            30000);
        return loaded ? view : nullptr;
    }
    // The first item under `root` (the screen when none) with that object name.
    QQuickItem *item(const QString &name, QQuickItem *root = nullptr) const
    {
        if (!root)
            root = m_screen.get();
        if (!root || root->objectName() == name)
            return root;
        for (QQuickItem *child : root->childItems()) {
            if (QQuickItem *found = item(name, child))
                return found;
        }
        return nullptr;
    }
    QString text(const QString &name, QQuickItem *root = nullptr) const
    {
        const QQuickItem *found = item(name, root);
        return found ? found->property("text").toString() : QStringLiteral("<no %1>").arg(name);
    }
    // The delegate of a list view's row, scrolled into view.
    QQuickItem *row(QQuickItem *view, int index) const
    {
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index),
                                  Q_ARG(int, 1 /* Contain */));
        QQuickItem *found = nullptr;
        QMetaObject::invokeMethod(view, "itemAtIndex", Q_RETURN_ARG(QQuickItem *, found), Q_ARG(int, index));
        return found;
    }

private:
    QQmlEngine m_engine;
    QQuickWindow m_window;
    std::unique_ptr<QQuickItem> m_screen;
};

} // namespace tarnvale::test
