// Shift sessions read from the reference service's demo tills, one in
// each till generation's spelling: every shift listed, enriched with a
// summary that agrees with it, open and closed shifts told apart; and the
// sessions screen showing what the service sent.
#include "DemoSession.h"
#include "features/sales/DisplayFormats.h"
#include "features/sessions/SessionsRepository.h"
#include "features/sessions/qml/SessionsView.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::sessions;
using tarnvale::awaitBlocking;
using test::DemoSession;

class TestSessionsService : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    settings::ReportWindow m_window;

private Q_SLOTS:
    void initTestCase()
    {
        m_demo = std::make_unique<DemoSession>();
        QVERIFY2(m_demo->ok(), "set TARNVALE_SERVICE_BIN to the reference service");
        m_window
            = settings::reportWindow(QDateTime::currentDateTime(), 6, settings::BusinessDayPeriod::sevenDays);
    }

    void everySpelling_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("name");
        QTest::newRow("current") << "br_quay"
                                 << "Quay Street";
        QTest::newRow("legacy") << "br_market"
                                << "Market Hall";
        QTest::newRow("mixed") << "br_airport"
                               << "Airport Kiosk";
    }

    void everySpelling()
    {
        QFETCH(QString, branch);
        QFETCH(QString, name);
        SessionsRepository repo(m_demo->client());
        const std::vector<ShiftSession> list
            = awaitBlocking(repo.loadSessionsForScope({{branch, name}}, m_window));
        QVERIFY(!list.empty());
        bool someSales = false;
        for (size_t i = 0; i < list.size(); ++i) {
            const ShiftSession &s = list[i];
            QVERIFY(!s.id.isEmpty());
            QCOMPARE(s.branchId, std::optional(branch));
            QCOMPARE(s.branchName, std::optional(name));
            QVERIFY(s.cashierName);
            // A till may leave out when a shift opened; the rest are in the window, newest first.
            if (s.openedAt)
                QVERIFY(*s.openedAt >= m_window.start && *s.openedAt < m_window.end);
            if (i > 0 && s.openedAt && list[i - 1].openedAt)
                QVERIFY(*list[i - 1].openedAt >= *s.openedAt);
            QVERIFY2(s.hasTotals, qPrintable(s.id)); // every summary was read
            QVERIFY(s.openingCash > 0);
            // The list's figures are the summary's, which is now cached.
            const ShiftSummary summary = awaitBlocking(repo.loadShiftSummary(branch, s.id));
            QCOMPARE(s.totalSales, summary.netSales);
            QCOMPARE(s.ordersCount, summary.salesCount);
            someSales = someSales || summary.netSales > 0;
            QCOMPARE(cashVariance(s, summary).has_value(), !isOpen(s));
            const auto duration = sessionDuration(s, QDateTime::currentDateTime());
            QCOMPARE(duration.has_value(), s.openedAt.has_value());
            if (duration)
                QVERIFY(duration->count() > 0);
        }
        QVERIFY(someSales);
    }

    void theOfflineTillsLastShiftNeverClosed()
    {
        SessionsRepository repo(m_demo->client());
        const auto list = awaitBlocking(repo.loadSessionsForScope({{"br_airport", std::nullopt}}, m_window));
        QVERIFY(!list.empty());
        QVERIFY(isOpen(list.front()));
        QVERIFY(!list.front().closedAt);
        for (size_t i = 1; i < list.size(); ++i)
            QVERIFY(!isOpen(list[i]));
    }

    void allBranchesTogether()
    {
        SessionsRepository repo(m_demo->client());
        size_t each = 0;
        for (const char *b : {"br_quay", "br_market", "br_airport"})
            each += awaitBlocking(repo.loadBranchSessions(QString::fromLatin1(b), m_window, std::nullopt))
                        .size();
        const auto all = awaitBlocking(repo.loadSessionsForScope(
            {{"br_quay", "Quay Street"}, {"br_market", "Market Hall"}, {"br_airport", "Airport Kiosk"}},
            m_window));
        QCOMPARE(all.size(), each);
        for (size_t i = 1; i < all.size(); ++i) {
            if (all[i - 1].openedAt && all[i].openedAt)
                QVERIFY(*all[i - 1].openedAt >= *all[i].openedAt);
        }
    }

    // The sessions screen over the demo data: one card per shift the service
    // lists for the scope, in its order, and counters that add them up.
    void theScreenShowsTheServicesShifts_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<std::vector<BranchRef>>("branches");
        QTest::newRow("one branch") << "br_quay" << std::vector<BranchRef>{{"br_quay", "Quay Street"}};
        QTest::newRow("all branches")
            << store::SettingsStore::kAllBranches
            << std::vector<BranchRef>{
                   {"br_quay", "Quay Street"}, {"br_market", "Market Hall"}, {"br_airport", "Airport Kiosk"}};
    }

    void theScreenShowsTheServicesShifts()
    {
        QFETCH(QString, branch);
        QFETCH(std::vector<BranchRef>, branches);
        app::AppContext &app = m_demo->context();
        m_demo->chooseScope(branch, settings::BusinessDayPeriod::sevenDays);

        // One card under the other (a body narrower than 900 px).
        test::ScreenWindow window(app, "Tarnvale.Sessions", "SessionsScreen", {800, 900});
        QObject *view = window.reloadedView("refresh");
        QVERIFY(view);

        SessionsRepository repo(m_demo->client());
        const settings::ReportWindow now
            = settings::reportWindow(QDateTime::currentDateTime(), app.preferences().businessDayStartHour(),
                                     settings::BusinessDayPeriod::sevenDays);
        const std::vector<ShiftSession> shifts = awaitBlocking(repo.loadSessionsForScope(branches, now));
        QVERIFY(shifts.size() > 3);

        int open = 0;
        qint64 orders = 0;
        double sales = 0;
        for (const ShiftSession &s : shifts) {
            open += isOpen(s) ? 1 : 0;
            orders += s.hasTotals ? s.ordersCount : 0;
            sales += s.hasTotals ? s.totalSales : 0;
        }
        const auto counter = [&](const char *name) {
            return window.text(QStringLiteral("counterValue"), window.item(QString::fromLatin1(name)));
        };
        QCOMPARE(counter("openCounter"), QString::number(open));
        QCOMPARE(counter("sessionsCounter"), QString::number(shifts.size()));
        QCOMPARE(counter("ordersCounter"), QString::number(orders));
        QCOMPARE(counter("salesCounter"), sales::moneyText(sales));

        QQuickItem *list = window.item(QStringLiteral("sessionsColumn"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), int(shifts.size()));
        for (int i = 0; i < int(shifts.size()); ++i) {
            const ShiftSession &s = shifts[size_t(i)];
            QQuickItem *card = window.row(list, i);
            QVERIFY(card);
            QCOMPARE(window.text(QStringLiteral("sessionTitle"), card), *s.branchName);
            QCOMPARE(window.text(QStringLiteral("sessionCashier"), card), *s.cashierName);
            QCOMPARE(window.text(QStringLiteral("statusText"), card),
                     isOpen(s) ? QStringLiteral("Open") : QStringLiteral("Closed"));
            QCOMPARE(
                window.text(QStringLiteral("metricValue"), window.item(QStringLiteral("salesMetric"), card)),
                s.hasTotals ? sales::moneyText(s.totalSales) : QStringLiteral("--"));
            QCOMPARE(
                window.text(QStringLiteral("metricValue"), window.item(QStringLiteral("ordersMetric"), card)),
                s.hasTotals ? QString::number(s.ordersCount) : QStringLiteral("--"));
            QCOMPARE(window.text(QStringLiteral("startText"), card), startText(s));
        }
    }
};

QTEST_MAIN(TestSessionsService)
#include "tst_sessionsservice.moc"
