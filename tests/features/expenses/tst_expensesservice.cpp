// Expenses read from the reference service's demo tills, in each till
// generation's spelling and every shape of items; and the expenses screen
// showing what the service sent.
#include "DemoSession.h"
#include "features/expenses/ExpensesRepository.h"
#include "features/sales/DisplayFormats.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::expenses;
using tarnvale::awaitBlocking;
using test::DemoSession;

class TestExpensesService : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    settings::ReportWindow m_window;

private Q_SLOTS:
    void initTestCase()
    {
        m_demo = std::make_unique<DemoSession>();
        QVERIFY2(m_demo->ok(), "set TARNVALE_SERVICE_BIN to the reference service");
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
        ExpensesRepository repo(m_demo->client());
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
        ExpensesRepository repo(m_demo->client());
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

    // The expenses screen over the demo data: the total and the count of
    // what the service sent for the scope, and one card per expense in the
    // order loaded.
    void theScreenShowsTheServicesExpenses_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QStringList>("branches");
        QTest::newRow("one branch") << "br_quay" << QStringList{"br_quay"};
        QTest::newRow("all branches")
            << store::SettingsStore::kAllBranches << QStringList{"br_quay", "br_market", "br_airport"};
    }

    void theScreenShowsTheServicesExpenses()
    {
        QFETCH(QString, branch);
        QFETCH(QStringList, branches);
        app::AppContext &app = m_demo->context();
        m_demo->chooseScope(branch, settings::BusinessDayPeriod::oneMonth);
        test::ScreenWindow window(app, "Tarnvale.Expenses", "ExpensesScreen", {800, 900});
        QObject *view = window.reloadedView("reload");
        QVERIFY(view);

        // What the service sends for the same scope and window, one request per branch.
        const settings::ReportWindow now
            = settings::reportWindow(QDateTime::currentDateTime(), app.preferences().businessDayStartHour(),
                                     settings::BusinessDayPeriod::oneMonth);
        ExpensesRepository repo(m_demo->client());
        std::vector<Expense> sent;
        for (const QString &b : branches) {
            const std::vector<Expense> part = awaitBlocking(repo.fetchBranchExpenses(b, now));
            sent.insert(sent.end(), part.begin(), part.end());
        }
        QVERIFY(sent.size() > 3);
        if (branches.size() > 1) {
            std::stable_sort(sent.begin(), sent.end(),
                             [](const Expense &a, const Expense &b) { return a.createdAt > b.createdAt; });
        }
        double total = 0;
        for (const Expense &e : sent)
            total += e.totalAmount;
        QCOMPARE(window.text(QStringLiteral("expensesTotal")), sales::moneyText(total));
        QCOMPARE(window.text(QStringLiteral("entriesChip")), QStringLiteral("%1 entries").arg(sent.size()));
        QCOMPARE(window.text(QStringLiteral("expensesCaption")), QStringLiteral("Pull to refresh"));

        QQuickItem *list = window.item(QStringLiteral("expensesList"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), int(sent.size()));
        for (int i = 0; i < int(sent.size()); ++i) {
            const Expense &e = sent[size_t(i)];
            QQuickItem *card = window.row(list, i);
            QVERIFY(card);
            QCOMPARE(window.text(QStringLiteral("expenseAmount"), card), sales::moneyText(e.totalAmount));
            QCOMPARE(window.text(QStringLiteral("personChip"), card),
                     e.expenseBy == QLatin1String("Unknown") ? e.cashierUsername : e.expenseBy);
            QCOMPARE(window.text(QStringLiteral("expenseWhen"), card),
                     sales::dateText(e.createdAt) + QStringLiteral(" - ") + sales::timeText(e.createdAt));
            const QQuickItem *chip = window.item(QStringLiteral("itemsChip"), card);
            QVERIFY(chip);
            QCOMPARE(chip->isVisible(), !e.items.empty());
        }
    }
};

QTEST_MAIN(TestExpensesService)
#include "tst_expensesservice.moc"
