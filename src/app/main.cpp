#include "app/QmlModules.h"
#include "app/SelfTest.h"
#include "app/core/AppContext.h"
#include "app/core/SingleInstance.h"
#include "app/core/Startup.h"
#include "app/theme/Fonts.h"
#include "store/Await.h"
#include "store/KeychainCredentialStore.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QLocale>
#include <QMessageBox>
#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <cstdio>

using namespace tarnvale;

namespace {

// Tells the user why the application cannot start: on stderr, and in a
// message box when there is a display to show it on.
int reportStartupFailure(const QString &reason)
{
    std::fprintf(stderr, "Tarnvale Owner: %s\n", qUtf8Printable(reason));
    const QString platform = QGuiApplication::platformName();
    if (QGuiApplication::primaryScreen() && platform != QLatin1String("offscreen")
        && platform != QLatin1String("minimal"))
        QMessageBox::critical(nullptr, app::kAppTitle, reason);
    return 1;
}

// Size, centring, minimum size and title; then show, focus and maximise,
// each after the one before, once the event loop runs.
void prepareWindow(QQuickWindow *window, QScreen *screen)
{
    const QRect display = screen->geometry();
    window->setTitle(app::kAppTitle);
    window->setMinimumSize(QSize(app::kMinimumWidth, app::kMinimumHeight));
    window->resize(display.size());
    window->setPosition(display.center() - QPoint(window->width() / 2, window->height() / 2));
    QTimer::singleShot(0, window, [window] {
        window->show();
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->requestActivate();
        window->showMaximized();
    });
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Tarnvale"));
    QApplication::setApplicationName(QStringLiteral("tarnvale-owner"));
    QApplication::setApplicationDisplayName(app::kAppTitle);
    QApplication::setApplicationVersion(QStringLiteral(TARNVALE_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Tarnvale Owner: your branches' sales, shifts and expenses."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption apiUrlOption(
        QStringLiteral("api-url"),
        QStringLiteral("The service's base URL (else TARNVALE_API_URL, else %1).")
            .arg(QStringLiteral(TARNVALE_DEFAULT_API_URL)),
        QStringLiteral("url"));
    parser.addOption(apiUrlOption);
    const QCommandLineOption selfTestOption(
        QStringLiteral("self-test"),
        QStringLiteral("Show every screen once with throw-away settings and exit."));
    parser.addOption(selfTestOption);
    parser.process(application);

    QUrl baseUrl;
    try {
        baseUrl = api::ApiClient::resolveBaseUrl(
            parser.isSet(apiUrlOption) ? std::optional(parser.value(apiUrlOption)) : std::nullopt);
    } catch (const std::invalid_argument &e) {
        return reportStartupFailure(QString::fromUtf8(e.what()));
    }

    if (parser.isSet(selfTestOption)) {
        app::loadFonts();
        return app::runSelfTest(baseUrl);
    }

    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        return reportStartupFailure(QStringLiteral("No display was found."));
    if (!app::loadFonts())
        return reportStartupFailure(QStringLiteral("The Inter font could not be loaded."));

    std::unique_ptr<app::AppContext> context;
    std::unique_ptr<app::SingleInstance> instance;
    try {
        const QString folder = app::prepareSettingsFolder();
        instance = std::make_unique<app::SingleInstance>(folder);
        context = std::make_unique<app::AppContext>(
            folder, std::make_unique<store::KeychainCredentialStore>(app::kAppTitle), baseUrl);
        // The settings are ours now: a second start finds this one from here
        // on (its request waits until the window is up).
        if (!instance->listen())
            std::fprintf(stderr, "Tarnvale Owner: a second start will not find this window.\n");
        // The session lives in the credential storage: without one the
        // application cannot keep anyone signed in.
        tarnvale::awaitBlocking(context->credentials().read(store::SettingsStore::Keys::token));
    } catch (const store::BoxLockedError &) {
        // Another start of ours holds the settings: show its window instead.
        // Said on stderr only; a dialog here would just wait for a click.
        const bool shown = instance && instance->activateRunning();
        std::fprintf(stderr, "Tarnvale Owner: %s\n",
                     shown ? "already running; its window was brought to the front."
                           : "already running (its window did not answer).");
        return shown ? 0 : 1;
    } catch (const store::BoxError &e) {
        return reportStartupFailure(QStringLiteral("The settings could not be opened: %1").arg(e.message()));
    } catch (const store::CredentialError &e) {
        return reportStartupFailure(
            QStringLiteral("No credential storage is available. Tarnvale Owner keeps your sign-in in the "
                           "desktop's keyring; start or unlock it and try again.\n\n%1")
                .arg(e.message()));
    } catch (const app::StartupError &e) {
        return reportStartupFailure(e.message());
    }

    QQmlApplicationEngine engine;
    app::prepareEngine(engine, *context);
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tarnvale/App/Main.qml")));
    auto *window = engine.rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(engine.rootObjects().first());
    if (!window)
        return reportStartupFailure(QStringLiteral("The user interface could not be loaded."));
    prepareWindow(window, screen);
    instance->setActivation([window = QPointer<QQuickWindow>(window)] {
        if (!window)
            return false;
        window->show();
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
        return window->isVisible();
    });

    return application.exec();
}
