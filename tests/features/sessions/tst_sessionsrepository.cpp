// Shift lists and summaries against the scripted service: requests, the
// window, the envelope, enrichment, the summary cache and its clearing,
// shared and limited summary requests, failures.
#include "AppFixture.h"
#include "api/ApiException.h"
#include "api/JsonRead.h"
#include "features/sessions/SessionsRepository.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::sessions;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::RecordedRequest;
using test::ScriptedReply;
using test::thrownBy;
using namespace std::chrono_literals;

namespace {

// The window runs 24 hours from 06:00 UTC. Its start belongs to it and its end does not, which the
// edge cases below rely on.
const settings::ReportWindow kWindow{QDateTime::fromString("2024-05-01T06:00:00.000Z", Qt::ISODateWithMs),
                                     QDateTime::fromString("2024-05-02T06:00:00.000Z", Qt::ISODateWithMs)};

// A clock the test moves by hand.
struct ManualClock {
    std::chrono::steady_clock::time_point now{};
    // The returned function captures this, so the clock must outlive the repository that holds it
    // and must stay where it is. Moving now forward is then seen at the repository's next reading.
    SessionsRepository::Clock function()
    {
        return [this] { return now; };
    }
};

// Recorded paths carry the /api/v1 prefix, while the routes given to the server leave it out; this
// builds the recorded form for requestsTo.
QString summaryPath(const QString &branch, const QString &shift)
{
    return QStringLiteral("/api/v1/shifts/branch/%1/%2/summary").arg(branch, shift);
}

// Counts requests by exact path, whether they were answered well, failed or had no route.
int requestsTo(const AppFixture &f, const QString &path)
{
    int n = 0;
    for (const RecordedRequest &r : f.server.requests())
        n += r.path == path ? 1 : 0;
    return n;
}

// Returns the first start parameter of the query, or an empty string when the request has none.
QString startOf(const RecordedRequest &r)
{
    for (const auto &[name, value] : r.query)
        if (name == QLatin1String("start"))
            return value;
    return {};
}

// Goes by the end of the path, so it counts summary requests of all branches and shifts together
// and leaves list requests out.
int summaryRequests(const AppFixture &f)
{
    int n = 0;
    for (const RecordedRequest &r : f.server.requests())
        n += r.path.endsWith(QLatin1String("/summary")) ? 1 : 0;
    return n;
}

QStringList ids(const std::vector<ShiftSession> &list)
{
    QStringList out;
    for (const ShiftSession &s : list)
        out << s.id;
    return out;
}

QStringList ids(const ShiftList &list)
{
    return ids(list.shifts);
}

// The reference points into the list, so the list must outlive it. A missing shift ends the whole
// run through qFatal, which does not return, so no value is needed after the loop.
const ShiftSession &byId(const ShiftList &list, const QString &id)
{
    for (const ShiftSession &s : list.shifts) {
        if (s.id == id)
            return s;
    }
    qFatal("no shift %s", qPrintable(id));
}

// Puts the figures where the repository looks for them, under data and then sales: (120, 4) gives
// net_sales 120 and sale_count 4, which come back as netSales and salesCount.
QByteArray summaryJson(double net, int count)
{
    return QStringLiteral(R"({"data":{"sales":{"net_sales":%1,"sale_count":%2}}})")
        .arg(net)
        .arg(count)
        .toUtf8();
}

} // namespace

// Each test builds its own AppFixture and repository, so recorded requests and cached summaries do
// not carry over from one test or row to the next.
class TestSessionsRepository : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void branchListRequestAndWindow()
    {
        AppFixture f;
        // The six shifts cover both edges of the window, one millisecond on the inner or outer
        // side of them, a missing time and a missing id. The route is given with a plain space in
        // the branch id.
        f.server.on("GET", "/shifts/branch/b 1", ScriptedReply::json(200, R"({"shifts":[
                        {"id":"at-start","openedAt":"2024-05-01T06:00:00.000Z"},
                        {"id":"at-end","openedAt":"2024-05-02T06:00:00.000Z"},
                        {"id":"before","openedAt":"2024-05-01T05:59:59.999Z"},
                        {"id":"undated"},
                        {"openedAt":"2024-05-01T09:00:00.000Z"},
                        {"id":"late","openedAt":"2024-05-02T05:59:59.999Z"}]})"));
        SessionsRepository repo(f.client());
        const auto list = awaitBlocking(repo.loadBranchSessions("b 1", kWindow, QStringLiteral("Quay")));
        // Dated shifts come newest first and the undated one last. The shift at the window's end,
        // the one before its start and the one without an id are left out.
        QCOMPARE(ids(list), (QStringList{"late", "at-start", "undated"}));
        // The listed shifts name no branch, so the id and the name here come from the arguments of
        // the call.
        QCOMPARE(list.shifts[0].branchId, std::optional<QString>("b 1"));
        QCOMPARE(list.shifts[0].branchName, std::optional<QString>("Quay"));
        // Only "before" is counted; the shift at the end is left out without being counted.
        QCOMPARE(list.openedBefore.size(), size_t(1));

        QCOMPARE(f.server.requests().size(), 1);
        const RecordedRequest &r = f.server.requests().first();
        // The space must reach the service as %20, which only the raw path shows.
        QCOMPARE(r.rawPath, QByteArray("/api/v1/shifts/branch/b%201"));
        const QList<QPair<QString, QString>> query{{"start", "2024-05-01T06:00:00.000Z"},
                                                   {"end", "2024-05-02T06:00:00.000Z"}};
        QCOMPARE(r.query, query);
    }

    // Shifts the service sends that opened before the window are left out
    // and counted, over every branch of the scope; the window's edges, a
    // shift without an opening time and one without an id are not counted.
    void shiftsOpenedBeforeTheWindowAreCounted_data()
    {
        QTest::addColumn<QByteArray>("first");
        QTest::addColumn<QByteArray>("second");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<int>("openedBefore");
        const QByteArray none = "[]";
        QTest::newRow("opened before") << QByteArray(R"([{"id":"a","openedAt":"2024-05-01T05:59:59.999Z"}])")
                                       << none << QStringList{} << 1;
        QTest::newRow("inside") << QByteArray(R"([{"id":"a","openedAt":"2024-05-01T09:00:00.000Z"}])") << none
                                << QStringList{"a"} << 0;
        QTest::newRow("at the start") << QByteArray(R"([{"id":"a","openedAt":"2024-05-01T06:00:00.000Z"}])")
                                      << none << QStringList{"a"} << 0;
        QTest::newRow("at the end") << QByteArray(R"([{"id":"a","openedAt":"2024-05-02T06:00:00.000Z"}])")
                                    << none << QStringList{} << 0;
        QTest::newRow("no opening time") << QByteArray(R"([{"id":"a"}])") << none << QStringList{"a"} << 0;
        // Opened before the window, but without an id it is dropped before it can be counted.
        QTest::newRow("no id, before") << QByteArray(R"([{"openedAt":"2024-04-30T20:00:00.000Z"}])") << none
                                       << QStringList{} << 0;
        // The counts of both branches add up: a from the first, c and d from the second make 3,
        // and only b is listed.
        QTest::newRow("before in both branches")
            << QByteArray(R"([{"id":"a","openedAt":"2024-04-30T20:00:00.000Z"},
                              {"id":"b","openedAt":"2024-05-01T07:00:00.000Z"}])")
            << QByteArray(R"([{"id":"c","openedAt":"2024-04-01T08:00:00.000Z"},
                              {"id":"d","openedAt":"2024-05-01T05:00:00.000Z"}])")
            << QStringList{"b"} << 3;
    }

    void shiftsOpenedBeforeTheWindowAreCounted()
    {
        QFETCH(QByteArray, first);
        QFETCH(QByteArray, second);
        QFETCH(QStringList, ids);
        QFETCH(int, openedBefore);
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1", ScriptedReply::json(200, first));
        f.server.on("GET", "/shifts/branch/b2", ScriptedReply::json(200, second));
        // The scope load asks for a summary of the shifts it keeps, and those requests land here.
        f.server.otherwise([](const RecordedRequest &) { return ScriptedReply::json(200, summaryJson(5, 1)); });
        SessionsRepository repo(f.client());
        const ShiftList list
            = awaitBlocking(repo.loadSessionsForScope({{"b1", "Quay"}, {"b2", std::nullopt}}, kWindow));
        // The fetched column ids hides the helper of the same name inside this function, hence the
        // leading colons.
        QCOMPARE(::ids(list), ids);
        QCOMPARE(int(list.openedBefore.size()), openedBefore);
    }

    void branchListEnvelopes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("ids");
        // 1714557600 is 10:00 UTC on 1 May 2024 in seconds, inside the window. Read as
        // milliseconds it would fall in January 1970 and the shift would be left out.
        QTest::newRow("legacy bare array, seconds")
            << QByteArray(R"([{"_id":"S-1","opened_at":1714557600}])") << QStringList{"S-1"};
        // An empty list nested under data does not end the search, so items is read next. The
        // numeric identifier 2 becomes the text "2".
        QTest::newRow("nested and empty, then items")
            << QByteArray(R"({"data":{"shifts":[]},"items":[{"sessionId":2}]})") << QStringList{"2"};
        // Unlike the nested case, an empty shifts list at the top level is taken as the answer,
        // and the filled data beside it is not read.
        QTest::newRow("empty shifts before data")
            << QByteArray(R"({"shifts":[],"data":[{"id":"x"}]})") << QStringList{};
        // An object without a list reads as no shifts, not as a failure.
        QTest::newRow("no list at all") << QByteArray(R"({"message":"ok"})") << QStringList{};
    }

    void branchListEnvelopes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QStringList, ids);
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1", ScriptedReply::json(200, body));
        SessionsRepository repo(f.client());
        QCOMPARE(::ids(awaitBlocking(repo.loadBranchSessions("b1", kWindow, std::nullopt))), ids);
    }

    void branchListFailures()
    {
        AppFixture f;
        // One entry that is no object fails the whole list: s1 is fine, but it is not returned
        // without the 5.
        f.server.on("GET", "/shifts/branch/b1", ScriptedReply::json(200, R"({"shifts":[{"id":"s1"},5]})"));
        f.server.on("GET", "/shifts/branch/b2", ScriptedReply::json(403, R"({"message":"Not your branch"})"));
        SessionsRepository repo(f.client());
        QVERIFY(thrownBy<api::ReadError>(repo.loadBranchSessions("b1", kWindow, std::nullopt)));
        const auto e = thrownBy<api::ApiException>(repo.loadBranchSessions("b2", kWindow, std::nullopt));
        QVERIFY(e);
        // Status and message of the service's refusal must both survive, so that callers can tell
        // a 403 from other failures and show the service's own words.
        QCOMPARE(e->statusCode(), std::optional(403));
        QCOMPARE(e->message(), QStringLiteral("Not your branch"));
    }

    // Age runs from when the summary was stored, and a hit does not renew it. The reads at 10 s
    // and 30 s are served from the cache; one microsecond later a new request goes out, although
    // the last hit was just then.
    void summaryIsCachedForThirtySeconds()
    {
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1/s9/summary", ScriptedReply::json(200, summaryJson(120, 4)));
        ManualClock clock;
        SessionsRepository repo(f.client(), clock.function());
        QCOMPARE(awaitBlocking(repo.loadShiftSummary("b1", "s9")).netSales, 120.0);
        clock.now += 10s;
        QCOMPARE(awaitBlocking(repo.loadShiftSummary("b1", "s9")).salesCount, qint64(4));
        clock.now += 20s; // exactly 30 s old: still fresh
        awaitBlocking(repo.loadShiftSummary("b1", "s9"));
        QCOMPARE(summaryRequests(f), 1);
        // The smallest step used here past 30 s, which pins the limit as still fresh at exactly 30
        // s and stale beyond it.
        clock.now += 1us;
        awaitBlocking(repo.loadShiftSummary("b1", "s9"));
        QCOMPARE(summaryRequests(f), 2);
        // Kept per branch and shift.
        QVERIFY(thrownBy<api::ApiException>(repo.loadShiftSummary("b2", "s9"))); // no route: 404
        QCOMPARE(requestsTo(f, summaryPath("b2", "s9")), 1);
        // Two requests for b1 and the failed one for b2: the same shift id in another branch did
        // not hit b1's entry.
        QCOMPARE(summaryRequests(f), 3);
    }

    // Both loads come well within thirty seconds, so only the clearing can explain the second
    // request.
    void clearingTheCacheAsksAgain()
    {
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1/s9/summary", ScriptedReply::json(200, summaryJson(120, 4)));
        SessionsRepository repo(f.client());
        awaitBlocking(repo.loadShiftSummary("b1", "s9"));
        repo.clearSummaryCache();
        awaitBlocking(repo.loadShiftSummary("b1", "s9"));
        QCOMPARE(summaryRequests(f), 2);
    }

    // Four of the rows answer with status 200. A body that cannot be read as a summary object has
    // to count as a failure too, or an empty summary would be cached for thirty seconds.
    void failuresAreNotCached_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::newRow("server error")
            << 500 << QByteArray(R"({"message":"down"})") << QByteArray("application/json");
        QTest::newRow("an array") << 200 << QByteArray("[]") << QByteArray("application/json");
        QTest::newRow("a JSON text") << 200 << QByteArray(R"("ok")") << QByteArray("application/json");
        QTest::newRow("not JSON") << 200 << QByteArray("<html>ok</html>") << QByteArray("text/html");
        QTest::newRow("empty body") << 200 << QByteArray() << QByteArray("application/json");
    }

    void failuresAreNotCached()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1/s9/summary", ScriptedReply::text(status, body, contentType));
        SessionsRepository repo(f.client());
        // The rows fail in different ways, so the test asks only for some exception and leaves its
        // type open.
        QVERIFY_THROWS_EXCEPTION(std::exception, awaitBlocking(repo.loadShiftSummary("b1", "s9")));
        // Giving the same route again replaces its answer, so the next load can succeed.
        f.server.on("GET", "/shifts/branch/b1/s9/summary", ScriptedReply::json(200, summaryJson(75, 2)));
        QCOMPARE(awaitBlocking(repo.loadShiftSummary("b1", "s9")).netSales, 75.0);
        // A cached failure would have left this at 1 and made the load above fail again.
        QCOMPARE(summaryRequests(f), 2);
    }

    // Clearing must also cover a request still under way. Otherwise its late answer would fill the
    // cache with figures from before the clear, and the next load would be served those.
    void aRequestStartedBeforeAClearIsNotStored()
    {
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1/s9/summary",
                    ScriptedReply::json(200, summaryJson(120, 4)).after(150));
        SessionsRepository repo(f.client());
        auto before = repo.loadShiftSummary("b1", "s9");
        // Waits until the request is on record, so that the clear falls between sending and the
        // answer, which is held back for 150 ms.
        QTRY_COMPARE(summaryRequests(f), 1);
        repo.clearSummaryCache();
        // The load that was waiting still gets its answer; only the storing is skipped.
        QCOMPARE(awaitBlocking(std::move(before)).netSales, 120.0);
        f.server.on("GET", "/shifts/branch/b1/s9/summary", ScriptedReply::json(200, summaryJson(130, 5)));
        // 130 can come only from a new request. Had the late answer been stored, this would be
        // 120.
        QCOMPARE(awaitBlocking(repo.loadShiftSummary("b1", "s9")).netSales, 130.0);
        QCOMPARE(summaryRequests(f), 2);
    }

    // While a summary is being fetched, further loads of the same branch and shift wait for that
    // request instead of sending their own.
    void loadsWantingOneSummaryShareOneRequest()
    {
        AppFixture f;
        // The delay keeps the request open long enough for the second load to join it; with a
        // quick answer the cache could serve it and prove nothing about sharing.
        f.server.on("GET", "/shifts/branch/b1/s9/summary",
                    ScriptedReply::json(200, summaryJson(120, 4)).after(100));
        SessionsRepository repo(f.client());
        auto first = repo.loadShiftSummary("b1", "s9");
        auto second = repo.loadShiftSummary("b1", "s9");
        // Awaited in reverse order, so the result must not depend on the load that sent the
        // request being read first.
        QCOMPARE(awaitBlocking(std::move(second)).netSales, 120.0);
        QCOMPARE(awaitBlocking(std::move(first)).netSales, 120.0);
        QCOMPARE(summaryRequests(f), 1);

        // A shared failure reaches every load, and the next load asks again.
        f.server.on("GET", "/shifts/branch/b1/s8/summary",
                    ScriptedReply::json(500, R"({"message":"x"})").after(100));
        auto a = repo.loadShiftSummary("b1", "s8");
        auto b = repo.loadShiftSummary("b1", "s8");
        QVERIFY(thrownBy<api::ApiException>(std::move(a)));
        QVERIFY(thrownBy<api::ApiException>(std::move(b)));
        // One request for two failed loads: the failure was passed on to both.
        QCOMPARE(requestsTo(f, summaryPath("b1", "s8")), 1);
    }

    // With a limit of 2 and answers that hang, two summary requests hold both places and the other
    // five shifts wait their turn.
    void summaryRequestsAreLimited()
    {
        AppFixture f;
        // Builds s0 to s6, opened hourly from 10:00 to 16:00, all inside the window. The first
        // placeholder is the comma, left empty for the first shift.
        QByteArray shifts = "[";
        for (int i = 0; i < 7; ++i)
            shifts += QStringLiteral(R"(%1{"id":"s%2","openedAt":"2024-05-01T1%2:00:00Z"})")
                          .arg(i ? "," : "")
                          .arg(i)
                          .toUtf8();
        f.server.on("GET", "/shifts/branch/b1", ScriptedReply::json(200, shifts + "]"));
        f.server.otherwise([](const RecordedRequest &) { return ScriptedReply::hang(); });
        // The third argument is the number of summary requests allowed at one time.
        SessionsRepository repo(f.client(), {}, 2);
        auto load = repo.loadSessionsForScope({{"b1", "Quay"}}, kWindow);
        QTRY_COMPARE(summaryRequests(f), 2);
        QVERIFY(f.settle()); // a third would be on record by now
        QCOMPARE(summaryRequests(f), 2);

        // The hung ones fail; the rest go two by two and are answered.
        f.server.otherwise(
            [](const RecordedRequest &) { return ScriptedReply::json(200, summaryJson(10, 1)); });
        // Cancelling frees both places and the waiting requests follow, so the answering reply has
        // to be set before this; requests sent earlier would hang like the first two.
        f.client().cancelAll();
        const auto list = awaitBlocking(std::move(load));
        // Two cancelled and five answered make 7; the cancelled ones are not sent again.
        QCOMPARE(summaryRequests(f), 7);
        // A shift whose summary failed stays in the list, only without totals.
        QCOMPARE(list.shifts.size(), size_t(7));
        int enriched = 0;
        for (const ShiftSession &s : list.shifts)
            enriched += s.hasTotals ? 1 : 0;
        // 7 shifts less the 2 whose requests were cancelled.
        QCOMPARE(enriched, 5);
    }

    // Follows a whole scope load: both lists are read, joined newest first, and each shift is then
    // filled from its summary. The three shifts cover a good summary, a failed one and one of the
    // wrong shape; neither of the last two fails the load.
    void scopeLoadsEveryBranchAndEnriches()
    {
        AppFixture f;
        // The 80 ms delay makes b1's list arrive after b2's, so the order checked below cannot
        // come from the order of arrival.
        f.server.on("GET", "/shifts/branch/b1",
                    ScriptedReply::json(
                        200, R"({"shifts":[{"id":"s1","openedAt":"2024-05-01T08:00:00Z","status":"closed"},
                                                 {"id":"s2","openedAt":"2024-05-01T12:00:00Z","totalSales":40}]})")
                        .after(80));
        f.server.on(
            "GET", "/shifts/branch/b2",
            ScriptedReply::json(200, R"([{"_id":"s3","branch":{"_id":"b2"},"opened_at":1714557600}])"));
        f.server.on("GET", "/shifts/branch/b1/s1/summary", ScriptedReply::json(200, summaryJson(250, 3)));
        // s2 is listed with totalSales 40, so there is something to fall back on when its summary
        // fails.
        f.server.on("GET", "/shifts/branch/b1/s2/summary", ScriptedReply::json(500, R"({"message":"down"})"));
        f.server.on("GET", "/shifts/branch/b2/s3/summary", ScriptedReply::json(200, "[]"));
        SessionsRepository repo(f.client());
        const auto list
            = awaitBlocking(repo.loadSessionsForScope({{"b1", "Quay"}, {"b2", std::nullopt}}, kWindow));
        QCOMPARE(ids(list), (QStringList{"s2", "s3", "s1"})); // 12:00, 10:00, 08:00 UTC
        // s1 was listed without figures; 250 and 3 come from its summary.
        QCOMPARE(byId(list, "s1").totalSales, 250.0);
        QCOMPARE(byId(list, "s1").ordersCount, qint64(3));
        QCOMPARE(byId(list, "s1").branchName, std::optional<QString>("Quay"));
        QCOMPARE(byId(list, "s2").totalSales, 40.0); // as listed
        QVERIFY(byId(list, "s2").hasTotals);
        QVERIFY(!byId(list, "s3").hasTotals); // its summary was no object
        // The scope gave b2 no name and its listed branch has only an id, so the name stays unset.
        QCOMPARE(byId(list, "s3").branchName, std::nullopt);
    }

    // Summaries fetched by one scope load serve the next one too.
    void aSecondLoadIsServedFromTheCache()
    {
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1",
                    ScriptedReply::json(200, R"([{"id":"s1","openedAt":"2024-05-01T08:00:00Z"},
                                                 {"id":"s2","openedAt":"2024-05-01T09:00:00Z"}])"));
        f.server.otherwise(
            [](const RecordedRequest &) { return ScriptedReply::json(200, summaryJson(5, 1)); });
        ManualClock clock;
        SessionsRepository repo(f.client(), clock.function());
        awaitBlocking(repo.loadSessionsForScope({{"b1", "Quay"}}, kWindow));
        clock.now += 10s;
        const auto second = awaitBlocking(repo.loadSessionsForScope({{"b1", "Quay"}}, kWindow));
        // Still the two of the first load: ten seconds later both summaries are fresh.
        QCOMPARE(summaryRequests(f), 2);
        QCOMPARE(byId(second, "s2").totalSales, 5.0);
        repo.clearSummaryCache();
        awaitBlocking(repo.loadSessionsForScope({{"b1", "Quay"}}, kWindow));
        // After clearing, both are asked for again: 2 + 2 = 4.
        QCOMPARE(summaryRequests(f), 4);
    }

    // A long window asks for the newest shifts' summaries only; an older
    // shift takes a summary the cache already holds (its card asked).
    void onlyTheNewestShiftsAreEnrichedByRequest()
    {
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1",
                    ScriptedReply::json(200, R"([{"id":"s1","openedAt":"2024-05-01T08:00:00Z"},
                                                 {"id":"s2","openedAt":"2024-05-01T09:00:00Z"},
                                                 {"id":"s3","openedAt":"2024-05-01T10:00:00Z"},
                                                 {"id":"s4","openedAt":"2024-05-01T11:00:00Z"}])"));
        f.server.otherwise(
            [](const RecordedRequest &) { return ScriptedReply::json(200, summaryJson(5, 1)); });
        // The fourth argument caps how many shifts a scope load may ask summaries for; the third
        // limits only how many requests run at once.
        SessionsRepository repo(f.client(), {}, SessionsRepository::kMaxSummaryRequests, 2);
        auto list = awaitBlocking(repo.loadSessionsForScope({{"b1", "Quay"}}, kWindow));
        // The cap does not shorten the list: all four shifts are returned.
        QCOMPARE(ids(list), (QStringList{"s4", "s3", "s2", "s1"}));
        // Newest first, the cap of 2 covers s4 and s3.
        QCOMPARE(summaryRequests(f), 2);
        QVERIFY(byId(list, "s4").hasTotals && byId(list, "s3").hasTotals);
        QVERIFY(!byId(list, "s2").hasTotals && !byId(list, "s1").hasTotals);

        // A single summary load is not held back by the cap, so it puts s1 into the cache.
        awaitBlocking(repo.loadShiftSummary("b1", "s1"));
        list = awaitBlocking(repo.loadSessionsForScope({{"b1", "Quay"}}, kWindow));
        // 2 from the first scope load and 1 for s1; the second scope load sends no summary
        // request.
        QCOMPARE(summaryRequests(f), 3); // s4 and s3 from the cache too
        QCOMPARE(byId(list, "s1").totalSales, 5.0);
        // s2 is neither among the two newest nor in the cache, so it stays without totals.
        QVERIFY(!byId(list, "s2").hasTotals);
    }

    // The first failure is the first in time, not in the order of the scope: b1 stands first but
    // fails after 150 ms, while b2 fails at once, so b2's message is the one thrown.
    void aFailingBranchFailsTheLoadWithTheFirstFailure()
    {
        AppFixture f;
        f.server.on("GET", "/shifts/branch/b1",
                    ScriptedReply::json(500, R"({"message":"slow failure"})").after(150));
        f.server.on("GET", "/shifts/branch/b2", ScriptedReply::json(404, R"({"message":"fast failure"})"));
        // A good branch does not rescue the load. Its s1 would lead to a summary request if
        // enrichment began, which the count below rules out.
        f.server.on("GET", "/shifts/branch/b3", ScriptedReply::json(200, R"([{"id":"s1"}])"));
        SessionsRepository repo(f.client());
        const auto e = thrownBy<api::ApiException>(repo.loadSessionsForScope(
            {{"b1", std::nullopt}, {"b2", std::nullopt}, {"b3", std::nullopt}}, kWindow));
        QVERIFY(e);
        QCOMPARE(e->message(), QStringLiteral("fast failure"));
        QCOMPARE(f.server.requests().size(), 3); // every branch finished; no summary asked for
    }

    // An empty scope gives an empty list instead of an error, and nothing is sent.
    void noBranchesNoRequest()
    {
        AppFixture f;
        SessionsRepository repo(f.client());
        const ShiftList none = awaitBlocking(repo.loadSessionsForScope({}, kWindow));
        QVERIFY(none.shifts.empty());
        QVERIFY(none.openedBefore.empty());
        QCOMPARE(f.server.requests().size(), 0);
    }

    // A tick reads only from ten minutes before the newest opening held
    // and merges what is sent by branch and identifier: a running shift
    // sent again as closed is taken as sent, a new one comes first, one
    // that opened in that part and is no longer sent is gone, the older
    // ones stay as held, and a shift sent that opened before the whole
    // window is still left out and counted. A refresh reads the window whole.
    void aTickReadsTheNewestPartAndMergesIt()
    {
        AppFixture f;
        // Read once, so that the openings, the window and the expected start below all derive from
        // the same moment and can be compared exactly.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        const auto at = [&](int minutesAgo) { return now.addSecs(-60 * minutesAgo).toString(Qt::ISODateWithMs); };
        // Opens 1440 minutes ago, so a shift from 2000 minutes ago lies before it and one from 600
        // minutes ago inside it.
        const settings::ReportWindow window{now.addDays(-1), now.addDays(1)};
        // Switches the one route between the answer for the whole window and the answer for a
        // tick; the handler reads it by reference at each request.
        bool ticked = false;
        f.server.on("GET", "/shifts/branch/b1", [&](const RecordedRequest &r) {
            // On a tick the newest opening held is that of "dropped", 30 minutes ago, so the start
            // must be 40 minutes ago. Any other start gets a 400 that repeats it, which fails the
            // load.
            const QString start = startOf(r);
            if (!ticked)
                return ScriptedReply::json(200, QStringLiteral(R"([
                    {"id":"running","openedAt":"%1"},
                    {"id":"dropped","openedAt":"%2"},
                    {"id":"old","openedAt":"%3","status":"closed"},
                    {"id":"early","openedAt":"%4"}])")
                                                    .arg(at(120), at(30), at(600), at(2000))
                                                    .toUtf8());
            // Asked from ten minutes before the newest opening held.
            if (start != settings::toWireTime(now.addSecs(-60 * 40)))
                return ScriptedReply::json(400, QStringLiteral(R"({"message":"start %1"})").arg(start).toUtf8());
            // "running" and "early" opened before the part asked for but are sent all the same,
            // now closed. "dropped" and "old" are both missing, and only the opening time tells
            // which of them is gone.
            return ScriptedReply::json(200, QStringLiteral(R"([
                {"id":"new","openedAt":"%1"},
                {"id":"running","openedAt":"%2","closedAt":"%3"},
                {"id":"early","openedAt":"%4","closedAt":"%3"}])")
                                                .arg(at(5), at(120), at(1), at(2000))
                                                .toUtf8());
        });
        // The 0 keeps scope loads from asking for summaries, so the requests recorded here are
        // list requests and the index used further down finds the right one.
        SessionsRepository repo(f.client(), {}, SessionsRepository::kMaxSummaryRequests, 0);
        company::Branch quay;
        quay.id = QStringLiteral("b1");
        quay.name = QStringLiteral("Quay");
        const company::ScopeTarget target{false, {quay}};
        // Nothing is held yet, so the window is read whole and this list becomes the base for the
        // tick.
        const ShiftList whole
            = awaitBlocking(repo.loadSessions({target, window, data::LoadReason::first}, std::nullopt));
        // Opened 30, 120 and 600 minutes ago, so newest first.
        QCOMPARE(ids(whole.shifts), (QStringList{"dropped", "running", "old"}));
        QCOMPARE(ids(whole.openedBefore), QStringList{"early"});

        ticked = true;
        const ShiftList merged = awaitBlocking(repo.loadSessions({target, window, data::LoadReason::tick}, whole));
        // "dropped" opened 30 minutes ago, inside the 40 minutes read, so its absence removes it.
        // "old" opened 600 minutes ago, outside that part, so it stays.
        QCOMPARE(ids(merged.shifts), (QStringList{"new", "running", "old"}));
        // The copy sent replaces the one held, although the shift opened before the part that was
        // read.
        QVERIFY(byId(merged, "running").closedAt);
        QCOMPARE(byId(merged, "old").status, std::optional<QString>("closed"));
        // "early" was already counted by the first load and is sent again; matching keeps it at
        // one entry instead of two.
        QCOMPARE(ids(merged.openedBefore), QStringList{"early"});
        // The counted shift is replaced by the newer copy as well, not just kept.
        QVERIFY(merged.openedBefore.front().closedAt);

        // An explicit refresh asks for the whole window again.
        ticked = false;
        // The count so far is the index of the next request, the one the refresh sends.
        const qsizetype before = f.server.requests().size();
        const ShiftList again = awaitBlocking(repo.loadSessions({target, window, data::LoadReason::refresh}, merged));
        // "dropped" is back and "new" is gone: a refresh takes the answer as it is and merges
        // nothing from the list passed in.
        QCOMPARE(ids(again.shifts), (QStringList{"dropped", "running", "old"}));
        QCOMPARE(startOf(f.server.requests().at(before)), settings::toWireTime(window.start));
    }
};

// Runs the tests with a core application only, which gives the requests their event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestSessionsRepository)
#include "tst_sessionsrepository.moc"
