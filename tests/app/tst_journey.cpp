// An owner's first day, as they live it: the real executable started the
// way the demo starts it, against the reference service with its demo data,
// with a fresh settings folder and the real keyring of a private session.
// Everything is read off the window and done through its own controls
// (through the probe the application opens when TARNVALE_PROBE asks), and
// each figure is checked against the service's own answer for the window.
#include "DemoSession.h"
#include "ProbeClient.h"
#include "TempFolder.h"
#include "features/dashboard/Records.h"
#include "features/expenses/Records.h"
#include "features/data/Formats.h"

#include <QProcess>
#include <QtTest>

using namespace tarnvale;
using test::DemoSession;
using test::ProbeClient;
using test::TempFolder;

namespace {

// Upper bound for a wait, not a pause: await returns as soon as its condition holds, so a passing
// run does not pay for the large value.
constexpr int kGenerous = 60000; // ms: a loaded CI machine, a debug or sanitizer build

} // namespace

// Two observers of one service are compared here: m_probe reads and drives the window of the
// process in m_app, while m_demo asks the service directly. m_step is the label that failure
// messages carry.
class TestJourney : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    TempFolder m_home; // the owner's home: settings folder and the probe's socket
    // Declared after m_demo and m_home, so it is destroyed before them: a process still running is
    // ended by QProcess's destructor while its service and its folder still exist.
    QProcess m_app;
    ProbeClient m_probe;
    QString m_step;

    // Names the step the following checks belong to.
    void step(const QString &what) { m_step = what; }

    // Waits until `done` holds; on time-out fails naming the step, what was
    // awaited and what the window showed.
    bool await(const std::function<bool()> &done, const QString &what, int timeoutMs = kGenerous)
    {
        // Polls `done` with the event loop running in between, so `done` may be called many times
        // and has to tolerate that. A condition that already holds returns at once.
        if (QTest::qWaitFor(done, timeoutMs))
            return true;
        // Reading drains the buffer, so a message holds what was written since the previous read;
        // the last 2000 characters are the ones nearest the failure.
        const QString said = QString::fromUtf8(m_app.readAllStandardError()).right(2000);
        // qFail records the failure but does not leave the function, hence the `false` below,
        // which the caller's QVERIFY turns into the end of the test. The file and line are those
        // of this helper, so the step name is what locates the failure. The last four texts go
        // into one arg call, so a "%5" on screen is not taken for a place marker.
        QTest::qFail(qPrintable(QStringLiteral("step \"%1\": %2 did not happen within %3 s.\n  location: %4 "
                                               "(seen %5)\n  on screen: %6\n  the application said: %7")
                                    .arg(m_step, what)
                                    .arg(timeoutMs / 1000)
                                    .arg(m_probe.location(), m_probe.seen().join(QStringLiteral(" → ")),
                                         m_probe.texts().join(QStringLiteral(" | ")).left(3000), said)),
                     __FILE__, __LINE__);
        return false;
    }
    bool awaitShown(const QString &name, const QString &within = {})
    {
        return await([&] { return m_probe.shown(name, within); }, QStringLiteral("\"%1\" shown").arg(name));
    }
    // Compares the whole text for equality while polling, so a placeholder or an older figure
    // shown during loading is waited out rather than failed.
    bool awaitText(const QString &name, const QString &expected, const QString &within = {})
    {
        return await([&] { return m_probe.text(name, within) == expected; },
                     QStringLiteral("\"%1\" reading \"%2\" (it read \"%3\")")
                         .arg(name, expected, m_probe.text(name, within)));
    }
    // The click itself is the awaited condition: it is tried again until the probe reports
    // success, then not repeated. A control that appears late therefore needs no separate wait
    // before it.
    bool clickOn(const QString &name, const QString &within = {})
    {
        return await([&] { return m_probe.click(name, within); }, QStringLiteral("a click on \"%1\"").arg(name));
    }
    // For rows picked by what they say, such as a company or a data range, instead of by an item
    // name.
    bool clickOnText(const QString &text, const QString &within = {})
    {
        return await([&] { return m_probe.clickText(text, within); },
                     QStringLiteral("a click on the text \"%1\"").arg(text));
    }

    // Starts the application as the demo does: the service's address, the
    // owner's settings folder, the keyring of this test's session.
    bool startApplication()
    {
        const QString socket = m_home.file(QStringLiteral("probe"));
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.file(QStringLiteral("data")));
        env.insert(QStringLiteral("TARNVALE_PROBE"), socket);
        // A value set in the environment of the test run would otherwise be inherited, since env
        // starts as a copy of it.
        env.remove(QStringLiteral("TARNVALE_SPLASH_MS"));
        m_app.setProcessEnvironment(env);
        // Keeps standard output out of the standard error text that the failure messages quote.
        m_app.setProcessChannelMode(QProcess::SeparateChannels);
        // The address is that of the service m_demo talks to; without this shared service the
        // figures of the window and of the second client could not be compared.
        m_app.start(qEnvironmentVariable("TARNVALE_OWNER_BIN"),
                    {QStringLiteral("--api-url"), m_demo->service.baseUrl().toString()});
        // waitForStarted says no more than that the process exists; connecting to the probe shows
        // that the application has got far enough to be driven. If the process does not start, no
        // connection is tried.
        if (!m_app.waitForStarted(20000) || !m_probe.connectTo(socket, kGenerous)) {
            QTest::qFail(qPrintable(QStringLiteral("step \"%1\": the application did not start: %2")
                                        .arg(m_step, QString::fromUtf8(m_app.readAllStandardError()))),
                         __FILE__, __LINE__);
            return false;
        }
        // Wide, as on a desktop; the offscreen display is smaller than one.
        return m_probe.resize(1440, 900);
    }

    bool closeApplication()
    {
        // Has to come before the wait, which otherwise runs its 30 s against an application nobody
        // asked to end.
        m_probe.close();
        // The exit status is checked before the code because the code means nothing after a crash.
        // Ending in time, without a crash and with code 0 are all required.
        if (m_app.waitForFinished(30000) && m_app.exitStatus() == QProcess::NormalExit && m_app.exitCode() == 0)
            return true;
        QTest::qFail(qPrintable(QStringLiteral("step \"%1\": closing the window did not end the application "
                                               "cleanly: %2")
                                    .arg(m_step, QString::fromUtf8(m_app.readAllStandardError()))),
                     __FILE__, __LINE__);
        return false;
    }

    // What the service answers for the owner's scope and window, read by a
    // second client signed in on its own.
    void expectScope(settings::BusinessDayPeriod period)
    {
        // The branch scope is fixed to match the choice made in the window in step 3; the period
        // alone varies.
        m_demo->chooseScope(store::SettingsStore::kAllBranches, period);
    }
    // Refreshes first, so the answer belongs to the scope set last and not to an earlier one. The
    // reference points into the holder's value, so it should not be kept across another refresh of
    // the same holder.
    template <typename T> const T &serviceAnswer(data::ScopedData<T> &holder)
    {
        awaitBlocking(holder.refreshAndWait());
        if (!holder.value())
            QTest::qFail(qPrintable(QStringLiteral("step \"%1\": the service did not answer: %2")
                                        .arg(m_step, holder.failure() ? holder.failure()->text : QString())),
                         __FILE__, __LINE__);
        // Gives the reference something lasting to point at when there is no value. The failure is
        // already recorded by then, and the caller carries on with an empty answer.
        static const T none{};
        return holder.value() ? *holder.value() : none;
    }
    QString expectedNetSales()
    {
        return data::moneyText(dashboard::netTotal(serviceAnswer(m_demo->context().summary()).total));
    }

    // Home's net sales, Sales' count, Expenses' total and Sessions' count,
    // each as the service answers them for all branches of Harbour Foods over
    // `period`; with `trading`, none of them may be empty.
    bool everyScreenShowsTheServicesFigures(settings::BusinessDayPeriod period, bool trading = false)
    {
        // Must precede the serviceAnswer calls below, which load for whatever scope is set at that
        // moment.
        expectScope(period);
        app::AppContext &service = m_demo->context();
        const QString netSales = expectedNetSales();
        const auto &salesAnswer = serviceAnswer(service.salesList());
        // A null answer counts as no sales, which leads to the check for the empty state further
        // down.
        const qsizetype saleCount = salesAnswer ? qsizetype(salesAnswer->size()) : 0;
        const std::vector<expenses::Expense> expenses = serviceAnswer(service.expenses());
        const qsizetype sessionCount = qsizetype(serviceAnswer(service.sessions()).shifts.size());
        // Without this check a month lacking data would pass by matching empty screens, and no
        // figure would have been compared.
        if (trading && (saleCount == 0 || expenses.empty() || sessionCount == 0)) {
            QTest::qFail(qPrintable(QStringLiteral("step \"%1\": the demo has no trading to compare (%2 sales, "
                                                   "%3 expenses, %4 sessions)")
                                        .arg(m_step)
                                        .arg(saleCount)
                                        .arg(expenses.size())
                                        .arg(sessionCount)),
                         __FILE__, __LINE__);
            return false;
        }

        if (!clickOn(QStringLiteral("railItem0")) || !awaitText(QStringLiteral("netSalesText"), netSales))
            return false;
        if (!clickOn(QStringLiteral("railItem1")))
            return false;
        // With 12 sales the chip must read "12 of 12 orders": one arg call fills both places. With
        // none, the screen's empty state is expected instead.
        if (saleCount > 0 ? !awaitText(QStringLiteral("ordersChip"), QStringLiteral("%1 of %1 orders").arg(saleCount))
                          : !awaitShown(QStringLiteral("salesEmpty")))
            return false;
        if (!clickOn(QStringLiteral("railItem2")))
            return false;
        if (!expenses.empty() ? !awaitText(QStringLiteral("expensesTotal"), data::moneyText(expenses::expensesTotal(expenses)))
                              : !awaitShown(QStringLiteral("expensesEmpty")))
            return false;
        if (!clickOn(QStringLiteral("railItem3")))
            return false;
        // The lookup is confined to sessionsCounter, as the item name counterValue says nothing
        // about which counter is meant.
        return sessionCount > 0 ? awaitText(QStringLiteral("counterValue"), QString::number(sessionCount),
                                            QStringLiteral("sessionsCounter"))
                                : awaitShown(QStringLiteral("sessionsEmpty"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Checked before the demo session is made, so a missing setting fails without starting
        // one. A failure in this function keeps Qt Test from running the journey.
        QVERIFY2(!qEnvironmentVariableIsEmpty("TARNVALE_OWNER_BIN"), "set TARNVALE_OWNER_BIN to the application");
        m_demo = std::make_unique<DemoSession>(30);
        QVERIFY2(m_demo->ok(), "set TARNVALE_SERVICE_BIN to the reference service");
    }

    void cleanupTestCase()
    {
        // A completed journey has already closed the application; this is for one that broke off
        // midway. It gets 10 s to end by itself before it is killed.
        if (m_app.state() != QProcess::NotRunning) {
            m_app.terminate();
            if (!m_app.waitForFinished(10000))
                m_app.kill();
        }
    }

    // One function and not one per step, because each step builds on the state the previous ones
    // left. A failed QVERIFY leaves it, so later steps do not run on a broken start.
    void anOwnersFirstDay()
    {
        step(QStringLiteral("1. start: the splash, then the sign-in screen"));
        QVERIFY(startApplication());
        QVERIFY(awaitShown(QStringLiteral("splashScreen")));
        QVERIFY(awaitShown(QStringLiteral("signInScreen")));
        // Compares the entire list, so a detour through another location fails even if the sign-in
        // screen is reached in the end.
        QCOMPARE(m_probe.seen(), QStringList({QStringLiteral("/splash"), QStringLiteral("/login")}));

        step(QStringLiteral("2. sign-in through the screen's fields and button"));
        // type() names no target, so the field has to be clicked first to receive the text.
        QVERIFY(clickOn(QStringLiteral("emailField")));
        QVERIFY(m_probe.type(QString::fromLatin1(DemoSession::kOwner)));
        QVERIFY(clickOn(QStringLiteral("passwordField")));
        QVERIFY(m_probe.type(QString::fromLatin1(DemoSession::kPassword)));
        // Step 6 depends on this tick: it expects the form to come back filled in.
        QVERIFY(clickOn(QStringLiteral("rememberMe")));
        QVERIFY(clickOn(QStringLiteral("loginButton")));
        QVERIFY(await([&] { return m_probe.location() == QStringLiteral("/dashboard"); }, QStringLiteral("Home")));
        QVERIFY(awaitShown(QStringLiteral("dashboardScreen")));

        step(QStringLiteral("3. first run: no company chosen; Harbour Foods, all branches chosen in the panel"));
        QVERIFY(await([&] { return m_probe.text(QStringLiteral("railSubtitle")) == QStringLiteral("No branch selected"); },
                      QStringLiteral("the rail saying no company is chosen")));
        QVERIFY(clickOn(QStringLiteral("railItem5")));
        QVERIFY(awaitShown(QStringLiteral("settingsScreen")));
        QVERIFY(clickOn(QStringLiteral("scopeRow")));
        QVERIFY(awaitShown(QStringLiteral("scopePanel")));
        QVERIFY(clickOnText(QStringLiteral("Harbour Foods"), QStringLiteral("scopePanel")));
        QVERIFY(awaitShown(QStringLiteral("allBranchesRow"), QStringLiteral("scopePanel")));
        QVERIFY(clickOn(QStringLiteral("allBranchesRow"), QStringLiteral("scopePanel")));
        // The panel must be gone before the journey goes on to the controls of the window behind
        // it.
        QVERIFY(await([&] { return !m_probe.shown(QStringLiteral("scopePanel")); }, QStringLiteral("the panel closed")));
        QVERIFY(await(
            [&] {
                // Both names are looked for in a single reading, so the row has to show them
                // together.
                const QString row = m_probe.text(QStringLiteral("scopeRow"));
                return row.contains(QStringLiteral("Harbour Foods")) && row.contains(QStringLiteral("All branches"));
            },
            QStringLiteral("the settings row naming Harbour Foods, all branches")));

        step(QStringLiteral("4. every screen shows the service's figures for one business day"));
        // No range has been chosen in the window so far, so this also checks that a fresh settings
        // folder begins with one business day.
        QVERIFY(everyScreenShowsTheServicesFigures(settings::BusinessDayPeriod::oneDay));

        awaitBlocking(m_demo->context().scope().loadCompanies());
        const qsizetype companies = qsizetype(m_demo->context().scope().state().companies.size());
        // Asks for at least two companies, so that a tile stuck at 0 or 1 cannot match by chance.
        QVERIFY(companies > 1);
        QVERIFY(clickOn(QStringLiteral("railItem4")));
        QVERIFY(awaitShown(QStringLiteral("companyScreen")));
        QVERIFY(awaitText(QStringLiteral("tileValue"), QString::number(companies), QStringLiteral("companiesTile")));

        step(QStringLiteral("5. a data range chosen on the settings screen reaches the next load"));
        QVERIFY(clickOn(QStringLiteral("railItem5")));
        QVERIFY(clickOn(QStringLiteral("dataRangeRow")));
        QVERIFY(awaitShown(QStringLiteral("dataRange")));
        QVERIFY(clickOnText(QStringLiteral("1 Month"), QStringLiteral("dataRange")));
        QVERIFY(await([&] { return !m_probe.shown(QStringLiteral("dataRange")); }, QStringLiteral("the sheet closed")));
        // A month of trading: every figure is there to compare.
        QVERIFY(everyScreenShowsTheServicesFigures(settings::BusinessDayPeriod::oneMonth, true));

        step(QStringLiteral("6. sign-out, back to sign-in; signed in again, a second start goes straight Home"));
        QVERIFY(clickOn(QStringLiteral("railItem5")));
        QVERIFY(clickOn(QStringLiteral("signOutCard")));
        QVERIFY(awaitShown(QStringLiteral("signInScreen")));
        // "Remember Me" was ticked: the form comes back filled in.
        QVERIFY(await([&] { return m_probe.text(QStringLiteral("emailField")).contains(DemoSession::kOwner); },
                      QStringLiteral("the remembered e-mail filled in")));
        // Nothing is typed this time, so reaching Home shows that the password was restored along
        // with the e-mail.
        QVERIFY(clickOn(QStringLiteral("loginButton")));
        QVERIFY(await([&] { return m_probe.location() == QStringLiteral("/dashboard"); }, QStringLiteral("Home")));
        // Closed while signed in, which is the state the second start has to pick up.
        QVERIFY(closeApplication());

        // Uses the same m_home, so the settings folder of the first run is found again.
        QVERIFY(startApplication());
        QVERIFY(awaitShown(QStringLiteral("dashboardScreen")));
        // The second process is expected to list its own locations from the splash on; "/login"
        // among them would mean the session was not restored.
        QCOMPARE(m_probe.seen(), QStringList({QStringLiteral("/splash"), QStringLiteral("/dashboard")}));
        QVERIFY(closeApplication());
    }
};

QTEST_MAIN(TestJourney)
#include "tst_journey.moc"
