// Expenses read from the reference service's demo tills, in each till
// generation's spelling and every shape of items.
#include "AppFixture.h"
#include "ServiceProcess.h"
#include "features/expenses/ExpensesRepository.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::expenses;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ServiceProcess;

class TestExpensesService : public QObject {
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
            = settings::reportWindow(QDateTime::currentDateTime(), 6, settings::BusinessDayPeriod::oneMonth);
    }

    void everySpelling_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::newRow("current") << "br_quay";
        QTest::newRow("legacy") << "br_market";
        QTest::newRow("mixed") << "br_airport";
    }

    void everySpelling()
    {
        QFETCH(QString, branch);
        ExpensesRepository repo(m_app->client());
        const auto fetched = awaitBlocking(repo.fetchBranchExpenses(branch, m_window));
        const auto list = awaitBlocking(
            repo.loadExpensesForScope({branch}, m_window, ExpensesRepository::Scope::oneBranch));
        QVERIFY(!list.empty());
        QCOMPARE(list.size(), fetched.size()); // the service keeps to the window too
        for (const Expense &e : list) {
            QVERIFY(e.createdAt >= m_window.start && e.createdAt < m_window.end);
            QVERIFY(e.totalAmount >= 0); // "n/a" reads as 0
            QVERIFY(e.expenseBy != QLatin1String("Unknown") || e.cashierUsername != QLatin1String("Unknown"));
            for (const ExpenseItem &item : e.items)
                QVERIFY(!item.name.isEmpty());
        }
    }

    void allBranchesNewestFirstWithEveryItemsShape()
    {
        ExpensesRepository repo(m_app->client());
        const auto all = awaitBlocking(repo.loadExpensesForScope(
            {"br_quay", "br_market", "br_airport"}, m_window, ExpensesRepository::Scope::allBranches));
        QVERIFY(!all.empty());
        bool lines = false, text = false, neither = false;
        for (size_t i = 0; i < all.size(); ++i) {
            if (i > 0)
                QVERIFY(all[i - 1].createdAt >= all[i].createdAt);
            lines = lines || !all[i].items.empty();
            text = text || all[i].itemsText.has_value();
            neither = neither || (all[i].items.empty() && !all[i].itemsText);
        }
        QVERIFY(lines);
        QVERIFY(text);
        QVERIFY(neither);
        QVERIFY(expensesTotal(all) > 0);
    }
};

QTEST_GUILESS_MAIN(TestExpensesService)
#include "tst_expensesservice.moc"
