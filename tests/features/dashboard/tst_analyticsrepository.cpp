// The dashboard's loads against the scripted service: paths and query
// order, the all-time fall-back, all branches at once, failures, no scope.
#include "AppFixture.h"
#include "api/ApiException.h"
#include "api/JsonRead.h"
#include "features/dashboard/AnalyticsRepository.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::dashboard;
using settings::ReportWindow;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::RecordedRequest;
using test::ScriptedReply;
using test::thrownBy;
using Query = QList<QPair<QString, QString>>;

namespace {

// Both prefixes end in a slash so that what follows is exactly the branch identifier, which
// branchOf relies on.
const QString kSummaryPath = QStringLiteral("/api/v1/analytics/summary/branch/");
const QString kProductsPath = QStringLiteral("/api/v1/analytics/top-products/branch/");

const ReportWindow kWindow{QDateTime(QDate(2026, 3, 14), QTime(6, 0), Qt::UTC),
                           QDateTime(QDate(2026, 3, 15), QTime(6, 0), Qt::UTC)};
// kStart and kEnd are the two ends of kWindow as the query must spell them, in UTC with
// milliseconds and a Z. Change them together with kWindow.
const QString kStart = QStringLiteral("2026-03-14T06:00:00.000Z");
const QString kEnd = QStringLiteral("2026-03-15T06:00:00.000Z");

// Only the subtotal and the count vary. The tax of 1.5 and the service charges of 2 are the same
// in each answer, so a sum over two branches must show 3 and 4.
QByteArray summaryBody(int subtotal, int count)
{
    return QStringLiteral(R"({"data":{"financials":{"subtotal":%1,"gst_amount":1.5,"service_charges":2},)"
                          R"("stats":{"sales_count":%2}}})")
        .arg(subtotal)
        .arg(count)
        .toUtf8();
}

struct Item {
    QString id;
    double revenue;
};

// The identifier fills both places marked %1, so the product p1 is named "Product p1". It goes
// into the JSON unescaped and before the revenue is filled in, so it must hold no quotes,
// backslashes or percent signs.
QByteArray productsBody(const QList<Item> &items)
{
    QStringList parts;
    for (const Item &i : items)
        parts << QStringLiteral(R"({"_id":"%1","name":"Product %1","quantity":1,"revenue":%2})")
                     .arg(i.id)
                     .arg(i.revenue);
    return QStringLiteral(R"({"data":{"products":[%1]}})").arg(parts.join(QLatin1Char(','))).toUtf8();
}

// A path with another prefix gives a null string, which matches no branch identifier, so a handler
// falls through to its last reply.
QString branchOf(const RecordedRequest &r, const QString &prefix)
{
    return r.path.startsWith(prefix) ? r.path.mid(prefix.size()) : QString();
}

// Tells the two kinds of product request apart by the first query item: a request for a window
// begins with "start", an all-time one carries only "limit".
bool windowed(const RecordedRequest &r)
{
    return !r.query.isEmpty() && r.query.first().first == QLatin1String("start");
}

// Top products by branch, in the window and of all time, cut to the
// "limit" asked for as the service does.
void serveProducts(AppFixture &f, QMap<QString, QList<Item>> inWindow, QMap<QString, QList<Item>> allTime)
{
    // The maps are captured by value because the handler is called after this function has
    // returned, when references to its parameters would dangle.
    f.server.otherwise([inWindow, allTime](const RecordedRequest &r) {
        const QString branch = branchOf(r, kProductsPath);
        // The limit is read from the last query item. A request without a query gets 0, and so an
        // empty list.
        const int limit = r.query.isEmpty() ? 0 : r.query.last().second.toInt();
        // value() gives an empty list for a branch that is not in the map, which is how a test
        // says that a branch sold nothing.
        QList<Item> items = (windowed(r) ? inWindow : allTime).value(branch);
        items = items.mid(0, limit);
        return ScriptedReply::json(200, productsBody(items));
    });
}

// One string per product, such as "x:150", so a single comparison checks the order, the products
// and their revenues.
QStringList ids(const std::vector<TopProduct> &list)
{
    QStringList out;
    for (const TopProduct &p : list)
        out << QStringLiteral("%1:%2").arg(p.id).arg(p.revenue);
    return out;
}

} // namespace

// Each test builds its own AppFixture, scripts the replies of f.server, runs a load to its end
// with awaitBlocking or thrownBy, and then looks at the result and at the requests the server
// recorded. A new fixture per test keeps the request counts separate.
class TestAnalyticsRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summaryOfOneBranch()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/analytics/summary/branch/b1"),
                    ScriptedReply::json(200, summaryBody(1000, 12)));
        const SalesSummary s
            = awaitBlocking(loadSummary(f.client(), BranchScope::one(QStringLiteral("b1")), kWindow));
        QCOMPARE(s.subtotal, 1000.0);
        QCOMPARE(s.serviceCharges, 2.0);
        QCOMPARE(s.salesCount, 12);
        QCOMPARE(f.server.requests().size(), 1);
        const RecordedRequest &r = f.server.requests().first();
        QCOMPARE(r.method, QByteArray("GET"));
        // Query is a list of pairs and not a map, so this also fixes the order: start comes before
        // end.
        QCOMPARE(r.query, (Query{{"start", kStart}, {"end", kEnd}}));
    }

    void summaryOfAllBranchesIsSummedAndAskedAtOnce()
    {
        AppFixture f;
        QElapsedTimer clock;
        clock.start();
        QMap<QString, qint64> arrivedAt;
        f.server.otherwise([&](const RecordedRequest &r) {
            const QString branch = branchOf(r, kSummaryPath);
            arrivedAt.insert(branch, clock.elapsed());
            // The delay of b1 is what proves the overlap. A load that waited for each answer
            // before the next request would ask for b2 at least 1500 ms after b1, which the check
            // on the arrival times rejects.
            if (branch == QLatin1String("b1"))
                return ScriptedReply::json(200, summaryBody(100, 2)).after(1500);
            return ScriptedReply::json(200, summaryBody(250, 3));
        });
        const SalesSummary s = awaitBlocking(
            loadSummary(f.client(), BranchScope::all({QStringLiteral("b1"), QStringLiteral("b2")}), kWindow));
        // 100 + 250 for the subtotal and 2 + 3 for the count; the tax and the charges are twice
        // the fixed amounts of summaryBody.
        QCOMPARE(s.subtotal, 350.0);
        QCOMPARE(s.gstAmount, 3.0);
        QCOMPARE(s.serviceCharges, 4.0);
        QCOMPARE(s.salesCount, 5);
        // The second branch was asked before the first one answered.
        QCOMPARE(arrivedAt.size(), 2);
        QVERIFY2(arrivedAt.value("b2") - arrivedAt.value("b1") < 1500,
                 qPrintable(QStringLiteral("b2 asked %1 ms after b1")
                                .arg(arrivedAt.value("b2") - arrivedAt.value("b1"))));
    }

    // Each branch's own answer is kept beside the total, in branch order
    // whatever order they arrive in, and the total is their sum.
    void scopeSummaryKeepsEachBranchsAnswer_data()
    {
        QTest::addColumn<bool>("allBranches");
        QTest::addColumn<QStringList>("branchIds");
        QTest::addColumn<QStringList>("expected"); // id:subtotal:count per row

        QTest::newRow("one branch") << false << QStringList{"b2"} << QStringList{"b2:250:3"};
        // The answers come back in the reverse order, b3 at once, b2 after 100 ms and b1 after 300
        // ms, so rows kept in order of arrival would fail here.
        QTest::newRow("all branches, the slowest first")
            << true << QStringList{"b1", "b2", "b3"} << QStringList{"b1:100:2", "b2:250:3", "b3:0:0"};
        // The rows follow the order of the scope and are not sorted by identifier: b3 stays before
        // b1.
        QTest::newRow("all branches, another order")
            << true << QStringList{"b3", "b1"} << QStringList{"b3:0:0", "b1:100:2"};
        QTest::newRow("no branch") << false << QStringList{} << QStringList{};
    }

    void scopeSummaryKeepsEachBranchsAnswer()
    {
        QFETCH(bool, allBranches);
        QFETCH(QStringList, branchIds);
        QFETCH(QStringList, expected);
        AppFixture f;
        f.server.otherwise([&](const RecordedRequest &r) {
            const QString branch = branchOf(r, kSummaryPath);
            if (branch == QLatin1String("b1"))
                return ScriptedReply::json(200, summaryBody(100, 2)).after(300);
            if (branch == QLatin1String("b2"))
                return ScriptedReply::json(200, summaryBody(250, 3)).after(100);
            return ScriptedReply::json(200, summaryBody(0, 0));
        });
        // An empty list means no scope at all, whatever the flag says; first() below may only be
        // called on a list that has an entry.
        const BranchScope scope = branchIds.isEmpty() ? BranchScope::none()
            : allBranches                             ? BranchScope::all(branchIds)
                                                      : BranchScope::one(branchIds.first());
        const ScopeSummary s = awaitBlocking(loadScopeSummary(f.client(), scope, kWindow));
        QStringList rows;
        std::vector<SalesSummary> parts;
        for (const BranchSummary &b : s.branches) {
            rows << QStringLiteral("%1:%2:%3").arg(b.branchId).arg(b.summary.subtotal).arg(b.summary.salesCount);
            // The tax of one answer, not the running sum: each row must hold its own branch's
            // figures.
            QCOMPARE(b.summary.gstAmount, 1.5);
            parts.push_back(b.summary);
        }
        QCOMPARE(rows, expected);
        // With no branches this compares the total with the sum of an empty list.
        QCOMPARE(s.total, sumSummaries(parts));
        // One request per branch. This has to be checked before the loadSummary call below, which
        // sends requests of its own.
        QCOMPARE(f.server.requests().size(), branchIds.size());
        // The summary alone is the same total.
        QCOMPARE(awaitBlocking(loadSummary(f.client(), scope, kWindow)), s.total);
    }

    // "First" goes by the order of the branches, not by time: b2 fails at once and b1 only after
    // 200 ms, yet the error of b1 is the one reported.
    void firstFailureIsReportedOnceAllHaveFinished()
    {
        AppFixture f;
        f.server.otherwise([&](const RecordedRequest &r) {
            const QString branch = branchOf(r, kSummaryPath);
            if (branch == QLatin1String("b1"))
                return ScriptedReply::json(500, R"({"message":"Branch one is down"})").after(200);
            if (branch == QLatin1String("b2"))
                return ScriptedReply::json(503, R"({"message":"Branch two is down"})");
            return ScriptedReply::json(200, summaryBody(1, 1)).after(800);
        });
        // Started before the load, so that the time measured includes the whole 800 ms wait for
        // b3.
        QElapsedTimer clock;
        clock.start();
        const auto e = thrownBy<api::ApiException>(loadSummary(
            f.client(), BranchScope::all({QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}),
            kWindow));
        // Not before the slowest branch (b3, 800 ms) has answered.
        QVERIFY2(clock.elapsed() >= 800,
                 qPrintable(QStringLiteral("failed after %1 ms").arg(clock.elapsed())));
        QVERIFY(e);
        QCOMPARE(e->message(), QStringLiteral("Branch one is down"));
        QCOMPARE(e->statusCode(), 500);
        // All three branches are asked, even though two of them fail.
        QCOMPARE(f.server.requests().size(), 3);
    }

    // The reply is a 200, but "financials" is a list where an object is expected. The load must
    // end in a ReadError and not pass the answer off as figures of zero.
    void answerOfTheWrongShapeFailsTheLoad()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/analytics/summary/branch/b1"),
                    ScriptedReply::json(200, R"({"data":{"financials":[],"stats":{}}})"));
        QVERIFY(thrownBy<api::ReadError>(
            loadSummary(f.client(), BranchScope::one(QStringLiteral("b1")), kWindow)));
    }

    // There are two ways to have no branch to ask: none(), and all() with an empty list. Both must
    // behave alike.
    void noScopeAsksNothing_data()
    {
        QTest::addColumn<bool>("allBranches");
        QTest::newRow("no branch chosen") << false;
        QTest::newRow("a company without branches") << true;
    }

    void noScopeAsksNothing()
    {
        QFETCH(bool, allBranches);
        AppFixture f;
        const BranchScope scope = allBranches ? BranchScope::all({}) : BranchScope::none();
        QCOMPARE(awaitBlocking(loadSummary(f.client(), scope, kWindow)), SalesSummary{});
        QCOMPARE(awaitBlocking(loadTopProducts(f.client(), scope, kWindow)), TopProducts{});
        // Counted after both loads, so neither of them may have sent a request, not even the
        // all-time one that follows an empty product list elsewhere.
        QCOMPARE(f.server.requests().size(), 0);
    }

    // For a single branch the service's order is kept: revenues of 10, 90 and 50 are not sorted
    // again.
    void topProductsOfOneBranchAsSent()
    {
        AppFixture f;
        serveProducts(f, {{"b1", {{"p1", 10}, {"p2", 90}, {"p3", 50}}}}, {});
        const auto list
            = awaitBlocking(loadTopProducts(f.client(), BranchScope::one(QStringLiteral("b1")), kWindow));
        QCOMPARE(ids(list.products), (QStringList{"p1:10", "p2:90", "p3:50"}));
        QVERIFY(!list.allTime);
        QCOMPARE(f.server.requests().size(), 1);
        QCOMPARE(f.server.requests().first().path, kProductsPath + "b1");
        QCOMPARE(f.server.requests().first().query,
                 (Query{{"start", kStart}, {"end", kEnd}, {"limit", "5"}}));
    }

    // One branch shows the list as sent, 40 before 70, while several branches are merged and put
    // in order of revenue: 70, 40, 30. The limit per branch is 5 for one branch and 50 for
    // several.
    void emptyWindowFallsBackToAllTime_data()
    {
        QTest::addColumn<bool>("allBranches");
        QTest::addColumn<QStringList>("expected");
        QTest::addColumn<QString>("limit");
        QTest::newRow("one branch") << false << QStringList{"old1:40", "old2:70"} << "5";
        QTest::newRow("all branches") << true << QStringList{"old2:70", "old1:40", "old3:30"} << "50";
    }

    void emptyWindowFallsBackToAllTime()
    {
        QFETCH(bool, allBranches);
        QFETCH(QStringList, expected);
        QFETCH(QString, limit);
        AppFixture f;
        serveProducts(f, {}, {{"b1", {{"old1", 40}, {"old2", 70}}}, {"b2", {{"old3", 30}}}});
        const BranchScope scope = allBranches ? BranchScope::all({QStringLiteral("b1"), QStringLiteral("b2")})
                                              : BranchScope::one(QStringLiteral("b1"));
        const TopProducts shown = awaitBlocking(loadTopProducts(f.client(), scope, kWindow));
        QCOMPARE(ids(shown.products), expected);
        QVERIFY(shown.allTime);
        const int branches = allBranches ? 2 : 1;
        // Two rounds with one request per branch in each: 2 requests for one branch, 4 for two.
        QCOMPARE(f.server.requests().size(), 2 * branches);
        // The requests for the window all come before the all-time ones. Only the queries are
        // compared, so which branch comes first within a round is left open.
        for (int i = 0; i < branches; ++i)
            QCOMPARE(f.server.requests()[i].query,
                     (Query{{"start", kStart}, {"end", kEnd}, {"limit", limit}}));
        for (int i = branches; i < 2 * branches; ++i)
            QCOMPARE(f.server.requests()[i].query, (Query{{"limit", limit}}));
    }

    // Two requests and no more: when the all-time list is empty too, the load ends with an empty
    // result and does not fail.
    void emptyAllTimeGivesNothing()
    {
        AppFixture f;
        serveProducts(f, {}, {});
        const TopProducts shown = awaitBlocking(loadTopProducts(f.client(), BranchScope::one(QStringLiteral("b1")), kWindow));
        QVERIFY(shown.products.empty());
        QCOMPARE(f.server.requests().size(), 2);
    }

    // serveProducts cuts each list to the limit asked for, so a limit of 5 per branch would drop
    // "x" three times and it could never reach the top. That is why a merged list has to ask for
    // more than it shows.
    void allBranchesKeepAProductSixthInEachButFirstOverall()
    {
        AppFixture f;
        // "x" is each branch's sixth seller, and the best seller of all three together.
        QMap<QString, QList<Item>> inWindow;
        for (const QString b : {"b1", "b2", "b3"})
            inWindow.insert(
                b,
                {{b + "-1", 100}, {b + "-2", 90}, {b + "-3", 80}, {b + "-4", 70}, {b + "-5", 60}, {"x", 50}});
        serveProducts(f, inWindow, {});
        const auto list = awaitBlocking(loadTopProducts(
            f.client(), BranchScope::all({QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}),
            kWindow));
        // The three revenues of 50 for "x" add up to 150. After the three products at 100 there is
        // one place left among those at 90, and it goes to b1's, as equal revenues come out here
        // in the order b1, b2, b3.
        QCOMPARE(ids(list.products), (QStringList{"x:150", "b1-1:100", "b2-1:100", "b3-1:100", "b1-2:90"}));
        QVERIFY(!list.allTime);
        // One request per branch, because a window with products in it needs no all-time round.
        QCOMPARE(f.server.requests().size(), 3);
    }

    // The good answer of b1 is not shown as a partial list; the 404 of b2 fails the whole load.
    void topProductsFailureOfOneBranchFailsAll()
    {
        AppFixture f;
        f.server.otherwise([](const RecordedRequest &r) {
            if (branchOf(r, kProductsPath) == QLatin1String("b2"))
                return ScriptedReply::json(404, R"({"message":"Branch not found"})");
            return ScriptedReply::json(200, productsBody({{"p", 1}}));
        });
        const auto e = thrownBy<api::ApiException>(loadTopProducts(
            f.client(), BranchScope::all({QStringLiteral("b1"), QStringLiteral("b2")}), kWindow));
        QVERIFY(e);
        QCOMPARE(e->toString(), QStringLiteral("ApiException: Branch not found (Status: 404)"));
    }
};

// Creates the application object and runs the slots. The moc file included below is needed because
// the Q_OBJECT class stands in this .cpp file.
QTEST_MAIN(TestAnalyticsRepository)
#include "tst_analyticsrepository.moc"
