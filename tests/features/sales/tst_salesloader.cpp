// Loading sales from the service over loopback HTTP: the request of each
// branch and its query order, the branches asked together, a failing
// branch failing the whole load, and the client's error mapping kept for
// undecoded answers.
#include "AppFixture.h"
#include "Gzip.h"
#include "api/ApiException.h"
#include "api/Failure.h"
#include "api/JsonRead.h"
#include "app/core/AppContext.h"
#include "features/sales/SalesRepository.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::sales;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ScriptedReply;
using test::thrownBy;

namespace {

// Loads sales through SalesRepository from a scripted server and checks both ends: the requests
// the server recorded, and the list or exception that comes back. Tests set what each branch's
// route answers before they ask. fetchBranchSales reads one branch and keeps all it is sent, while
// loadSalesForScope asks several, cuts to the window and joins their sales newest first. The last
// test drives the application's own holder instead, whose ticks and reloads ask for different
// parts of the window. Results arrive later, so they are taken with awaitBlocking, thrownBy or the
// QTRY macros.
const settings::ReportWindow kWindow{QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC),
                                     QDateTime(QDate(2024, 3, 6), QTime(10, 0), Qt::UTC)};

// Joined as plain text without escaping, so ids and times must contain no quotes or backslashes.
// The total is the same throughout because the tests here look at ids, order and branches.
QByteArray sale(const char *id, const char *createdAt)
{
    return QByteArray(R"({"_id":")") + id + R"(","created_at":")" + createdAt + R"(","total":1})";
}

// `count` sales of one day, newest last: s0, s1, …
QByteArray manySales(int count)
{
    QByteArray body = "{\"sales\":[";
    // Sale i falls i seconds after 10:00:00: 19999 gives hour 10 + 5, minute 333 % 60 = 33 and
    // second 19, so 15:33:19. Above 50,400 sales the hour would pass 23. Times rise with i, so a
    // list sorted newest first comes out reversed.
    for (int i = 0; i < count; ++i)
        body += (i ? "," : "") + QByteArray(R"({"_id":"s)") + QByteArray::number(i)
            + R"(","created_at":"2024-03-05T)" + QByteArray::number(10 + i / 3600).rightJustified(2, '0')
            + ":" + QByteArray::number(i / 60 % 60).rightJustified(2, '0') + ":"
            + QByteArray::number(i % 60).rightJustified(2, '0')
            + R"(Z","total":1,"items":[{"name":"Tea","qty":2}]})";
    return body + "]}";
}

QStringList idsOf(const std::vector<Sale> &sales)
{
    QStringList ids;
    for (const Sale &s : sales)
        ids << s.id.toString();
    return ids;
}

// Takes what follows the last slash, so "/sales/branch/b1" gives "b1". It suits only paths that
// end in the branch.
QString branchOf(const test::RecordedRequest &r)
{
    return r.path.section(QLatin1Char('/'), -1);
}

} // namespace

// Each test has its own fixture, declared before the repository that works through its client, so
// the repository is destroyed first. Setting a route again replaces its earlier answer.
class TestSalesLoader : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The start of the window belongs to it and the end does not: of the four sales, the one at
    // 10:00:00 on the first day stays, while the one a second earlier and the one at exactly
    // 10:00:00 the next day go. The cut is made after the answer, as the server here sends all
    // four.
    void oneBranchInsideTheWindowNewestFirst()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/sales/branch/b1"),
                    ScriptedReply::json(200,
                                        "[" + sale("early", "2024-03-05T09:59:59Z") + ","
                                            + sale("start", "2024-03-05T10:00:00Z") + ","
                                            + sale("noon", "2024-03-05T12:00:00Z") + ","
                                            + sale("end", "2024-03-06T10:00:00Z") + "]"));
        SalesRepository repo(f.client());
        // The stamp in the query is the clock time in milliseconds when the request is made, so it
        // is checked against readings taken before and after the call.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const auto sales = awaitBlocking(repo.loadSalesForScope({QStringLiteral("b1")}, kWindow));
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(idsOf(sales), (QStringList{"noon", "start"}));

        QCOMPARE(f.server.requests().size(), 1);
        const test::RecordedRequest &r = f.server.requests().first();
        QCOMPARE(r.method, QByteArray("GET"));
        QCOMPARE(r.query.size(), 3);
        // Entries are checked by position, so the order of the query is fixed too. The window is
        // in UTC, which keeps these texts the same in every time zone.
        QCOMPARE(r.query[0], (QPair<QString, QString>("start", "2024-03-05T10:00:00.000Z")));
        QCOMPARE(r.query[1], (QPair<QString, QString>("end", "2024-03-06T10:00:00.000Z")));
        QCOMPARE(r.query[2].first, QStringLiteral("_"));
        const qint64 stamp = r.query[2].second.toLongLong();
        QVERIFY(stamp >= before && stamp <= after);
    }

    // Sales from 2020 and 2030 both stay, even when kWindow is passed, where loadSalesForScope
    // would drop them. The list is still sorted newest first, and it is found although it sits two
    // levels deep under "data".
    void fetchWithoutWindowSendsOnlyTheStampAndKeepsEverySale()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/sales/branch/b1"),
                    ScriptedReply::json(200,
                                        R"({"data":{"sales":[)" + sale("old", "2020-01-01T00:00:00Z") + ","
                                            + sale("new", "2030-01-01T00:00:00Z") + "]}}"));
        SalesRepository repo(f.client());
        QCOMPARE(idsOf(awaitBlocking(repo.fetchBranchSales(QStringLiteral("b1"), std::nullopt))),
                 (QStringList{"new", "old"}));
        QCOMPARE(f.server.requests().first().query.size(), 1);
        QCOMPARE(f.server.requests().first().query[0].first, QStringLiteral("_"));
        // With a window: asked for, but not cut.
        QCOMPARE(awaitBlocking(repo.fetchBranchSales(QStringLiteral("b1"), kWindow)).size(), size_t(2));
        QCOMPARE(f.server.requests().last().query.size(), 3);
    }

    // A long answer is decoded as it comes, in pieces, to the same list; an
    // answer cut off halfway fails rather than showing the sales before the cut.
    void anAnswerInPiecesIsTheWholeAnswer()
    {
        AppFixture f;
        QByteArray body = "{\"sales\":[";
        QStringList ids;
        // All 3000 sales carry the same time, so sorting newest first meets nothing but ties and
        // has to keep the order of the answer. A sort that is not stable would fail the comparison
        // below.
        for (int i = 0; i < 3000; ++i) {
            const QByteArray id = "s" + QByteArray::number(i);
            body += (i ? "," : "") + sale(id.constData(), "2024-03-05T12:00:00Z");
            ids << QString::fromLatin1(id);
        }
        body += "]}";
        // The body is about 185,000 bytes, so pieces of 8192 make 23 of them, cut without regard
        // to where a sale ends. The decoder has to carry a half-read sale over to the next piece.
        f.server.on("GET", QStringLiteral("/sales/branch/b1"), ScriptedReply::json(200, body).trickled(8192, 1));
        SalesRepository repo(f.client());
        QCOMPARE(idsOf(awaitBlocking(repo.fetchBranchSales(QStringLiteral("b1"), std::nullopt))), ids);

        f.server.on("GET", QStringLiteral("/sales/branch/b1"), ScriptedReply::json(200, body).cutHalfway());
        QVERIFY(thrownBy<api::ApiException>(repo.fetchBranchSales(QStringLiteral("b1"), std::nullopt)).has_value());
    }

    // A compressed answer is inflated on the decoding worker to the same
    // list, under the client's bound on the answer (counted inflated); a
    // broken one fails as unreadable and one in a coding not read fails
    // without a sale shown.
    void compressedAnswers_data()
    {
        QTest::addColumn<QByteArray>("coding");
        QTest::addColumn<QByteArray>("wire");
        QTest::addColumn<int>("action"); // 0 whole, 1 trickled, 2 cut halfway
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("failure"); // as a screen shows it; empty: the list
        const QByteArray body = manySales(20000);
        const QByteArray zipped = test::gzipped(body);
        // Sixteen bytes are inverted in the middle. The gzip header stays whole, so the failure
        // comes only once inflating is under way.
        QByteArray corrupt = zipped;
        for (qsizetype i = corrupt.size() / 2; i < corrupt.size() / 2 + 16; ++i)
            corrupt[i] = char(~corrupt[i]);
        // A valid empty list with 64 MiB of blanks inside, which shrinks to very little on the
        // wire. A bound that counted received bytes would not notice it.
        const QByteArray bomb = test::gzipped("[" + QByteArray(64 * 1024 * 1024, ' ') + "]");
        // 1 GiB is more than any body tested with it inflates to, so rows that use it fail for
        // reasons other than size.
        const qint64 unbound = qint64(1) << 30;
        const QString unreadable = QStringLiteral(
            "ApiException: The service sent an answer that could not be read (Status: null)");
        const QString tooLarge
            = QStringLiteral("ApiException: The service's answer is too large (Status: null)");
        const QByteArray gzip("gzip");
        QTest::newRow("plain") << QByteArray() << body << 0 << unbound << QString();
        QTest::newRow("identity") << QByteArray("identity") << body << 1 << unbound << QString();
        QTest::newRow("gzip") << gzip << zipped << 0 << unbound << QString();
        QTest::newRow("gzip in pieces") << gzip << zipped << 1 << unbound << QString();
        // Here the transfer itself breaks off, so the failure is the one for a lost connection and
        // not the one for unreadable content.
        QTest::newRow("gzip cut off")
            << gzip << zipped << 2 << unbound
            << QStringLiteral("ApiException: No internet connection or unknown error "
                              "(Status: null)");
        QTest::newRow("gzip corrupt") << gzip << corrupt << 0 << unbound << unreadable;
        // Nine bytes short means the 8-byte gzip trailer and the last byte of compressed data are
        // gone. The HTTP answer is complete, so only the check at the end of inflating can tell.
        QTest::newRow("gzip ending early")
            << gzip << zipped.first(zipped.size() - 9) << 0 << unbound << unreadable;
        // One byte less than the body needs, which pins the bound exactly. In the next row the
        // compressed bytes are far fewer than the bound, and it fails because the inflated ones
        // are counted.
        QTest::newRow("plain past the bound") << QByteArray() << body << 0 << body.size() - 1 << tooLarge;
        QTest::newRow("gzip past the bound") << gzip << zipped << 0 << body.size() - 1 << tooLarge;
        QTest::newRow("gzip bomb") << gzip << bomb << 1 << qint64(4 * 1024 * 1024) << tooLarge;
        // The body is plain, readable JSON, but the answer names a coding that is not read, so it
        // fails instead of being tried as it is.
        QTest::newRow("unknown coding") << QByteArray("zstd") << body << 0 << unbound << unreadable;
    }

    void compressedAnswers()
    {
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, wire);
        QFETCH(int, action);
        QFETCH(qint64, limit);
        QFETCH(QString, failure);
        AppFixture f;
        // Set before the request, so that the bound applies to this answer. The first value is the
        // one the rows vary.
        f.client().setLimits({limit, 64 * 1024});
        ScriptedReply reply = test::codedJson(200, wire, coding);
        if (action == 1)
            reply = reply.trickled(16384, 1);
        else if (action == 2)
            reply = reply.cutHalfway();
        f.server.on("GET", QStringLiteral("/sales/branch/b1"), reply);
        SalesRepository repo(f.client());
        QString failed;
        std::vector<Sale> sales;
        // Every type of exception is caught, so an unexpected one shows up as a differing text.
        // ofCurrent takes no argument and works on the exception being handled, so it has to be
        // called inside the catch block.
        try {
            sales = awaitBlocking(repo.fetchBranchSales(QStringLiteral("b1"), std::nullopt));
        } catch (...) {
            failed = api::Failure::ofCurrent().shownText();
        }
        QCOMPARE(failed, failure);
        // When the fetch throws, the assignment never happens and the list stays empty. A row with
        // a failure therefore also shows that no part of the answer was handed over.
        QCOMPARE(sales.size(), size_t(failure.isEmpty() ? 20000 : 0));
        if (failure.isEmpty())
            QCOMPARE(idsOf(sales).first(), QStringLiteral("s19999"));
    }

    // An empty scope is a normal case: it gives an empty list without an error and without
    // touching the network.
    void noBranchesNoRequest()
    {
        AppFixture f;
        SalesRepository repo(f.client());
        QVERIFY(awaitBlocking(repo.loadSalesForScope({}, kWindow)).empty());
        QVERIFY(f.server.requests().isEmpty());
    }

    void allBranchesJoinedNewestFirst()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/sales/branch/b1"),
                    ScriptedReply::json(200,
                                        "[" + sale("b1-11h", "2024-03-05T11:00:00Z") + ","
                                            + sale("b1-out", "2024-03-07T11:00:00Z") + "]"));
        // b2 is held back by 100 ms, yet its 13:00 sale comes first and its 10:00 sale last: the
        // joined list goes by the time of sale, not by which branch answered first.
        f.server.on("GET", QStringLiteral("/sales/branch/b2"),
                    ScriptedReply::json(200,
                                        R"({"sales":[)" + sale("b2-13h", "2024-03-05T13:00:00Z") + ","
                                            + sale("b2-10h", "2024-03-05T10:00:00Z") + "]}")
                        .after(100));
        // A branch without sales adds nothing and is no failure.
        f.server.on("GET", QStringLiteral("/sales/branch/b3"),
                    ScriptedReply::json(200, R"({"data":{"sales":[]}})"));
        SalesRepository repo(f.client());
        const auto sales = awaitBlocking(repo.loadSalesForScope(
            {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}, kWindow));
        QCOMPARE(idsOf(sales), (QStringList{"b2-13h", "b1-11h", "b2-10h"}));
        QStringList asked;
        for (const auto &r : f.server.requests())
            asked << branchOf(r);
        // The requests go out together and may arrive in any order, so the names are sorted before
        // they are compared.
        asked.sort();
        QCOMPARE(asked, (QStringList{"b1", "b2", "b3"}));
    }

    // A till may write its own number, another spelling or nothing as its
    // branch: each sale is the asked branch's, under the owner's identifier
    // (the details and the export name one branch the same way).
    void salesBelongToTheBranchAsked()
    {
        AppFixture f;
        // m1 sends the number 40213, m2 the identifier itself and m3 nothing, and all three must
        // read as br_market. q1 sends "Quay" under the other spelling of the key and must read as
        // br_quay.
        f.server.on("GET", QStringLiteral("/sales/branch/br_market"),
                    ScriptedReply::json(200, R"([{"_id":"m1","created_at":"2024-03-05T11:00:00Z","total":1,"branchId":40213},)"
                                             R"({"_id":"m2","created_at":"2024-03-05T12:00:00Z","total":1,"branchId":"br_market"},)"
                                             R"({"_id":"m3","created_at":"2024-03-05T13:00:00Z","total":1}])"));
        f.server.on("GET", QStringLiteral("/sales/branch/br_quay"),
                    ScriptedReply::json(200, R"([{"_id":"q1","created_at":"2024-03-05T14:00:00Z","total":1,"branch_id":"Quay"}])"));
        SalesRepository repo(f.client());
        // One branch alone and two together are both tried, so the rule is checked with and
        // without joining lists.
        for (const std::vector<QString> &scope :
             {std::vector<QString>{QStringLiteral("br_market")},
              std::vector<QString>{QStringLiteral("br_market"), QStringLiteral("br_quay")}}) {
            const auto sales = awaitBlocking(repo.loadSalesForScope(scope, kWindow));
            QCOMPARE(qsizetype(sales.size()), scope.size() == 1 ? 3 : 4);
            for (const Sale &s : sales)
                QCOMPARE(s.branchId(), s.id.toString().startsWith(QLatin1Char('q')) ? QStringLiteral("br_quay")
                                                                       : QStringLiteral("br_market"));
        }
    }

    // Every branch is asked before any has answered.
    void branchesAreAskedTogether()
    {
        AppFixture f;
        // No answer ever comes, so a load that waited for one branch before asking the next would
        // stay at a single request.
        f.server.otherwise([](const test::RecordedRequest &) { return ScriptedReply::hang(); });
        SalesRepository repo(f.client());
        auto load = repo.loadSalesForScope({QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")},
                                           kWindow);
        QTRY_COMPARE(f.server.requests().size(), 3);
        // The load would otherwise hang, so it is cancelled and then awaited. It is thus over
        // before the fixture it uses is destroyed.
        f.client().cancelAll();
        thrownBy<api::ApiException>(std::move(load));
    }

    // The load fails with the failure that came first, and only once every
    // branch has answered.
    void oneFailingBranchFailsAll()
    {
        AppFixture f;
        // b1 comes first in the scope but fails last. A load that went through the branches in
        // order would report "late failure", and one that gave up at the first failure would
        // return well before 400 ms.
        f.server.on("GET", QStringLiteral("/sales/branch/b1"),
                    ScriptedReply::json(404, R"({"message":"late failure"})").after(400));
        f.server.on("GET", QStringLiteral("/sales/branch/b2"),
                    ScriptedReply::json(500, R"({"message":"boom"})"));
        f.server.on("GET", QStringLiteral("/sales/branch/b3"),
                    ScriptedReply::json(200, "[" + sale("fine", "2024-03-05T11:00:00Z") + "]").after(400));
        SalesRepository repo(f.client());
        QElapsedTimer clock;
        // Started before the call, because the delays of the answers begin only once the requests
        // have been made.
        clock.start();
        const auto e = thrownBy<api::ApiException>(repo.loadSalesForScope(
            {QStringLiteral("b1"), QStringLiteral("b2"), QStringLiteral("b3")}, kWindow));
        QVERIFY(clock.elapsed() >= 400);
        QVERIFY(e);
        // Message and status both have to come from b2, whose failure arrives first; the good
        // answer of b3 does not soften it into a partial list.
        QCOMPARE(e->message(), QStringLiteral("boom"));
        QCOMPARE(e->statusCode(), std::optional<int>(500));
        QCOMPARE(f.server.requests().size(), 3);
    }

    void aTimedOutBranchFailsAll()
    {
        AppFixture f;
        // b2 never answers, so nothing but a timeout can end the load, and short ones keep the
        // test quick. The empty but good answer of b1 must not hide the failure.
        f.client().setTimeouts({std::chrono::milliseconds(2000), std::chrono::milliseconds(300)});
        f.server.on("GET", QStringLiteral("/sales/branch/b1"), ScriptedReply::json(200, "[]"));
        f.server.on("GET", QStringLiteral("/sales/branch/b2"), ScriptedReply::hang());
        SalesRepository repo(f.client());
        const auto e = thrownBy<api::ApiConnectionException>(
            repo.loadSalesForScope({QStringLiteral("b1"), QStringLiteral("b2")}, kWindow));
        QVERIFY(e);
    }

    // Undecoded answers fail exactly as decoded ones do.
    void errorMappingIsTheClients_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("service message")
            << 500 << QByteArray(R"({"message":"boom"})") << QByteArray("application/json");
        QTest::newRow("not found, no message") << 404 << QByteArray("{}") << QByteArray("application/json");
        QTest::newRow("unauthorised")
            << 401 << QByteArray(R"({"message":"expired"})") << QByteArray("application/json");
        QTest::newRow("html page") << 502 << QByteArray("<h1>Bad gateway</h1>") << QByteArray("text/html");
    }

    // The same answer is fetched once through the client's own get and once through the
    // repository, and the two texts are compared. No expected text is written down, so a new
    // wording in the client passes, while a mapping of the repository's own would not.
    void errorMappingIsTheClients()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        AppFixture f;
        // The handler refers to status, body and type instead of copying them. They are declared
        // before the fixture, so they outlive the server that calls it.
        f.server.otherwise(
            [&](const test::RecordedRequest &) { return ScriptedReply::text(status, body, type); });
        SalesRepository repo(f.client());
        const auto viaGet
            = thrownBy<api::ApiException>(api::guarded(f.client().get(QStringLiteral("/sales/branch/b1"))));
        const auto viaLoader
            = thrownBy<api::ApiException>(repo.loadSalesForScope({QStringLiteral("b1")}, kWindow));
        QVERIFY(viaGet && viaLoader);
        QCOMPARE(viaLoader->toString(), viaGet->toString());
    }

    // None of these is an error: an answer with status 200 in which no list of sales is found
    // counts as no sales. The text row looks like a list with one sale and still gives none.
    void answersOfOtherShapes_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("type");
        QTest::newRow("empty JSON body") << QByteArray() << QByteArray("application/json");
        QTest::newRow("text") << QByteArray("[{\"id\":\"a\"}]") << QByteArray("text/plain");
        QTest::newRow("an object without a list")
            << QByteArray(R"({"ok":true})") << QByteArray("application/json");
    }

    void answersOfOtherShapes()
    {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, type);
        AppFixture f;
        f.server.otherwise(
            [&](const test::RecordedRequest &) { return ScriptedReply::text(200, body, type); });
        SalesRepository repo(f.client());
        QVERIFY(awaitBlocking(repo.loadSalesForScope({QStringLiteral("b1")}, kWindow)).empty());
    }

    // A read failure on the worker reaches the caller as it is.
    void readFailuresPassThrough()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/sales/branch/b1"), ScriptedReply::json(200, "[]"));
        // The list holds the number 1 where a sale should be, so reading fails although the status
        // is 200. The failure has to keep its type, ReadError, both alone and when another branch
        // loads well.
        f.server.on("GET", QStringLiteral("/sales/branch/b2"), ScriptedReply::json(200, R"({"sales":[1]})"));
        SalesRepository repo(f.client());
        QVERIFY(thrownBy<api::ReadError>(repo.loadSalesForScope({QStringLiteral("b2")}, kWindow)));
        QVERIFY(thrownBy<api::ReadError>(
            repo.loadSalesForScope({QStringLiteral("b1"), QStringLiteral("b2")}, kWindow)));
    }

    // The application's sales holder: a live tick asks only for the newest
    // part of the window and keeps the list held when nothing changed (so
    // nothing downstream works again); an explicit refresh reads it whole.
    void aTickAsksOnlyForTheNewestPart()
    {
        AppFixture f;
        // The holder is given no branch or period by its caller; it takes them from the settings,
        // so these are stored before it is first used.
        awaitBlocking(f.settings().saveCompanyId(QStringLiteral("c1")));
        awaitBlocking(f.settings().saveBranchId(QStringLiteral("b1")));
        settings::Preferences &preferences = f.context->preferences();
        awaitBlocking(preferences.setBusinessDayPeriod(settings::BusinessDayPeriod::sevenDays));
        // Read once, so that the times of the sales and the expected starts are counted from the
        // same instant and agree to the millisecond.
        const QDateTime now = QDateTime::currentDateTimeUtc();
        // The temporary time text lives until the end of the statement, which is enough because
        // sale() copies it into its result.
        const auto saleAt = [&](const char *id, int minutesAgo) {
            return sale(id, settings::toWireTime(now.addSecs(-60 * minutesAgo)).toUtf8().constData());
        };
        const auto answer = [&](const QByteArray &sales) {
            f.server.on("GET", QStringLiteral("/sales/branch/b1"), ScriptedReply::json(200, "[" + sales + "]"));
        };
        // Goes back from the latest request, passes over those for other routes, and returns the
        // start of the last sales request that has one. The result is empty when there is none.
        const auto startAsked = [&] {
            for (auto r = f.server.requests().crbegin(); r != f.server.requests().crend(); ++r)
                if (r->path.endsWith(QStringLiteral("/sales/branch/b1")))
                    for (const auto &[name, value] : r->query)
                        if (name == QLatin1String("start"))
                            return value;
            return QString();
        };
        const QString wholeWindow = settings::toWireTime(
            settings::reportWindow(QDateTime::currentDateTime(), preferences.businessDayStartHour(),
                                   settings::BusinessDayPeriod::sevenDays)
                .start);

        answer(saleAt("s2", 30) + "," + saleAt("s1", 60));
        auto &holder = f.context->salesList();
        holder.watch();
        QTRY_VERIFY(holder.status() == data::LoadStatus::ready);
        // Copies the shared pointer and not the sales, so a later comparison tells whether the
        // very same list is still held.
        const auto first = *holder.value();
        QCOMPARE(idsOf(*first), (QStringList{"s2", "s1"}));
        QCOMPARE(startAsked(), wholeWindow);

        Q_EMIT preferences.refreshTick(1);
        // The holder must be busy as soon as the signal returns. Without this check the wait below
        // could pass before the load had even begun.
        QVERIFY(holder.isBusy());
        QTRY_VERIFY(!holder.isBusy());
        // The newest sale held is 30 minutes old and the request starts 10 minutes before it, so
        // 40 minutes ago.
        QCOMPARE(startAsked(), settings::toWireTime(now.addSecs(-60 * (30 + 10))));
        // Pointers are compared here, so an equal list in a new place would fail. The server
        // ignores the start and sends s1 as well, which must not count as a change.
        QCOMPARE(*holder.value(), first);

        answer(saleAt("s3", 5) + "," + saleAt("s2", 30) + "," + saleAt("s1", 60));
        Q_EMIT preferences.refreshTick(1);
        QTRY_VERIFY(!holder.isBusy());
        QCOMPARE(idsOf(**holder.value()), (QStringList{"s3", "s2", "s1"}));
        // When this tick was sent, s2 was still the newest sale held, so the start is 40 minutes
        // ago again. s3 moves it only from the next tick on.
        QCOMPARE(startAsked(), settings::toWireTime(now.addSecs(-60 * (30 + 10))));
        // The next tick starts before the newest sale now held.
        const auto third = *holder.value();
        Q_EMIT preferences.refreshTick(1);
        QTRY_VERIFY(!holder.isBusy());
        // s3 is 5 minutes old, which puts the start 15 minutes ago.
        QCOMPARE(startAsked(), settings::toWireTime(now.addSecs(-60 * (5 + 10))));
        QCOMPARE(*holder.value(), third);

        // s1 gone: only a whole read can tell.
        answer(saleAt("s3", 5) + "," + saleAt("s2", 30));
        // A tick would ask from 15 minutes ago, and s1, an hour old, lies before that, so its
        // absence from such an answer would prove nothing.
        holder.reload();
        QTRY_VERIFY(!holder.isBusy());
        QCOMPARE(startAsked(), wholeWindow);
        QCOMPARE(idsOf(**holder.value()), (QStringList{"s3", "s2"}));
    }
};

// The tests need an application object for the event loop that drives timers, signals and the
// network, but no window, so they also run without a display.
QTEST_GUILESS_MAIN(TestSalesLoader)
#include "tst_salesloader.moc"
