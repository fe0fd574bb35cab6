// Navigation rules, without pixels.
#include "app/core/Router.h"

#include <QSignalSpy>
#include <QtTest>

using tarnvale::app::Router;

class TestRouter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startsOnTheSplashScreen()
    {
        Router router;
        QCOMPARE(router.location(), QStringLiteral("/splash"));
        QCOMPARE(router.topStack(), QStringList{"/splash"});
        for (int i = 0; i < Router::kBranchCount; ++i)
            QVERIFY(!router.visited(i));
    }

    void routeTable_data()
    {
        QTest::addColumn<QString>("location");
        QTest::addColumn<int>("branch");
        QTest::addColumn<bool>("topLevel");
        QTest::addColumn<bool>("known");
        QTest::newRow("splash") << "/splash" << -1 << true << true;
        QTest::newRow("login") << "/login" << -1 << true << true;
        QTest::newRow("signup") << "/signup" << -1 << true << true;
        QTest::newRow("company selection") << "/company-selection" << -1 << true << true;
        QTest::newRow("dashboard") << "/dashboard" << 0 << false << true;
        QTest::newRow("sales") << "/sales" << 1 << false << true;
        QTest::newRow("expenses") << "/expenses" << 2 << false << true;
        QTest::newRow("sessions") << "/sessions" << 3 << false << true;
        QTest::newRow("company") << "/company" << 4 << false << true;
        QTest::newRow("settings") << "/settings" << 5 << false << true;
        QTest::newRow("unknown") << "/reports" << -1 << false << false;
        QTest::newRow("case matters") << "/Sales" << -1 << false << false;
    }

    void routeTable()
    {
        QFETCH(QString, location);
        QFETCH(int, branch);
        QFETCH(bool, topLevel);
        QFETCH(bool, known);
        QCOMPARE(Router::branchOf(location), branch);
        QCOMPARE(Router::isTopLevel(location), topLevel);
        QCOMPARE(Router::isKnown(location), known);

        Router router;
        router.navigate(location);
        QCOMPARE(router.location(), location); // unknown ones show the error screen at their location
        QCOMPARE(router.topStack().size(), 1);
        if (branch >= 0) {
            QCOMPARE(router.topStack().first(), Router::kShell);
            QCOMPARE(router.branchIndex(), branch);
            QVERIFY(router.visited(branch));
        }
    }

    void signUpIsPushedOverSignInAndClosedAgain()
    {
        Router router;
        router.navigate(QStringLiteral("/login"));
        router.push(QStringLiteral("/signup"));
        QCOMPARE(router.topStack(), (QStringList{"/login", "/signup"}));
        QCOMPARE(router.location(), QStringLiteral("/signup"));
        router.back();
        QCOMPARE(router.topStack(), QStringList{"/login"});
        QSignalSpy changed(&router, &Router::changed);
        router.back(); // nothing below the root
        QCOMPARE(changed.count(), 0);
        QCOMPARE(router.location(), QStringLiteral("/login"));
    }

    // Each screen made gets a key of its own: after a sign-up, navigating
    // to the sign-in below it makes a fresh sign-in screen, not the old one.
    void navigatingMakesFreshScreensWhilePushAndBackKeepThem()
    {
        Router router;
        router.navigate(QStringLiteral("/login"));
        const int signIn = router.topKeys().first();
        router.push(QStringLiteral("/signup"));
        QCOMPARE(router.topKeys().size(), 2);
        QCOMPARE(router.topKeys().first(), signIn);
        QVERIFY(router.topKeys().last() != signIn);
        router.back();
        QCOMPARE(router.topKeys(), QList<int>{signIn}); // the same sign-in screen

        router.push(QStringLiteral("/signup"));
        router.navigate(QStringLiteral("/login"));
        QCOMPARE(router.topStack(), QStringList{"/login"});
        QCOMPARE(router.topKeys().size(), 1);
        QVERIFY(router.topKeys().first() != signIn); // a fresh one

        router.navigate(QStringLiteral("/dashboard"));
        const QList<int> shell = router.topKeys();
        router.navigate(QStringLiteral("/sales")); // the shell stays
        QCOMPARE(router.topKeys(), shell);
        router.push(QStringLiteral("/company-selection"));
        router.navigate(QStringLiteral("/dashboard")); // closes what lies over the shell, keeps the shell
        QCOMPARE(router.topKeys(), shell);
        QCOMPARE(router.topStack(), QStringList{Router::kShell});
        QVERIFY(router.visited(1)); // its branches as they were
    }

    void branchesKeepTheirHistoryAndReselectingReturnsToRoot()
    {
        Router router;
        router.navigate(QStringLiteral("/dashboard"));
        router.switchBranch(1);
        router.push(QStringLiteral("/sales")); // a page on top of the sales root
        QCOMPARE(router.branchStack(1).size(), 2);

        router.switchBranch(0);
        QCOMPARE(router.location(), QStringLiteral("/dashboard"));
        router.switchBranch(1);
        QCOMPARE(router.branchStack(1).size(), 2); // as it was left

        router.switchBranch(1); // the current one again: back to its root
        QCOMPARE(router.branchStack(1), QStringList{"/sales"});
        QVERIFY(router.visited(0) && router.visited(1) && !router.visited(2));

        // Inside the shell, back closes the branch's page first.
        router.push(QStringLiteral("/sales"));
        router.back();
        QCOMPARE(router.branchStack(1), QStringList{"/sales"});
        QCOMPARE(router.topStack(), QStringList{Router::kShell});
    }

    // A sign-out leaves the shell; the next sign-in gets a new one whose
    // branches start at their roots, unvisited, so no screen of the earlier
    // session is made before it is opened.
    void aNewShellStartsWithNoBranchVisited()
    {
        Router router;
        router.navigate(QStringLiteral("/settings"));
        router.switchBranch(4);
        router.push(QStringLiteral("/company"));
        router.navigate(QStringLiteral("/login")); // signed out
        QCOMPARE(router.topStack(), QStringList{"/login"});
        router.navigate(QStringLiteral("/dashboard"));
        QCOMPARE(router.branchIndex(), 0);
        QCOMPARE(router.location(), QStringLiteral("/dashboard"));
        QVERIFY(router.visited(0));
        QVERIFY(!router.visited(4) && !router.visited(5));
        QCOMPARE(router.branchStack(4), QStringList{"/company"});
    }

    void outOfRangeBranchIsIgnored()
    {
        Router router;
        router.navigate(QStringLiteral("/dashboard"));
        QSignalSpy changed(&router, &Router::changed);
        router.switchBranch(6);
        router.switchBranch(-1);
        QCOMPARE(changed.count(), 0);
    }

    void destinations()
    {
        const auto &d = Router::destinations();
        QCOMPARE(d[0].label, QStringLiteral("Home"));
        QCOMPARE(d[0].idleIcon, QStringLiteral("dashboard_customize_outlined"));
        QCOMPARE(d[0].selectedIcon, QStringLiteral("dashboard_customize_rounded"));
        QCOMPARE(d[5].label, QStringLiteral("Settings"));
        QCOMPARE(d[5].route, QStringLiteral("/settings"));
        QCOMPARE(d[5].selectedIcon, QStringLiteral("settings_rounded"));
    }
};

QTEST_GUILESS_MAIN(TestRouter)
#include "tst_router.moc"
