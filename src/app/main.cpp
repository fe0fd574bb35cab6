#include "app/CommandLine.h"
#include "app/Launch.h"
#include "app/Probe.h"
#include "app/SelfTest.h"
#include "app/core/Startup.h"
#include "app/theme/Fonts.h"
#include "api/ApiClient.h"
#include "features/sales/SalesRepository.h"

#include <QApplication>
#include <QMessageBox>
#include <QScreen>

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

} // namespace

int main(int argc, char *argv[])
{
    sales::setUpAllocator();
    app::setUpSceneGraph();
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QString::fromLocal8Bit(argv[i]));
    const app::CommandLine line = app::readCommandLine(arguments);
    if (line.action == app::CommandLine::Action::Exit) {
        std::fputs(qUtf8Printable(line.message), line.exitCode == 0 ? stdout : stderr);
        return line.exitCode;
    }

    QApplication application(argc, argv);
    app::describeApplication();

    QUrl baseUrl;
    try {
        baseUrl = api::ApiClient::resolveBaseUrl(line.apiUrl);
    } catch (const std::invalid_argument &e) {
        return reportStartupFailure(QString::fromUtf8(e.what()));
    }

    if (line.action == app::CommandLine::Action::SelfTest) {
        app::loadFonts();
        return app::runSelfTest(baseUrl);
    }

    app::Running running;
    try {
        running = app::launch(QGuiApplication::primaryScreen(), baseUrl);
    } catch (const app::AlreadyRunning &already) {
        // Said on stderr only; a dialog here would just wait for a click.
        std::fprintf(stderr, "Tarnvale Owner: %s\n",
                     already.shown ? "already running; its window was brought to the front."
                                   : "already running (its window did not answer).");
        return already.shown ? 0 : 1;
    } catch (const app::LaunchError &e) {
        return reportStartupFailure(e.reason());
    }
    // Off unless the environment asks for it (the journey tests do).
    const std::unique_ptr<app::Probe> probe = app::Probe::fromEnvironment(running);

    return application.exec();
}
