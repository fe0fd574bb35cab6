#include "app/Launch.h"

#include "app/QmlModules.h"
#include "app/core/AppContext.h"
#include "app/core/SingleInstance.h"
#include "app/core/Startup.h"
#include "app/theme/Fonts.h"
#include "store/Await.h"
#include "store/KeychainCredentialStore.h"

#include <QApplication>
#include <QIcon>
#include <QLocale>
#include <QQmlApplicationEngine>
#include <QQuickStyle>
#include <QScreen>
#include <QTimer>

#include <cstdio>

namespace tarnvale::app {

Running::Running() = default;
Running::~Running() = default;
Running::Running(Running &&) noexcept = default;
Running &Running::operator=(Running &&) noexcept = default;

void setUpSceneGraph()
{
    // The scene graph packs small images into one texture whose size
    // follows the screen's (2048 x 1024 at 1440 pixels wide, 8 MB; four
    // times that on a 4K screen). The only small images here are the icons,
    // which a texture of 512 x 512 holds with room to spare; whatever does
    // not fit gets a texture of its own. A size set from outside stands.
    for (const char *side : {"QSG_ATLAS_WIDTH", "QSG_ATLAS_HEIGHT"})
        if (!qEnvironmentVariableIsSet(side))
            qputenv(side, "512");
}

void describeApplication()
{
    QCoreApplication::setOrganizationName(QStringLiteral("Tarnvale"));
    QCoreApplication::setApplicationName(QStringLiteral("tarnvale-owner"));
    QGuiApplication::setApplicationDisplayName(kAppTitle);
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNVALE_VERSION));
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    QQuickStyle::setStyle(QStringLiteral("Material"));
    // Ties the window to its desktop entry and icon (the task bar, Wayland).
    QGuiApplication::setDesktopFileName(QStringLiteral("org.tarnvale.Owner"));
    if (qGuiApp)
        QGuiApplication::setWindowIcon(QIcon(QStringLiteral(":/logo.png")));
}

namespace {

// Size, centring, minimum size and title; then show, focus and maximise,
// each after the one before, once the event loop runs.
void prepareWindow(QQuickWindow *window, QScreen *screen)
{
    const QRect display = screen->geometry();
    window->setTitle(kAppTitle);
    window->setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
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

Running launch(QScreen *screen, const QUrl &baseUrl)
{
    if (!screen)
        throw LaunchError(QStringLiteral("No display was found."));
    if (!loadFonts())
        throw LaunchError(QStringLiteral("The Inter font could not be loaded."));

    Running running;
    try {
        const QString folder = prepareSettingsFolder();
        running.instance = std::make_unique<SingleInstance>(folder);
        running.context = std::make_unique<AppContext>(
            folder, std::make_unique<store::KeychainCredentialStore>(kAppTitle), baseUrl);
        // The settings are ours now: a second start finds this one from here
        // on (its request waits until the window is up).
        if (!running.instance->listen())
            std::fprintf(stderr, "Tarnvale Owner: a second start will not find this window.\n");
        // The session lives in the credential storage: without one the
        // application cannot keep anyone signed in.
        tarnvale::awaitBlocking(running.context->credentials().read(store::SettingsStore::Keys::token));
    } catch (const store::BoxLockedError &) {
        // Another start of ours holds the settings: show its window instead.
        throw AlreadyRunning{running.instance && running.instance->activateRunning()};
    } catch (const store::BoxError &e) {
        throw LaunchError(QStringLiteral("The settings could not be opened: %1").arg(e.message()));
    } catch (const store::CredentialError &e) {
        throw LaunchError(
            QStringLiteral("No credential storage is available. Tarnvale Owner keeps your sign-in in the "
                           "desktop's keyring; start or unlock it and try again.\n\n%1")
                .arg(e.message()));
    } catch (const StartupError &e) {
        throw LaunchError(e.message());
    }

    running.engine = std::make_unique<QQmlApplicationEngine>();
    prepareEngine(*running.engine, *running.context);
    running.engine->load(QUrl(QStringLiteral("qrc:/qt/qml/Tarnvale/App/Main.qml")));
    running.window = running.engine->rootObjects().isEmpty()
        ? nullptr
        : qobject_cast<QQuickWindow *>(running.engine->rootObjects().first());
    if (!running.window)
        throw LaunchError(QStringLiteral("The user interface could not be loaded."));
    prepareWindow(running.window, screen);
    const auto bringForward = [window = running.window] {
        if (!window)
            return false;
        window->show();
        if (window->windowStates() & Qt::WindowMinimized)
            window->setWindowStates(window->windowStates() & ~Qt::WindowMinimized);
        window->raise();
        window->requestActivate();
        return window->isVisible();
    };
    running.instance->setActivation(bringForward);
    // A click on a desktop notification, too.
    QObject::connect(running.context.get(), &AppContext::windowWanted, running.window, bringForward);
    return running;
}

} // namespace tarnvale::app
