// Expenses read from the reference service's demo tills, in each till
// generation's spelling and every shape of items; and the expenses screen
// showing what the service sent. What is expected is read off the
// service's own answers, as bytes parsed here, not through the decoders,
// windows or texts under test.
#include "DemoSession.h"
#include "RawAnswers.h"
#include "features/expenses/ExpensesRepository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::expenses;
using tarnvale::awaitBlocking;
using namespace tarnvale::test;
using test::DemoSession;

namespace {

// One expense as the service sent it, in any till generation's spelling.
struct RawExpense {
    QString person; // who paid it out, else the cashier
    QDateTime createdAt;
    double amount = 0; // "n/a" and none: 0
    bool lines = false; // items given as a list (or one object), directly or as JSON text

    QString key() const
    {
        return QStringLiteral("%1 | %2 | %3").arg(createdAt.toMSecsSinceEpoch()).arg(amount, 0, 'f', 2).arg(person);
    }
};

QJsonValue field(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *key : keys)
        if (o.contains(QLatin1String(key)))
            return o.value(QLatin1String(key));
    return {};
}

std::vector<RawExpense> rawExpenses(api::ApiClient &client, const QString &branch, const settings::ReportWindow &w)
{
    const api::ApiClient::Query query{{QStringLiteral("start"), w.start.toUTC().toString(Qt::ISODateWithMs)},
                                      {QStringLiteral("end"), w.end.toUTC().toString(Qt::ISODateWithMs)}};
    std::vector<RawExpense> out;
    for (const QJsonValue &entry : listIn(rawAnswer(client, QStringLiteral("/expenses/branch/") + branch, query))) {
        const QJsonObject o = entry.toObject();
        RawExpense e;
        const QString by = field(o, {"expense_by", "expenseBy"}).toString();
        e.person = by.isEmpty() || by == QLatin1String("Unknown")
            ? field(o, {"cashier_username", "cashierUsername"}).toString()
            : by;
        e.createdAt = QDateTime::fromString(field(o, {"created_at", "expenseCreatedAt", "createdAt"}).toString(),
                                            Qt::ISODateWithMs);
        const QJsonValue amount = field(o, {"total_amount", "totalAmount"});
        e.amount = amount.isString() ? amount.toString().toDouble() : amount.toDouble();
        QJsonValue items = o.value(QLatin1String("items"));
        if (items.isString()) {
            const QJsonDocument doc = QJsonDocument::fromJson(items.toString().toUtf8());
            items = doc.isArray() ? QJsonValue(doc.array()) : doc.isObject() ? QJsonValue(doc.object()) : QJsonValue();
        }
        e.lines = (items.isArray() && !items.toArray().isEmpty()) || items.isObject();
        out.push_back(e);
    }
    return out;
}

} // namespace

class TestExpensesService : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    settings::ReportWindow m_window;

private Q_SLOTS:
    void initTestCase()
    {
        m_demo = std::make_unique<DemoSession>();
        QVERIFY2(m_demo->ok(), "set TARNVALE_SERVICE_BIN to the reference service");
        m_window = businessDays(30, 6);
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
        const auto list = awaitBlocking(
            repo.loadExpensesForScope({branch}, m_window, ExpensesRepository::Scope::oneBranch));
        QVERIFY(!list.empty());
        // Each one the service sent, read as sent: when, how much, who.
        QStringList sent, read;
        for (const RawExpense &e : rawExpenses(m_demo->client(), branch, m_window))
            sent << e.key();
        for (const Expense &e : list) {
            const RawExpense got{e.expenseBy == QLatin1String("Unknown") ? e.cashierUsername : e.expenseBy,
                                 e.createdAt, e.totalAmount, false};
            read << got.key();
        }
        sent.sort();
        read.sort();
        QCOMPARE(read, sent);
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
        QObject *view = window.reloadedView();
        QVERIFY(view);

        // What the service sends for the screen's month of business days (a
        // calendar month, not thirty days), one request per branch.
        const settings::ReportWindow days = settings::reportWindow(
            QDateTime::currentDateTime(), app.preferences().businessDayStartHour(), settings::BusinessDayPeriod::oneMonth);
        const QLocale english(QLocale::English, QLocale::UnitedStates);
        QStringList expected; // one line per card: what it shows
        double total = 0;
        for (const QString &b : branches) {
            for (const RawExpense &e : rawExpenses(m_demo->client(), b, days)) {
                total += e.amount;
                const QDateTime at = e.createdAt.toLocalTime();
                expected << QStringList{money(e.amount), e.person,
                                        english.toString(at, "MMM dd, yyyy") + " - " + english.toString(at, "hh:mm AP"),
                                        e.lines ? "lines" : "no lines"}
                                .join(QLatin1String(" | "));
            }
        }
        QVERIFY(expected.size() > 3);
        QCOMPARE(window.text(QStringLiteral("expensesTotal")), money(total));
        QCOMPARE(window.text(QStringLiteral("entriesChip")), QStringLiteral("%1 entries").arg(expected.size()));
        QCOMPARE(window.text(QStringLiteral("expensesCaption")), QStringLiteral("Pull to refresh"));

        QQuickItem *list = window.item(QStringLiteral("expensesList"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), int(expected.size()));
        QStringList shown;
        QDateTime previous;
        for (int i = 0; i < int(expected.size()); ++i) {
            QQuickItem *card = window.row(list, i);
            QVERIFY(card);
            const QQuickItem *chip = window.item(QStringLiteral("itemsChip"), card);
            QVERIFY(chip);
            const QString when = window.text(QStringLiteral("expenseWhen"), card);
            shown << QStringList{window.text(QStringLiteral("expenseAmount"), card),
                                 window.text(QStringLiteral("chipText"), window.item(QStringLiteral("personChip"), card)),
                                 when, chip->isVisible() ? "lines" : "no lines"}
                         .join(QLatin1String(" | "));
            // Newest first.
            const QDateTime at = english.toDateTime(when, "MMM dd, yyyy - hh:mm AP");
            QVERIFY2(at.isValid(), qPrintable(when));
            if (previous.isValid())
                QVERIFY2(previous >= at, qPrintable(when));
            previous = at;
        }
        // Every expense sent, each on a card of its own.
        expected.sort();
        shown.sort();
        QCOMPARE(shown, expected);
    }
};

QTEST_MAIN(TestExpensesService)
#include "tst_expensesservice.moc"
