// Shift sessions read from the reference service's demo tills, one in
// each till generation's spelling: every shift listed, enriched with a
// summary that agrees with it, open and closed shifts told apart.
#include "AppFixture.h"
#include "ServiceProcess.h"
#include "features/sessions/SessionsRepository.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::sessions;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ServiceProcess;

class TestSessionsService : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<AppFixture> m_app;
    settings::ReportWindow m_window;

private Q_SLOTS:
    void initTestCase()
    {
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->ok());
        m_app = std::make_unique<AppFixture>(m_service->baseUrl());
        awaitBlocking(m_app->context->auth().signIn(QStringLiteral("demo@tarnvale.example"),
                                                    QStringLiteral("tarnvale-demo"), false));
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
        SessionsRepository repo(m_app->client());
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
        SessionsRepository repo(m_app->client());
        const auto list = awaitBlocking(repo.loadSessionsForScope({{"br_airport", std::nullopt}}, m_window));
        QVERIFY(!list.empty());
        QVERIFY(isOpen(list.front()));
        QVERIFY(!list.front().closedAt);
        for (size_t i = 1; i < list.size(); ++i)
            QVERIFY(!isOpen(list[i]));
    }

    void allBranchesTogether()
    {
        SessionsRepository repo(m_app->client());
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
};

QTEST_GUILESS_MAIN(TestSessionsService)
#include "tst_sessionsservice.moc"
