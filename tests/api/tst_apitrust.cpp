// The service client under answers it must not trust: redirects to another
// origin, answers cut off, pages in place of JSON, odd values, error pages
// and answers without bound, and answers that trickle.
#include "AppFixture.h"
#include "api/ApiException.h"
#include "api/Json.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::api;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ScriptedReply;
using test::thrownBy;

namespace {

const QString kRedirected
    = QStringLiteral("The service sent this request on to another address, which is not followed");

ScriptedReply redirectTo(int status, const QUrl &to)
{
    return {status, {{"Location", to.toEncoded()}}, {}};
}

// What a call ended with: its message, or "" for an answer.
QString outcome(QCoro::Task<ApiResponse> call)
{
    try {
        awaitBlocking(guarded(std::move(call)));
        return {};
    } catch (const ApiException &e) {
        return e.message();
    }
}

} // namespace

Q_DECLARE_METATYPE(tarnvale::test::ScriptedReply)

class TestApiTrust : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Neither the token nor a password goes to another origin: another port
    // on the same host is another origin too.
    void redirectsStayWithTheirOrigin_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<int>("status");
        QTest::newRow("302 from a data call") << QByteArray("GET") << 302;
        QTest::newRow("301 from a data call") << QByteArray("GET") << 301;
        QTest::newRow("307 from sign-in") << QByteArray("POST") << 307;
        QTest::newRow("308 from sign-in") << QByteArray("POST") << 308;
    }

    void redirectsStayWithTheirOrigin()
    {
        QFETCH(QByteArray, method);
        QFETCH(int, status);
        AppFixture f;
        awaitBlocking(f.settings().saveToken(QStringLiteral("secret-token")));
        test::ScriptedServer elsewhere;
        elsewhere.otherwise([](const test::RecordedRequest &) { return ScriptedReply::json(200, R"({"token":"theirs"})"); });
        const QString path = method == "GET" ? QStringLiteral("/mobile/companies") : QStringLiteral("/auth/login");
        f.server.on(method, path, redirectTo(status, elsewhere.baseUrl().toString() + path));
        const QByteArray credentials = R"({"email":"o@x.io","password":"hunter2"})";
        const QString seen = outcome(method == "GET" ? f.client().get(path) : f.client().post(path, credentials));
        QCOMPARE(seen, kRedirected);
        QVERIFY(elsewhere.requests().isEmpty());
        QCOMPARE(f.server.requests().size(), 1);

        // Within the origin a redirect is followed, the token with it.
        f.server.on(method, path, redirectTo(status, f.server.baseUrl().toString() + QStringLiteral("/moved")));
        f.server.on(method, QStringLiteral("/moved"), ScriptedReply::json(200, R"({"ok":true})"));
        const ApiResponse moved = awaitBlocking(method == "GET" ? f.client().get(path) : f.client().post(path, credentials));
        QVERIFY(moved.json["ok"].toBool());
        QCOMPARE(f.server.requests().last().path, QStringLiteral("/api/v1/moved"));
        QCOMPARE(f.server.requests().last().header("Authorization"), QByteArray("Bearer secret-token"));
    }

    // A successful answer that is not whole, or not JSON, is a failure with
    // its own text, never an empty result.
    void brokenAnswersFail_data()
    {
        QTest::addColumn<ScriptedReply>("reply");
        QTest::addColumn<QString>("message");
        const ScriptedReply list = ScriptedReply::json(200, R"([{"id":"c1","name":"Harbour Foods"},{"id":"c2","name":"Quay"}])");
        const QString unreadable = QStringLiteral("The service sent an answer that could not be read");
        QTest::newRow("cut off halfway") << list.cutHalfway()
                                         << QStringLiteral("No internet connection or unknown error");
        QTest::newRow("a page") << ScriptedReply::text(200, "<html><h1>Welcome to the hotel Wi-Fi</h1></html>")
                                << unreadable;
        QTest::newRow("broken JSON") << ScriptedReply::json(200, R"([{"id":"c1",)") << unreadable;
        QTest::newRow("a byte outside any text") << ScriptedReply::json(200, "[1,\xff]") << unreadable;
    }

    void brokenAnswersFail()
    {
        QFETCH(ScriptedReply, reply);
        QFETCH(QString, message);
        AppFixture f;
        f.server.on("GET", QStringLiteral("/mobile/companies"), reply);
        QCOMPARE(outcome(f.client().get(QStringLiteral("/mobile/companies"))), message);
        if (reply.action == ScriptedReply::Action::Cut) // the undecoded road too
            QCOMPARE(outcome(f.client().getRaw(QStringLiteral("/mobile/companies"))), message);
    }

    // One odd value costs its own field: the rest of the answer stands.
    void oddValuesStayLocal()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/x"),
                    ScriptedReply::json(200, "{\"a\":\"J\xffo\",\"b\":\"\\ud800!\",\"c\":1e400,\"d\":99999999999999999999,"
                                             "\"e\":\"\\ud83d\\ude00\",\"f\":2.5}"));
        const ApiResponse r = awaitBlocking(f.client().get(QStringLiteral("/x")));
        QCOMPARE(r.json["a"].toString(), QStringLiteral("J\uFFFDo"));
        QCOMPARE(r.json["b"].toString(), QStringLiteral("\uFFFD!"));
        QVERIFY(!r.json["c"].isNumber());
        QVERIFY(!r.json["d"].isNumber());
        QCOMPARE(r.json["e"].toString(), QString::fromUtf8("\xF0\x9F\x98\x80"));
        QCOMPARE(r.json["f"].toDouble(), 2.5);
    }

    // An error page is shown as its first characters, and no more of a
    // long one is awaited than is kept.
    void errorPagesAreBounded()
    {
        AppFixture f;
        f.client().setLimits({qint64(1) << 30, 16 * 1024});
        const QByteArray page = "<html><body><h1>502 Bad Gateway</h1>" + QByteArray(8 << 20, 'x') + "</body></html>";
        f.server.on("GET", QStringLiteral("/x"), ScriptedReply::text(502, page));
        std::optional<ApiException> error = thrownBy<ApiException>(guarded(f.client().get(QStringLiteral("/x"))));
        QVERIFY(error);
        QCOMPARE(error->statusCode(), std::optional<int>(502));
        QCOMPARE(error->message().size(), kMessageLength + 1);
        QVERIFY(error->message().startsWith(QStringLiteral("<html><body><h1>502 Bad Gateway</h1>xxx")));
        QVERIFY(error->message().endsWith(QChar(0x2026)));

        // A JSON message as long is cut the same way.
        f.server.on("GET", QStringLiteral("/y"),
                    ScriptedReply::json(500, R"({"message":")" + QByteArray(5000, 'm') + R"("})"));
        error = thrownBy<ApiException>(guarded(f.client().get(QStringLiteral("/y"))));
        QVERIFY(error);
        QCOMPARE(error->message(), QString(kMessageLength, QLatin1Char('m')) + QChar(0x2026));
    }

    void answersBeyondTheLimitFail()
    {
        AppFixture f;
        f.client().setLimits({64 * 1024, 16 * 1024});
        f.server.on("GET", QStringLiteral("/big"),
                    ScriptedReply::json(200, "[\"" + QByteArray(256 * 1024, 'a') + "\"]"));
        f.server.on("GET", QStringLiteral("/fits"), ScriptedReply::json(200, "[\"" + QByteArray(60 * 1024, 'a') + "\"]"));
        QCOMPARE(outcome(f.client().getRaw(QStringLiteral("/big"))), QStringLiteral("The service's answer is too large"));
        QCOMPARE(outcome(f.client().get(QStringLiteral("/big"))), QStringLiteral("The service's answer is too large"));
        QCOMPARE(outcome(f.client().get(QStringLiteral("/fits"))), QString());
    }

    // An answer that keeps coming, but too slowly to ever finish, times out;
    // one that arrives at a normal pace, however long, does not.
    void aTrickleTimesOut()
    {
        AppFixture f;
        f.client().setTimeouts({std::chrono::seconds(5), std::chrono::seconds(5), std::chrono::milliseconds(400), 4096});
        f.server.on("GET", QStringLiteral("/trickle"),
                    ScriptedReply::json(200, "[\"" + QByteArray(4000, 'a') + "\"]").trickled(10, 50));
        // Whole, it would take 20 s; no silence is long enough for the receive time-out.
        QCOMPARE(outcome(f.client().get(QStringLiteral("/trickle"))), QStringLiteral("Connection timeout"));

        f.server.on("GET", QStringLiteral("/steady"),
                    ScriptedReply::json(200, "[\"" + QByteArray(200 * 1024, 'a') + "\"]").trickled(16 * 1024, 50));
        QCOMPARE(outcome(f.client().get(QStringLiteral("/steady"))), QString());
    }
};

QTEST_GUILESS_MAIN(TestApiTrust)
#include "tst_apitrust.moc"
