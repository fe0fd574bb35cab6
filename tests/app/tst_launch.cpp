// The start as main() makes it, in this process: the same launch function,
// a fresh settings folder, the real keyring of a private session, the real
// splash delay; then sign-in through the sign-in screen's own controls. It
// catches a broken start in seconds; tst_journey goes the whole way with
// the real executable.
#include "ScriptedServer.h"
#include "TempFolder.h"
#include "app/Launch.h"
#include "app/WindowDriver.h"
#include "app/core/AppContext.h"
#include "store/Await.h"

#include <QElapsedTimer>
#include <QQuickItem>
#include <QtTest>

using namespace tarnvale;
using test::ScriptedReply;
using test::ScriptedServer;
using test::TempFolder;

namespace {

const QByteArray kLoginOk = "{\"token\":\"tok-launch\",\"user\":{\"id\":\"u1\",\"email\":\"owner@example.com\","
                            "\"name\":\"Ada\",\"role\":\"owner\"}}";

} // namespace

class TestLaunch : public QObject {
    Q_OBJECT
    TempFolder m_home;

    // The locations the router shows, in order, from now on.
    static QStringList *track(app::Router &router)
    {
        auto *seen = new QStringList{router.location()};
        QObject::connect(&router, &app::Router::changed, &router, [seen, &router] {
            if (seen->constLast() != router.location())
                seen->append(router.location());
        });
        return seen;
    }

private Q_SLOTS:
    void initTestCase()
    {
        qputenv("XDG_DATA_HOME", m_home.file(QStringLiteral("data")).toUtf8());
        qunsetenv("TARNVALE_SPLASH_MS");
        app::describeApplication();
    }

    void firstStartLeadsThroughSignInToHome()
    {
        ScriptedServer server;
        server.on("POST", QStringLiteral("/auth/login"), ScriptedReply::json(200, kLoginOk));
        server.on("GET", QStringLiteral("/mobile/companies"), ScriptedReply::json(200, "[]"));

        QElapsedTimer sinceStart;
        sinceStart.start();
        std::optional<app::Running> running;
        try {
            running.emplace(app::launch(QGuiApplication::primaryScreen(), server.baseUrl()));
        } catch (const app::LaunchError &e) {
            QFAIL(qPrintable(e.reason()));
        }
        std::unique_ptr<QStringList> seen(track(running->context->router()));
        QVERIFY(running->window);
        // The window is shown once the event loop runs, as main() leaves it.
        QTRY_VERIFY(running->window->isVisible());
        running->window->resize(1440, 900);
        app::WindowDriver window(running->window);

        QVERIFY(window.find(QStringLiteral("splashScreen")));
        QTRY_VERIFY_WITH_TIMEOUT(window.find(QStringLiteral("signInScreen")), 15000);
        QCOMPARE(*seen, QStringList({QStringLiteral("/splash"), QStringLiteral("/login")}));
        // The splash stays its two seconds.
        QVERIFY2(sinceStart.elapsed() >= 1900, qPrintable(QString::number(sinceStart.elapsed())));
        QCOMPARE(running->window->title(), QStringLiteral("Tarnvale Owner"));
        QCOMPARE(running->window->minimumSize(), QSize(390, 700));

        QVERIFY(window.click(window.find(QStringLiteral("emailField"))));
        window.type(QStringLiteral("owner@example.com"));
        QVERIFY(window.click(window.find(QStringLiteral("passwordField"))));
        window.type(QStringLiteral("secret-1"));
        QVERIFY(window.key(QStringLiteral("Return")));
        QTRY_VERIFY_WITH_TIMEOUT(window.find(QStringLiteral("dashboardScreen")), 15000);
        QCOMPARE(*seen, QStringList({QStringLiteral("/splash"), QStringLiteral("/login"), QStringLiteral("/dashboard")}));

        // What was typed is what was sent.
        const auto login = std::find_if(server.requests().begin(), server.requests().end(),
                                        [](const test::RecordedRequest &r) { return r.path.endsWith("/auth/login"); });
        QVERIFY(login != server.requests().end());
        QVERIFY2(login->body.contains("\"owner@example.com\"") && login->body.contains("\"secret-1\""),
                 login->body.constData());
        // The session went to the keyring, not to the settings folder.
        QVERIFY(!running->context->box().contains(QStringLiteral("jwt_token")));
        QCOMPARE(awaitBlocking(running->context->credentials().read(store::SettingsStore::Keys::token)),
                 std::optional<QString>(QStringLiteral("tok-launch")));
    }
};

QTEST_MAIN(TestLaunch)
#include "tst_launch.moc"
