// Expenses: the expense, items and line readers, and the loaders against
// the scripted service (request, envelope, window, order, failures).
#include "AppFixture.h"
#include "api/ApiException.h"
#include "api/JsonRead.h"
#include "api/JsonText.h"
#include "features/expenses/ExpensesRepository.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::expenses;
using api::JsonValue;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::RecordedRequest;
using test::ScriptedReply;
using test::thrownBy;

namespace {

// A literal that does not parse is a mistake in the test itself, so the run is aborted instead of
// letting a reader be judged on it.
JsonValue parse(const QByteArray &text)
{
    const std::optional<JsonValue> v = JsonValue::parse(text);
    if (!v)
        qFatal("bad JSON in a test: %s", text.constData());
    return *v;
}

// The JSON text of a string holding `json`.
QByteArray asText(const char *json)
{
    // Quoting also escapes, so {"name":"Ice"} becomes the JSON string "{\"name\":\"Ice\"}" and can
    // be put under a key as it is.
    return api::jsonQuote(QString::fromUtf8(json));
}

// Text without a zone would be taken as local time before the conversion, so callers must write
// the Z to get the same moment on every machine.
QDateTime utc(const char *iso)
{
    return QDateTime::fromString(QString::fromLatin1(iso), Qt::ISODateWithMs).toUTC();
}

// This is handed to the readers as the date of an undated expense. It must stay inside kWindow, or
// the undated expense in the window test would be filtered out.
const QDateTime kNow = utc("2024-05-01T12:00:00.000Z");
const settings::ReportWindow kWindow{utc("2024-05-01T06:00:00.000Z"), utc("2024-05-02T06:00:00.000Z")};

// "name|amount|quantity" per line, "-" for an absent figure.
QStringList describe(const std::vector<ExpenseItem> &items)
{
    // The default number format drops trailing zeros, so an amount sent as "4.50" is expected as
    // 4.5 in the rows.
    const auto figure
        = [](const std::optional<double> &v) { return v ? QString::number(*v) : QStringLiteral("-"); };
    QStringList out;
    for (const ExpenseItem &i : items)
        out << QStringLiteral("%1|%2|%3").arg(i.name, figure(i.amount), figure(i.quantity));
    return out;
}

// The order is kept, so comparing these names checks the sorting of a list as well as its
// selection.
QStringList whoSpent(const std::vector<Expense> &list)
{
    QStringList out;
    for (const Expense &e : list)
        out << e.expenseBy;
    return out;
}

} // namespace

// The reader tests work on parsed JSON alone. Each loader test makes its own fixture, so scripted
// answers and recorded requests do not carry over, and it passes the repository a clock fixed at
// kNow where an undated expense must fall inside the window.
class TestExpenses : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void items_data()
    {
        QTest::addColumn<QByteArray>("items"); // the JSON under "items"
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QString>("text"); // null: none
        // A null string means that no text is expected. The check goes by isNull(), so an empty
        // string here would mean something else: a text that is present but empty.
        const QString none;
        // An empty byte array makes the test leave out the "items" key altogether, unlike the next
        // row, where the key is there and holds null.
        QTest::newRow("missing") << QByteArray() << QStringList{} << none;
        QTest::newRow("null") << QByteArray("null") << QStringList{} << none;
        // The text is parsed as a list of its own, and "price" serves as the amount: 30 with
        // quantity 2 gives "Tea|30|2".
        QTest::newRow("text holding a JSON array")
            << asText(R"([{"name":"Tea","quantity":2,"price":30}])") << QStringList{"Tea|30|2"} << none;
        QTest::newRow("plain text, kept untrimmed")
            << asText(" Fuel for generator") << QStringList{} << " Fuel for generator";
        QTest::newRow("blank text") << asText("   ") << QStringList{} << none;
        QTest::newRow("text that is almost JSON") << asText("[1,2") << QStringList{} << "[1,2";
        // Only a JSON string inside the text is unwrapped. In the next two rows the inner null and
        // number stay as the text that was sent.
        QTest::newRow("text holding a JSON string") << asText("\"Milk\"") << QStringList{} << "Milk";
        QTest::newRow("text holding null") << asText("null") << QStringList{} << "null";
        QTest::newRow("text holding a number") << asText("42") << QStringList{} << "42";
        QTest::newRow("a number") << QByteArray("12.5") << QStringList{} << "12.5";
        QTest::newRow("a boolean") << QByteArray("true") << QStringList{} << "true";
        // The last element has a name, though an empty one: that settles the choice, so "title" is
        // not tried and the line is dropped. An amount of "n/a" counts as absent, not as 0.
        QTest::newRow("array with every name key")
            << QByteArray(
                   R"([{"title":"Bread","qty":"3","total":"4.50"},{"item":"Eggs"},{"description":"Gas"},
                             {"category":"Repairs","amount":"n/a"},{"name":"","title":"skipped?"}])")
            << QStringList{"Bread|4.5|3", "Eggs|-|-", "Gas|-|-", "Repairs|-|-"} << none;
        // The fallback name is the element's compact JSON, nulls included, and the amount is still
        // read from the same object.
        QTest::newRow("an object without a name is named by its JSON")
            << QByteArray(R"([{"amount":5,"note":null}])") << QStringList{R"({"amount":5,"note":null}|5|-)"}
            << none;
        QTest::newRow("null and empty elements dropped, others by text form")
            << QByteArray(R"([null,"",7,"Soap",[1]])") << QStringList{"7|-|-", "Soap|-|-", "[1]|-|-"} << none;
        QTest::newRow("one object") << QByteArray(R"({"name":"Ice","amount":2})") << QStringList{"Ice|2|-"}
                                    << none;
        QTest::newRow("one object in text") << asText(R"({"name":"Ice"})") << QStringList{"Ice|-|-"} << none;
        QTest::newRow("one object with an empty name")
            << QByteArray(R"({"name":""})") << QStringList{} << none;
        // Text that parses to a non-finite number gives 0, whereas text that is no number at all,
        // like "n/a" above, leaves the figure absent.
        QTest::newRow("non-finite amounts read as 0")
            << QByteArray(R"([{"name":"A","amount":"inf","quantity":"NaN"}])") << QStringList{"A|0|0"}
            << none;
    }

    void items()
    {
        QFETCH(QByteArray, items);
        QFETCH(QStringList, lines);
        QFETCH(QString, text);
        const JsonValue object = parse(items.isEmpty() ? QByteArray("{}") : "{\"items\":" + items + "}");
        const ExpenseItems read = readExpenseItems(object["items"]);
        QCOMPARE(describe(read.items), lines);
        // Presence is compared first, so the text is only dereferenced when there is one.
        QCOMPARE(read.text.has_value(), !text.isNull());
        if (read.text)
            QCOMPARE(*read.text, text);
        // The expense reader takes the same lines and text.
        const Expense e = readExpense(object, kNow);
        QCOMPARE(describe(e.items), lines);
        QCOMPARE(e.itemsText, read.text);
    }

    void amounts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("amount");
        QTest::newRow("number") << QByteArray(R"({"total_amount":12.75})") << 12.75;
        QTest::newRow("text") << QByteArray(R"({"total_amount":"2.50"})") << 2.5;
        // The first key that is not null decides: "n/a" yields 0, and the readable 5 under the
        // other spelling is not used.
        QTest::newRow("unparsable text") << QByteArray(R"({"total_amount":"n/a","totalAmount":5})") << 0.0;
        QTest::newRow("null falls through")
            << QByteArray(R"({"total_amount":null,"totalAmount":"5"})") << 5.0;
        QTest::newRow("missing") << QByteArray(R"({})") << 0.0;
        QTest::newRow("infinity") << QByteArray(R"({"total_amount":"Infinity"})") << 0.0;
        QTest::newRow("inf") << QByteArray(R"({"total_amount":"-inf"})") << 0.0;
        // This value is finite, so a check for infinity alone would let it through. The next row
        // shows that a magnitude of 1e15 is still kept.
        QTest::newRow("beyond any amount") << QByteArray(R"({"total_amount":1e308})") << 0.0;
        QTest::newRow("largest amount held") << QByteArray(R"({"total_amount":-1e15})") << -1e15;
        QTest::newRow("not a number") << QByteArray(R"({"total_amount":"nan"})") << 0.0;
    }

    void amounts()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, amount);
        const double read = readExpense(parse(json), kNow).totalAmount;
        QCOMPARE(read, amount);
    }

    void negativeZeroIsZero()
    {
        // Negative zero compares equal to zero, so the rows above could not catch it. The sign bit
        // has to be looked at, as it would come out as "-0" when formatted.
        const Expense e = readExpense(parse(R"({"total_amount":"-0.00"})"), kNow);
        QVERIFY(!std::signbit(e.totalAmount));
        QVERIFY(!std::signbit(expensesTotal({e, e})));
        // One expense uses each spelling of the key, and 1.25 + 2 is exact in binary, so no
        // rounding enters the comparison.
        QCOMPARE(expensesTotal({readExpense(parse(R"({"totalAmount":"1.25"})"), kNow),
                                readExpense(parse(R"({"total_amount":2})"), kNow)}),
                 3.25);
        QVERIFY(!std::signbit(expensesTotal({})));
    }

    // A null falls through to the other spelling of the key, a number is taken by its text form,
    // and with no value at all the name becomes "Unknown".
    void people()
    {
        const Expense named
            = readExpense(parse(R"({"expense_by":null,"expenseBy":"Sara","cashier_username":7})"), kNow);
        QCOMPARE(named.expenseBy, QStringLiteral("Sara"));
        QCOMPARE(named.cashierUsername, QStringLiteral("7"));
        const Expense unnamed = readExpense(parse(R"({})"), kNow);
        QCOMPARE(unnamed.expenseBy, QStringLiteral("Unknown"));
        QCOMPARE(unnamed.cashierUsername, QStringLiteral("Unknown"));
    }

    void dates_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("createdAt");
        // QDateTime equality compares moments, not time zones, so this UTC value can be expected
        // of a reader that returns local time.
        const QDateTime moment = utc("2024-05-01T09:05:00.000Z");
        QTest::newRow("created_at with Z")
            << QByteArray(R"({"created_at":"2024-05-01T09:05:00.000Z"})") << moment;
        QTest::newRow("expenseCreatedAt with an offset")
            << QByteArray(R"({"expenseCreatedAt":"2024-05-01T09:05:00+00:00"})") << moment;
        QTest::newRow("createdAt after a null")
            << QByteArray(R"({"created_at":null,"createdAt":"2024-05-01T09:05:00Z"})") << moment;
        // The expected value is built in local time too, so the row holds in whatever zone the
        // machine runs.
        QTest::newRow("no zone is local time") << QByteArray(R"({"createdAt":"2024-05-01T09:05:00"})")
                                               << QDateTime(QDate(2024, 5, 1), QTime(9, 5), Qt::LocalTime);
        QTest::newRow("a date alone") << QByteArray(R"({"createdAt":"2024-05-01"})")
                                      << QDateTime(QDate(2024, 5, 1), QTime(0, 0), Qt::LocalTime);
        QTest::newRow("no date: now") << QByteArray(R"({})") << kNow;
        QTest::newRow("unreadable date: now") << QByteArray(R"({"created_at":"last Tuesday"})") << kNow;
        // Only text is read as a date; a JSON number ends in the same fallback as a missing one.
        QTest::newRow("a number is no date") << QByteArray(R"({"created_at":1714554300})") << kNow;
    }

    void dates()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, createdAt);
        const Expense e = readExpense(parse(json), kNow);
        QCOMPARE(e.createdAt, createdAt);
        // The comparison above passes in any zone, so the conversion to local time needs a check
        // of its own.
        QCOMPARE(e.createdAt.timeSpec(), Qt::LocalTime);
    }

    void fetchRequestAndEnvelope_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("who");
        QTest::newRow("current") << QByteArray(R"({"expenses":[{"expense_by":"a"},{"expense_by":"b"}]})")
                                 << QStringList{"a", "b"};
        QTest::newRow("legacy") << QByteArray(R"({"data":[{"expenseBy":"c"}]})") << QStringList{"c"};
        QTest::newRow("nested items")
            << QByteArray(R"({"data":{"items":[{"expenseBy":"d"}]}})") << QStringList{"d"};
        // A list under "expenses" wins even when it is empty, so "x" must not show up.
        QTest::newRow("expenses before items")
            << QByteArray(R"({"items":[{"expenseBy":"x"}],"expenses":[]})") << QStringList{};
        // An answer without a list counts as no expenses and does not fail the load.
        QTest::newRow("no list") << QByteArray(R"({"message":"none"})") << QStringList{};
    }

    void fetchRequestAndEnvelope()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, who);
        AppFixture f;
        // The slash in the id is deliberate. The script matches the decoded path, while the raw
        // path below must carry %2F, or the id would split into two path segments.
        f.server.on("GET", "/expenses/branch/b/1", ScriptedReply::json(200, body));
        ExpensesRepository repo(f.client(), [] { return kNow; });
        QCOMPARE(whoSpent(awaitBlocking(repo.fetchBranchExpenses("b/1", kWindow))), who);
        const RecordedRequest &r = f.server.requests().first();
        QCOMPARE(r.rawPath, QByteArray("/api/v1/expenses/branch/b%2F1"));
        // The list compares names, values and order, so start has to come before end.
        const QList<QPair<QString, QString>> query{{"start", "2024-05-01T06:00:00.000Z"},
                                                   {"end", "2024-05-02T06:00:00.000Z"}};
        QCOMPARE(r.query, query);
    }

    void fetchWithoutAWindowSendsNoQuery()
    {
        AppFixture f;
        f.server.on("GET", "/expenses/branch/b1", ScriptedReply::json(200, "[]"));
        ExpensesRepository repo(f.client());
        // Each end is sent on its own: an invalid start is left out while the end still goes. With
        // both invalid, as in the second call, the query is empty.
        awaitBlocking(repo.fetchBranchExpenses("b1", {QDateTime(), kWindow.end}));
        QCOMPARE(f.server.requests().first().query,
                 (QList<QPair<QString, QString>>{{"end", "2024-05-02T06:00:00.000Z"}}));
        awaitBlocking(repo.fetchBranchExpenses("b1", {}));
        QVERIFY(f.server.requests().last().query.isEmpty());
    }

    void fetchFailures()
    {
        AppFixture f;
        // One element that is not an object fails the whole answer with a ReadError; the good
        // entry beside it is not returned alone.
        f.server.on("GET", "/expenses/branch/b1",
                    ScriptedReply::json(200, R"({"expenses":[{"expense_by":"a"},"b"]})"));
        f.server.on("GET", "/expenses/branch/b2",
                    ScriptedReply::json(404, R"({"message":"Branch missing"})"));
        ExpensesRepository repo(f.client());
        QVERIFY(thrownBy<api::ReadError>(repo.fetchBranchExpenses("b1", kWindow)));
        // An error status comes through as an ApiException that keeps the status, unlike the
        // reading failure above.
        const auto e = thrownBy<api::ApiException>(repo.fetchBranchExpenses("b2", kWindow));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), std::optional(404));
    }

    // The window includes its start and excludes its end: 06:00:00 on the first day stays,
    // 06:00:00 on the second is dropped, and one millisecond before either goes the other way. The
    // undated expense takes kNow, 12:00, and stays. With one branch nothing is sorted, so
    // "at-start" remains last.
    void oneBranchKeepsTheServicesOrderInsideTheWindow()
    {
        AppFixture f;
        f.server.on("GET", "/expenses/branch/b1", ScriptedReply::json(200, R"({"expenses":[
                        {"expense_by":"early","created_at":"2024-05-01T07:00:00Z"},
                        {"expense_by":"at-end","created_at":"2024-05-02T06:00:00Z"},
                        {"expense_by":"undated"},
                        {"expense_by":"late","created_at":"2024-05-02T05:59:59.999Z"},
                        {"expense_by":"before","created_at":"2024-05-01T05:59:59.999Z"},
                        {"expense_by":"at-start","created_at":"2024-05-01T06:00:00Z"}]})"));
        ExpensesRepository repo(f.client(), [] { return kNow; });
        const auto list
            = awaitBlocking(repo.loadExpensesForScope({"b1"}, kWindow, ExpensesRepository::Scope::oneBranch));
        QCOMPARE(whoSpent(list), (QStringList{"early", "undated", "late", "at-start"}));
    }

    // The two branches answer in different envelopes and date keys. Their lists are merged by
    // time, 9h, 8h, 7h, so b2's expense lands between those of b1, and the one from April falls
    // outside the window.
    void allBranchesJoinedNewestFirst()
    {
        AppFixture f;
        f.server.on("GET", "/expenses/branch/b1",
                    ScriptedReply::json(
                        200, R"({"expenses":[{"expense_by":"b1-9h","created_at":"2024-05-01T09:00:00Z"},
                                                     {"expense_by":"b1-7h","created_at":"2024-05-01T07:00:00Z"}]})"));
        f.server.on("GET", "/expenses/branch/b2",
                    ScriptedReply::json(
                        200, R"({"data":[{"expenseBy":"b2-8h","expenseCreatedAt":"2024-05-01T08:00:00+00:00"},
                                                 {"expenseBy":"b2-old","expenseCreatedAt":"2024-04-01T08:00:00+00:00"}]})"));
        ExpensesRepository repo(f.client(), [] { return kNow; });
        const auto list = awaitBlocking(
            repo.loadExpensesForScope({"b1", "b2"}, kWindow, ExpensesRepository::Scope::allBranches));
        QCOMPARE(whoSpent(list), (QStringList{"b1-9h", "b2-8h", "b1-7h"}));
    }

    // b1 comes first in the list but answers 150 ms late, so a 403 shows that the earliest failure
    // in time is reported, not the first in branch order. That needs both requests to be under way
    // together.
    void aFailingBranchFailsTheLoadWithTheFirstFailure()
    {
        AppFixture f;
        f.server.on("GET", "/expenses/branch/b1",
                    ScriptedReply::json(500, R"({"message":"slow"})").after(150));
        f.server.on("GET", "/expenses/branch/b2", ScriptedReply::json(403, R"({"message":"fast"})"));
        ExpensesRepository repo(f.client());
        const auto e = thrownBy<api::ApiException>(
            repo.loadExpensesForScope({"b1", "b2"}, kWindow, ExpensesRepository::Scope::allBranches));
        QVERIFY(e);
        QCOMPARE(e->statusCode(), std::optional(403));
        QCOMPARE(f.server.requests().size(), 2);
    }

    // An empty scope gives an empty list in both modes without reaching the service.
    void noBranchesNoRequest()
    {
        AppFixture f;
        ExpensesRepository repo(f.client());
        QVERIFY(awaitBlocking(repo.loadExpensesForScope({}, kWindow, ExpensesRepository::Scope::allBranches))
                    .empty());
        QVERIFY(awaitBlocking(repo.loadExpensesForScope({}, kWindow, ExpensesRepository::Scope::oneBranch))
                    .empty());
        QCOMPARE(f.server.requests().size(), 0);
    }

    // A tick reads only from ten minutes before the newest expense shown
    // and puts what comes in place of that part; an answer that would leave
    // the list out of order is left to a whole read, as is a refresh.
    void aTickReadsTheNewestPart()
    {
        AppFixture f;
        // The repository gets no fixed clock here, so the expenses are dated back from the real
        // time, and the window reaches a day to either side to hold them all.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // Milliseconds are kept because the start that a tick asks for is derived from these times
        // and compared as exact text.
        const auto at = [&](int minutesAgo) { return now.addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs); };
        const settings::ReportWindow window{now.addDays(-1), now.addDays(1)};
        QByteArray part;
        QStringList starts;
        // The handler holds references: changing `part` between loads changes the next answer, and
        // `starts` collects the start of each request. Every request must carry one, as the last
        // entry is read straight after.
        f.server.on("GET", "/expenses/branch/b1", [&](const RecordedRequest &r) {
            for (const auto &[name, value] : r.query)
                if (name == QLatin1String("start"))
                    starts << value;
            // A request from the window's own start gets the full list; any later start gets the
            // current `part`.
            if (starts.last() != settings::toWireTime(window.start))
                return ScriptedReply::json(200, part);
            return ScriptedReply::json(200, QStringLiteral(R"([{"expense_by":"e5","created_at":"%1"},
                    {"expense_by":"e30","created_at":"%2"},{"expense_by":"e180","created_at":"%3"}])")
                                                .arg(at(5), at(30), at(180))
                                                .toUtf8());
        });
        ExpensesRepository repo(f.client());
        company::Branch quay;
        quay.id = QStringLiteral("b1");
        const company::ScopeTarget target{false, {quay}};
        const auto whole = awaitBlocking(repo.loadExpenses({target, window, data::LoadReason::first}));
        QCOMPARE(whoSpent(whole), (QStringList{"e5", "e30", "e180"}));

        part = QStringLiteral(R"([{"expense_by":"e1","created_at":"%1"},{"expense_by":"e5 again","created_at":"%2"}])")
                   .arg(at(1), at(5))
                   .toUtf8();
        // The newest expense held is 5 minutes old, so the tick asks from 15 minutes ago. "e5"
        // lies in that part and is replaced by "e1" and "e5 again", while "e30" and "e180" are
        // kept from the list passed in.
        const auto ticked = awaitBlocking(repo.loadExpenses({target, window, data::LoadReason::tick}, whole));
        QCOMPARE(starts.last(), settings::toWireTime(now.addSecs(-60 * 15)));
        QCOMPARE(whoSpent(ticked), (QStringList{"e1", "e5 again", "e30", "e180"}));

        // The part now comes oldest first, so putting it ahead of the kept expenses would break
        // the newest-first order.
        part = QStringLiteral(R"([{"expense_by":"e5","created_at":"%1"},{"expense_by":"e1","created_at":"%2"}])")
                   .arg(at(5), at(1))
                   .toUtf8();
        const qsizetype asked = starts.size();
        const auto unordered = awaitBlocking(repo.loadExpenses({target, window, data::LoadReason::tick}, ticked));
        QCOMPARE(starts.size(), asked + 2); // the part, then the whole window
        // Only the whole answer holds exactly these three, so neither the part nor the list from
        // the tick before was mixed in.
        QCOMPARE(whoSpent(unordered), (QStringList{"e5", "e30", "e180"}));

        // The list shown is passed in here too, so it is the reason alone that makes this load ask
        // from the window's start.
        awaitBlocking(repo.loadExpenses({target, window, data::LoadReason::refresh}, unordered));
        QCOMPARE(starts.last(), settings::toWireTime(window.start));
    }
};

QTEST_GUILESS_MAIN(TestExpenses)
#include "tst_expenses.moc"
