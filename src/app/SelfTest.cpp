/*
 * Runs the real window through its routes without a user and turns what goes wrong into an exit
 * code. A message handler gathers warnings in g_problems while runSelfTest() visits each location
 * at two widths, and wrong use of the error screen is added to the same list. Nothing waits on a
 * signal: settle() runs the event loop for a fixed time after each step.
 */
#include "app/SelfTest.h"

#include "app/QmlModules.h"
#include "app/core/AppContext.h"
#include "app/core/Router.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <algorithm>

#include <cstdio>

namespace tarnvale::app {

namespace {

QStringList g_problems;
QtMessageHandler g_previous = nullptr;

// Keeps warnings and anything graver as problems, and passes every message on to the handler that
// was there before, so the usual log output stays.
void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type != QtDebugMsg && type != QtInfoMsg)
        g_problems << message;
    if (g_previous)
        g_previous(type, context, message);
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// Whether a visible item named "errorScreen" is among the visual items.
bool showsErrorScreen(QQuickItem *item)
{
    // A hidden item hides its children too, so the whole branch is skipped.
    if (!item->isVisible())
        return false;
    if (item->objectName() == QLatin1String("errorScreen"))
        return true;
    const auto children = item->childItems();
    return std::any_of(children.begin(), children.end(), [](QQuickItem *c) { return showsErrorScreen(c); });
}

} // namespace

int runSelfTest(const QUrl &baseUrl)
{
    g_previous = qInstallMessageHandler(collect);
    // The folder, the container and the engine are made in this order so that they are destroyed
    // in reverse: the QML goes before the container it uses, and the container before its folder.
    QTemporaryDir folder;
    AppContext context(folder.path(), std::make_unique<store::InMemoryCredentialStore>(), baseUrl);
    QQmlApplicationEngine engine;
    prepareEngine(engine, context);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tarnvale/App/Main.qml")));
    // A QML file that fails to load leaves no root objects; a root that is not a window also gives
    // null.
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window) {
        std::fprintf(stderr, "self-test: the window did not load\n");
        return 1;
    }
    window->resize(1280, 800);
    window->show();
    settle(300);

    QStringList locations{QStringLiteral("/login"), QStringLiteral("/signup"),
                          QStringLiteral("/company-selection")};
    // Routes come from the router's own list, so a destination added there is visited here as
    // well.
    for (const NavDestination &d : Router::destinations())
        locations << d.route;
    locations << QStringLiteral("/no-such-page");
    const QString unknown = locations.last();
    for (const QString &location : locations) {
        context.router().navigate(location);
        settle(150);
        // Every real route shows its screen; only the unknown one the error screen.
        if (showsErrorScreen(window->contentItem()) != (location == unknown))
            g_problems << QStringLiteral("%1 %2 the error screen")
                              .arg(location,
                                   location == unknown ? QStringLiteral("did not show")
                                                       : QStringLiteral("showed"));
        // Warnings raised by the new layout reach collect(). The window is left 600 wide, so the
        // next location opens narrow before it is widened.
        for (int width : {1280, 600}) {
            window->resize(width, 800);
            settle(100);
        }
        std::printf("self-test: %s\n", qUtf8Printable(location));
    }
    // From here on, messages are no longer collected, including those made while the engine and
    // container are torn down.
    qInstallMessageHandler(g_previous);

    if (!g_problems.isEmpty()) {
        for (const QString &p : g_problems)
            std::fprintf(stderr, "self-test problem: %s\n", qUtf8Printable(p));
        return 1;
    }
    std::printf("self-test: every screen loaded\n");
    return 0;
}

} // namespace tarnvale::app
