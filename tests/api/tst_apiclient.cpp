// The service client over real HTTP on loopback: headers, URLs, the error
// mapping, time-outs, cancelling, TLS and the base URL rules.
#include "AppFixture.h"
#include "Gzip.h"
#include "TestCertificate.h"
#include "api/ApiException.h"
#include "api/Failure.h"
#include "api/JsonRead.h"
#include "api/Json.h"

#include <QProcess>
#include <QtTest>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarnvale;
using namespace tarnvale::api;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ScriptedReply;
using test::thrownBy;
using Keys = store::SettingsStore::Keys;

// Lets a Failure travel through a data table: addColumn and QFETCH in failureWording pass it
// through Qt's meta-type system. The macro has to stand outside the namespaces, hence the full
// name.
Q_DECLARE_METATYPE(tarnvale::api::Failure)

namespace {

// The user half of the session that storeSession writes; failedAnswersBecomeApiExceptions then
// looks whether this record is still there after an error.
const auth::OwnerUser kOwner{QStringLiteral("u1"), QStringLiteral("o@x.io"), QStringLiteral("Owner"),
                             std::nullopt};

// Fills the four entries a signed-in session consists of: token, user, company and branch. Each
// write is awaited, so all four are in place before the caller sends its request, and one found
// empty afterwards was removed in between.
void storeSession(AppFixture &f)
{
    awaitBlocking(f.settings().saveToken(QStringLiteral("tok")));
    awaitBlocking(auth::saveUser(f.settings(), kOwner));
    awaitBlocking(f.settings().saveCompanyId(QStringLiteral("c1")));
    awaitBlocking(f.settings().saveBranchId(QStringLiteral("b1")));
}

// A loopback port whose accept queue is full: connecting to it hangs.
struct StuckPort {
    int listener = -1;
    // Connections that hold places in the accept queue. They stay open until the destructor, since
    // nothing here accepts them and closing them early would undo the point of the port.
    std::vector<int> fillers;
    // In host byte order, ready to be put into a URL; the system picks the number.
    quint16 port = 0;

    // Listens with the smallest backlog, never accepts, and then opens connections of its own
    // until the queue has no room. On Linux a further connect gets no answer rather than a
    // refusal, which is what a connect time-out needs.
    StuckPort()
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        // Zeroed, so sin_port is 0 and bind takes a free port. Test runs side by side therefore do
        // not collide.
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
        ::listen(listener, 0);
        // Reads the chosen port back into addr. The fillers below connect through the same addr,
        // so this has to come before them.
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len);
        port = ntohs(addr.sin_port);
        // Four, because a backlog of 0 still lets a connection in on Linux. The sockets are
        // non-blocking: once the queue is full a blocking connect would hang this constructor. For
        // the same reason connect's result says nothing useful here and is not looked at.
        for (int i = 0; i < 4; ++i) {
            const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
            ::fcntl(fd, F_SETFL, O_NONBLOCK);
            ::connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr);
            fillers.push_back(fd);
        }
        // The fillers' connects return before their handshakes are done; the pause lets those
        // settle so that the queue is full when the client under test arrives.
        QTest::qWait(100);
    }
    ~StuckPort()
    {
        for (int fd : fillers)
            ::close(fd);
        ::close(listener);
    }
};

} // namespace

// Drives the client against scripted servers on loopback. A test builds its own AppFixture,
// scripts the server's answer for a method and path, runs the client's coroutine to its end with
// awaitBlocking or thrownBy, and then compares the answer or exception with what the server
// recorded. The script has to be in place before the request goes out. Slots ending in _data
// supply the rows for the slot of the same name, which runs once per row, so no state passes from
// one row to the next.
class TestApiClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // What a screen shows of a failure, in either wording.
    void failureWording_data()
    {
        QTest::addColumn<api::Failure>("failure");
        QTest::addColumn<QString>("textForm");
        QTest::addColumn<QString>("branchMessage");
        // Builds a Failure the way a caller gets one, from a caught ApiException, so the rows
        // cover Failure::of as well as the wording.
        const auto service = [](const QString &message, std::optional<int> status) {
            return api::Failure::of(api::ApiException(message, status));
        };
        QTest::newRow("service, 500") << service(QStringLiteral("Server error"), 500)
                                      << "ApiException: Server error (Status: 500)" << "Server error";
        // An exception without a status still prints the status part, as "null"; the branch
        // wording shows the bare message.
        QTest::newRow("service, no status") << service(QStringLiteral("Connection timeout"), std::nullopt)
                                            << "ApiException: Connection timeout (Status: null)"
                                            << "Connection timeout";
        // In the branch wording 403 and 404 replace the service's message with a fixed sentence,
        // whereas the 500 above keeps its own. "Nope" in the next row therefore shows up in the
        // text form alone.
        QTest::newRow("403") << service(QStringLiteral("Unauthorized access"), 403)
                             << "ApiException: Unauthorized access (Status: 403)"
                             << "Access denied for this branch";
        QTest::newRow("404") << service(QStringLiteral("Nope"), 404) << "ApiException: Nope (Status: 404)"
                             << "Branch not found";
        // A ReadError is no ApiException: its text stands without prefix or status and is the same
        // in both wordings.
        QTest::newRow("a record it cannot read")
            << api::Failure::of(api::ReadError("a sale is not an object")) << "a sale is not an object"
            << "a sale is not an object";
    }
    void failureWording()
    {
        QFETCH(api::Failure, failure);
        QFETCH(QString, textForm);
        QFETCH(QString, branchMessage);
        QCOMPARE(failure.shownText(), textForm);
        QCOMPARE(failure.shownText(api::Failure::Wording::branchMessage), branchMessage);
    }

    // The same client sends three requests while the stored token changes between them, so the
    // header has to follow the store at the time of each request and cannot be fixed when the
    // client is built.
    void bearerHeaderFollowsTheStoredToken()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/mobile/companies"), ScriptedReply::json(200, "[]"));
        f.server.on("POST", QStringLiteral("/company"), ScriptedReply::json(201, "{}"));
        awaitBlocking(f.client().get(QStringLiteral("/mobile/companies")));
        // With no token stored the header is absent altogether, not present with an empty value.
        QVERIFY(!f.server.requests().last().hasHeader("Authorization"));

        awaitBlocking(f.settings().saveToken(QStringLiteral("tok-1")));
        awaitBlocking(f.client().get(QStringLiteral("/mobile/companies")));
        QCOMPARE(f.server.requests().last().header("Authorization"), QByteArray("Bearer tok-1"));

        // The empty token is a token too.
        awaitBlocking(f.settings().saveToken(QString()));
        awaitBlocking(f.client().post(QStringLiteral("/company"), "{}"));
        // Nothing follows the scheme, and white space at the end is no part of a header's value,
        // so "Bearer" alone is expected. An absent header here would mean that the empty token had
        // been taken for no token.
        QCOMPARE(f.server.requests().last().header("Authorization"), QByteArray("Bearer"));
        QCOMPARE(f.server.requests().last().header("Content-Type"), QByteArray("application/json"));
        QCOMPARE(f.server.requests().last().body, QByteArray("{}"));
    }

    // The rows pair an identifier with the path expected on the wire, still encoded. Whatever the
    // identifier holds, it has to stay the one segment after "branch/".
    void identifiersStayOneSegmentAndQueryKeepsItsOrder_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QByteArray>("rawPath");
        QTest::newRow("plain") << "b-12" << QByteArray("/api/v1/sales/branch/b-12");
        // Unescaped, this would become the segments "a" and "b", a query "c" and a fragment "d",
        // and the fragment would not be sent at all.
        QTest::newRow("slash, query, fragment")
            << "a/b?c#d" << QByteArray("/api/v1/sales/branch/a%2Fb%3Fc%23d");
        // The dots may stay as they are because the slashes around them are escaped: "a%2F..%2Fb"
        // is one segment, so nothing can shorten it to "b".
        QTest::newRow("dots inside") << "a/../b" << QByteArray("/api/v1/sales/branch/a%2F..%2Fb");
        // The percent sign itself has to be escaped, or the server would try to read the
        // characters after it as an escape.
        QTest::newRow("percent and space") << "50% off" << QByteArray("/api/v1/sales/branch/50%25%20off");
    }

    void identifiersStayOneSegmentAndQueryKeepsItsOrder()
    {
        QFETCH(QString, id);
        QFETCH(QByteArray, rawPath);
        AppFixture f;
        // The path differs from row to row, so one answer serves any request, and a wrongly
        // encoded path shows in the comparisons below instead of as a missing script.
        f.server.otherwise([](const test::RecordedRequest &) { return ScriptedReply::json(200, "[]"); });
        awaitBlocking(f.client().get(QStringLiteral("/sales/branch/") + ApiClient::segment(id),
                                     {{QStringLiteral("start"), QStringLiteral("2026-12-16T06:00:00.000Z")},
                                      {QStringLiteral("end"), QStringLiteral("a b&c=d")},
                                      {QStringLiteral("_"), QStringLiteral("1765864800000")}}));
        const test::RecordedRequest &r = f.server.requests().last();
        QCOMPARE(r.rawPath, rawPath);
        // The decoded path must give the identifier back unchanged, which shows that it was
        // escaped once and not twice.
        QCOMPARE(r.path, QStringLiteral("/api/v1/sales/branch/") + id);
        // A list of pairs rather than a map, so that the comparison also covers the order of the
        // parameters.
        const QList<QPair<QString, QString>> expected{
            {QStringLiteral("start"), QStringLiteral("2026-12-16T06:00:00.000Z")},
            {QStringLiteral("end"), QStringLiteral("a b&c=d")},
            {QStringLiteral("_"), QStringLiteral("1765864800000")}};
        QCOMPARE(r.query, expected);
        // The raw target shows the escaping that the decoded query hides: ":" goes as %3A, a space
        // as "+", "&" as %26 and "=" as %3D. Left bare, the "&" in "a b&c=d" would start a
        // parameter "c".
        QVERIFY(r.target.contains("start=2026-12-16T06%3A00%3A00.000Z&end=a+b%26c%3Dd&_="));
    }

    // Escaping cannot help these three: an empty segment names the parent's own path, and "." and
    // ".." are resolved away as path steps. segment() throws before there is a URL, so no server
    // is needed.
    void identifiersThatNameAnotherPathAreRefused()
    {
        for (const QString &id : {QString(), QStringLiteral("."), QStringLiteral("..")})
            QVERIFY_THROWS_EXCEPTION(std::invalid_argument, ApiClient::segment(id));
    }

    void failedAnswersBecomeApiExceptions_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        // Whether the exception is an ApiUnauthorizedException. It is a column apart from
        // sessionCleared because 403 and 401 differ in exactly that: both raise the type, but only
        // 401 ends the session.
        QTest::addColumn<bool>("unauthorized");
        QTest::addColumn<bool>("sessionCleared");

        QTest::newRow("500 with a message")
            << 500 << QByteArray("application/json") << QByteArray(R"({"message":"Database down"})")
            << "Database down" << false << false;
        // An answer without a usable text gets the fallback "Server error". The rows for a null
        // message, an empty JSON text, an array and an absent body expect the same.
        QTest::newRow("500 without a message")
            << 500 << QByteArray("application/json") << QByteArray("{}") << "Server error" << false << false;
        QTest::newRow("500 with a null message")
            << 500 << QByteArray("application/json") << QByteArray(R"({"message":null})") << "Server error"
            << false << false;
        // A body that is not JSON becomes the message as it stands, markup included.
        QTest::newRow("502 with an HTML page")
            << 502 << QByteArray("text/html") << QByteArray("<html><b>Bad gateway</b></html>")
            << "<html><b>Bad gateway</b></html>" << false << false;
        // A JSON text is the message itself, without its quotes.
        QTest::newRow("409 with a JSON text")
            << 409 << QByteArray("application/json") << QByteArray(R"("Email already registered")")
            << "Email already registered" << false << false;
        QTest::newRow("500 with an empty JSON text")
            << 500 << QByteArray("application/json") << QByteArray(R"("")") << "Server error" << false
            << false;
        QTest::newRow("500 with a JSON array")
            << 500 << QByteArray("application/json") << QByteArray(R"(["down"])") << "Server error" << false
            << false;
        // The fallback wording does not depend on the status being 5xx; 401 and 403 have one of
        // their own.
        QTest::newRow("404 with no body")
            << 404 << QByteArray() << QByteArray() << "Server error" << false << false;
        // Announced as JSON but not parsable: the raw text is shown, and no parse error takes the
        // place of the 400.
        QTest::newRow("400 with broken JSON")
            << 400 << QByteArray("application/json") << QByteArray("{oops") << "{oops" << false << false;
        // The account may be refused here and still be signed in, so the stored session stays.
        QTest::newRow("403 with no body")
            << 403 << QByteArray() << QByteArray() << "Unauthorized access" << true << false;
        QTest::newRow("401 with a message")
            << 401 << QByteArray("application/json") << QByteArray(R"({"message":"Token expired"})")
            << "Token expired" << true << true;
        QTest::newRow("401 with no body")
            << 401 << QByteArray() << QByteArray() << "Unauthorized access" << true << true;
    }

    void failedAnswersBecomeApiExceptions()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(bool, unauthorized);
        QFETCH(bool, sessionCleared);
        AppFixture f;
        // Without a full session beforehand the cleared flags would be true in every row and prove
        // nothing.
        storeSession(f);
        ScriptedReply reply{status, {}, body};
        // The rows without a body also go without a Content-Type, so the client has to cope with
        // both being absent.
        if (!contentType.isEmpty())
            reply.headers.append({"Content-Type", contentType});
        f.server.on("GET", QStringLiteral("/mobile/companies"), reply);

        // What the caller sees, and what the store holds at that moment.
        std::optional<ApiException> seen;
        bool unauthorizedKind = false;
        bool cleared[4] = {};
        // The store is looked at inside the handler, at the moment the caller learns of the error.
        // Reading it after awaitBlocking would not show whether the clearing was finished before
        // the exception arrived.
        auto call = [&]() -> QCoro::Task<void> {
            try {
                co_await guarded(f.client().get(QStringLiteral("/mobile/companies")));
            } catch (const ApiException &e) {
                seen = e;
                // Asked of the caught reference, because the copy in seen is a plain ApiException
                // and has lost the derived type.
                unauthorizedKind = dynamic_cast<const ApiUnauthorizedException *>(&e) != nullptr;
                cleared[0] = !f.settings().peekToken().has_value();
                cleared[1] = !auth::loadUser(f.settings()).has_value();
                cleared[2] = !f.settings().loadCompanyId().has_value();
                cleared[3] = !f.settings().loadBranchId().has_value();
            }
        };
        awaitBlocking(call());
        QVERIFY(seen.has_value());
        QCOMPARE(seen->message(), message);
        // The status is kept even where the message is a fallback, so callers can still tell a 404
        // from a 500.
        QCOMPARE(seen->statusCode(), std::optional<int>(status));
        QCOMPARE(unauthorizedKind, unauthorized);
        for (bool c : cleared)
            QCOMPARE(c, sessionCleared);
    }

    // A message that is neither text nor null is not turned into "Server error"; it surfaces as an
    // exception type of its own, with a fixed text.
    void messageOfAnotherTypeIsATypeError()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/x"), ScriptedReply::json(500, R"({"message":5})"));
        const auto error = thrownBy<ServiceMessageTypeError>(guarded(f.client().get(QStringLiteral("/x"))));
        QVERIFY(error.has_value());
        QCOMPARE(QString::fromUtf8(error->what()),
                 QStringLiteral("type 'int' is not a subtype of type 'String?'"));
    }

    void answersKeepWholeNumbersAndRealsApart()
    {
        AppFixture f;
        // 5 and 5.0 are equal as numbers but must stay distinct in kind, and 12345678901234 does
        // not fit 32 bits, so it would come back changed from a narrower integer.
        f.server.on("GET", QStringLiteral("/x"),
                    ScriptedReply::json(200, R"({"whole":5,"real":5.0,"big":12345678901234})"));
        const ApiResponse r = awaitBlocking(f.client().get(QStringLiteral("/x")));
        QVERIFY(r.isJson);
        QVERIFY(r.json["whole"].isInteger());
        QVERIFY(r.json["real"].isReal());
        QCOMPARE(r.json["real"].toDouble(), 5.0);
        QCOMPARE(r.json["big"].toInteger(), 12345678901234LL);
        // Looking inside an absent member gives another missing value and does not throw, so
        // readers can chain lookups and test once at the end.
        QVERIFY(r.json["absent"]["deeper"].isMissing());

        f.server.on("GET", QStringLiteral("/empty"), ScriptedReply::empty(204));
        const ApiResponse empty = awaitBlocking(f.client().get(QStringLiteral("/empty")));
        QCOMPARE(empty.status, 204);
        QVERIFY(empty.text.isEmpty());
    }

    // A streamed answer reaches the sink as it arrives and is not kept; an
    // error answer never reaches it, and an answer cut off fails. It is
    // asked for compressed and given as it came (the network stack leaves
    // it so), to be inflated by the receiver through the Inflater the sink
    // is opened with, under the client's answer limit.
    void streamedAnswerGoesToTheSink_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("coding"); // Content-Encoding, if any
        QTest::addColumn<QByteArray>("body"); // the answer's own bytes
        QTest::addColumn<QByteArray>("wire"); // what is sent for them
        QTest::addColumn<int>("action"); // 0 whole, 1 trickled, 2 cut halfway
        QTest::addColumn<qint64>("limit");
        QTest::addColumn<QString>("failure"); // as a screen shows it; empty: none
        // 2000 small records make 26891 bytes, enough for several pieces when trickled in steps of
        // 4096.
        QByteArray body = "[";
        for (int i = 0; i < 2000; ++i)
            body += (i ? "," : "") + QByteArray("{\"id\":\"") + QByteArray::number(i) + "\"}";
        body += "]";
        const QByteArray zipped = test::gzipped(body);
        // Sixteen bytes a third of the way in are inverted, which changes each of them for
        // certain. The gzip header before them stays intact, so inflating starts properly and
        // fails midway.
        QByteArray corrupt = zipped;
        for (qsizetype i = corrupt.size() / 3; i < corrupt.size() / 3 + 16; ++i)
            corrupt[i] = char(~corrupt[i]);
        const QByteArray bomb(32 * 1024 * 1024, ' ');
        // 1 GiB, far above any body here, for the rows in which the limit should play no part.
        const qint64 unbound = qint64(1) << 30;
        const QString unreadable = QStringLiteral(
            "ApiException: The service sent an answer that could not be read (Status: null)");
        const QString tooLarge
            = QStringLiteral("ApiException: The service's answer is too large (Status: null)");
        const QString cut
            = QStringLiteral("ApiException: No internet connection or unknown error (Status: null)");
        const QByteArray none;
        QTest::newRow("whole") << 200 << none << body << body << 0 << unbound << QString();
        QTest::newRow("in pieces") << 200 << none << body << body << 1 << unbound << QString();
        QTest::newRow("cut off") << 200 << none << body << body << 2 << unbound << cut;
        QTest::newRow("error answer") << 500 << none << body << body << 0 << unbound
                                      << QStringLiteral("ApiException: Server error (Status: 500)");
        QTest::newRow("identity named")
            << 200 << QByteArray("identity") << body << body << 0 << unbound << QString();
        // One byte short: 26891 bytes against a limit of 26890. With the gzip rows below, which
        // pass at 26891 and fail at 26890, it fixes the limit as inclusive and as counting
        // inflated bytes.
        QTest::newRow("over the limit") << 200 << none << body << body << 0 << body.size() - 1 << tooLarge;
        QTest::newRow("gzip") << 200 << QByteArray("gzip") << body << zipped << 0 << unbound << QString();
        QTest::newRow("gzip in pieces")
            << 200 << QByteArray("gzip") << body << zipped << 1 << unbound << QString();
        QTest::newRow("x-gzip, any case")
            << 200 << QByteArray("X-Gzip") << body << zipped << 0 << unbound << QString();
        QTest::newRow("gzip cut off") << 200 << QByteArray("gzip") << body << zipped << 2 << unbound << cut;
        // The transfer itself completes, unlike in the cut-off rows; what is missing is the end of
        // the gzip stream. The failure is therefore an unreadable answer and not a lost
        // connection.
        QTest::newRow("gzip ending early")
            << 200 << QByteArray("gzip") << body << zipped.first(zipped.size() * 2 / 3) << 0 << unbound
            << unreadable;
        QTest::newRow("gzip corrupt")
            << 200 << QByteArray("gzip") << body << corrupt << 0 << unbound << unreadable;
        QTest::newRow("said gzip, is not")
            << 200 << QByteArray("gzip") << body << body << 0 << unbound << unreadable;
        QTest::newRow("gzip as large as the limit")
            << 200 << QByteArray("gzip") << body << zipped << 0 << body.size() << QString();
        QTest::newRow("gzip inflating past the limit")
            << 200 << QByteArray("gzip") << body << zipped << 0 << body.size() - 1 << tooLarge;
        // 32 MiB of spaces against a limit of 1 MiB: the few bytes on the wire give no hint of the
        // size, so the limit has to act while inflating.
        QTest::newRow("gzip bomb") << 200 << QByteArray("gzip") << bomb << test::gzipped(bomb) << 1
                                   << qint64(1024 * 1024) << tooLarge;
        // The first 100 bytes and the rest are compressed separately and joined. The receiver has
        // to go on after the first member's end, or it would stop at 100 bytes.
        QTest::newRow("two gzip members")
            << 200 << QByteArray("gzip") << body
            << test::gzipped(body.first(100)) + test::gzipped(body.sliced(100)) << 1 << unbound << QString();
        QTest::newRow("unknown coding")
            << 200 << QByteArray("br") << body << zipped << 0 << unbound << unreadable;
        QTest::newRow("gzip twice over")
            << 200 << QByteArray("gzip, gzip") << body << test::gzipped(zipped) << 0 << unbound << unreadable;
        // An error answer is not streamed, yet its compressed body still has to be inflated to get
        // at the message.
        QTest::newRow("gzip error answer")
            << 500 << QByteArray("gzip") << QByteArray(R"({"message":"Database down"})")
            << test::gzipped(R"({"message":"Database down"})") << 0 << unbound
            << QStringLiteral("ApiException: Database down (Status: 500)");
    }

    void streamedAnswerGoesToTheSink()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, coding);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, wire);
        QFETCH(int, action);
        QFETCH(qint64, limit);
        QFETCH(QString, failure);
        AppFixture f;
        f.client().setLimits({limit, 64 * 1024});
        ScriptedReply reply = test::codedJson(status, wire, coding);
        if (action == 1)
            reply = reply.trickled(4096, 2);
        else if (action == 2)
            reply = reply.cutHalfway();
        f.server.on("GET", QStringLiteral("/stream"), reply);
        QByteArray came; // as it came
        QByteArray got; // inflated
        int pieces = 0;
        int opened = 0;
        // Empty until the sink is opened; the client hands over the Inflater, which already knows
        // the answer's coding and limit.
        std::optional<Inflater> inflater;
        std::optional<api::Failure> failed;
        // Keeps the first inflating error and skips later steps. The exception stays out of the
        // client's own code, so the transfer runs on and came still collects the raw bytes.
        const auto inflating = [&](auto step) {
            if (failed)
                return;
            try {
                step();
            } catch (const std::exception &e) {
                failed = api::Failure::of(e);
            }
        };
        std::optional<ApiResponse> response;
        auto call = [&]() -> QCoro::Task<void> {
            ApiClient::Sink sink{
                [&](Inflater opening) {
                    ++opened;
                    // Opening comes before the first piece, which the piece handler relies on when
                    // it uses inflater without a check.
                    QCOMPARE(pieces, 0);
                    inflater.emplace(std::move(opening));
                },
                [&](QByteArray piece) {
                    // Recorded before inflating, so that came and pieces tell what the client
                    // delivered even when the bytes turn out to be unreadable.
                    came += piece;
                    ++pieces;
                    inflating([&] { inflater->feed(piece, [&](QByteArrayView bytes) { got += bytes; }); });
                }};
            try {
                response = co_await guarded(f.client().getStreamed(QStringLiteral("/stream"), {}, std::move(sink)));
                // Comes after the last piece and only if the request succeeded. A stream that ends
                // early looks fine piece by piece; finish() is the step that can tell.
                inflating([&] { inflater->finish(); });
            } catch (const ApiException &e) {
                failed = api::Failure::of(e);
            }
        };
        awaitBlocking(call());
        QCOMPARE(f.server.requests().last().header("Accept-Encoding"), QByteArray("gzip"));
        QCOMPARE(failed ? failed->shownText() : QString(), failure);
        QVERIFY(wire.startsWith(came)); // as sent, in order, nothing else
        // Even a failed answer may have delivered only a true beginning of the body. The min keeps
        // first() within the body's size, where it would otherwise be out of range.
        QVERIFY(body.startsWith(got.first(std::min(got.size(), body.size()))));
        QVERIFY(got.size() <= limit);
        if (failure.isEmpty()) {
            QCOMPARE(came, wire);
            QCOMPARE(got, body);
        }
        // Error statuses, unknown codings and more than one coding are settled from the headers,
        // so the sink must stay unopened and receive nothing.
        const bool refused = status >= 400 || coding == "br" || coding.contains(','); // never opened
        if (refused)
            QCOMPARE(pieces, 0);
        QCOMPARE(opened, refused ? 0 : 1);
        // Were the trickled answer to arrive in one piece, the row would say nothing about
        // inflating across piece borders.
        if (action == 1)
            QVERIFY(pieces > 1);
        if (response)
            QVERIFY(response->body.isEmpty());
    }

    // Other requests leave the network stack to inflate what it asks for.
    void plainRequestsReadCompressedAnswers()
    {
        // The test sets no Accept-Encoding, since Qt inflates by itself only when the header is
        // its own. The parsed number shows that the body arrived inflated.
        AppFixture f;
        f.server.on("GET", QStringLiteral("/x"),
                    test::codedJson(200, test::gzipped(R"({"whole":5})"), "gzip"));
        const ApiResponse r = awaitBlocking(f.client().get(QStringLiteral("/x")));
        QCOMPARE(r.json["whole"].toInteger(), 5);
        QVERIFY(f.server.requests().last().header("Accept-Encoding").contains("gzip"));
    }

    void receiveTimeOut()
    {
        AppFixture f;
        // A receive limit of a second: ten times the late answer's delay
        // below, so a busy machine does not turn that answer into a time-out.
        f.client().setTimeouts({std::chrono::seconds(5), std::chrono::seconds(1)});
        f.server.on("GET", QStringLiteral("/slow"), ScriptedReply::hang());
        QElapsedTimer clock;
        clock.start();
        const auto error = thrownBy<ApiConnectionException>(guarded(f.client().get(QStringLiteral("/slow"))));
        QVERIFY(error.has_value());
        QCOMPARE(error->toString(), QStringLiteral("ApiException: Connection timeout (Status: null)"));
        QVERIFY(clock.elapsed() < 4000); // the receive limit decided, not the connect one

        // An answer within the time is no time-out.
        f.server.on("GET", QStringLiteral("/late"), ScriptedReply::json(200, "{}").after(100));
        QCOMPARE(awaitBlocking(f.client().get(QStringLiteral("/late"))).status, 200);
    }

    void connectTimeOut()
    {
        // Made first because the fixture's URL needs its port; being declared first, it also
        // outlives the client.
        StuckPort stuck;
        AppFixture f(QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(stuck.port)));
        // The connect limit is far below the receive limit, so the elapsed time shows which one
        // fired. The check starts at 250 ms rather than 300 to allow for a timer that fires
        // slightly early.
        f.client().setTimeouts({std::chrono::milliseconds(300), std::chrono::seconds(5)});
        QElapsedTimer clock;
        clock.start();
        const auto error = thrownBy<ApiConnectionException>(guarded(f.client().get(QStringLiteral("/x"))));
        QVERIFY(error.has_value());
        QCOMPARE(error->message(), QStringLiteral("Connection timeout"));
        // The connect interval decides, not the receive one.
        QVERIFY2(clock.elapsed() >= 250 && clock.elapsed() < 3000,
                 qPrintable(QString::number(clock.elapsed())));
    }

    void unreachableServiceIsAConnectionError_data()
    {
        QTest::addColumn<bool>("reset");
        QTest::newRow("nobody listening") << false;
        QTest::newRow("connection dropped") << true;
    }

    void unreachableServiceIsAConnectionError()
    {
        QFETCH(bool, reset);
        // A server that lived only for this block yields a port that was just free and has no
        // listener any more, so connecting to it is refused.
        quint16 deadPort = 0;
        {
            test::ScriptedServer gone;
            deadPort = gone.port();
        }
        // An empty URL leaves the fixture on its own server, which then drops the connection. In
        // the other row the script on f.server is never reached.
        AppFixture f(reset ? QUrl() : QUrl(QStringLiteral("http://127.0.0.1:%1/api/v1").arg(deadPort)));
        f.server.on("GET", QStringLiteral("/x"), ScriptedReply::reset());
        const auto error = thrownBy<ApiConnectionException>(guarded(f.client().get(QStringLiteral("/x"))));
        QVERIFY(error.has_value());
        QCOMPARE(error->toString(),
                 QStringLiteral("ApiException: No internet connection or unknown error (Status: null)"));
    }

    void cancelledRequest()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/slow"), ScriptedReply::hang());
        // The cancel has to come from a timer: the wait below blocks this function but keeps the
        // event loop running. The client is the timer's context, so the call cannot happen after
        // it is gone.
        QTimer::singleShot(100, &f.client(), [&f] { f.client().cancelAll(); });
        const auto error = thrownBy<ApiException>(guarded(f.client().get(QStringLiteral("/slow"))));
        QVERIFY(error.has_value());
        // Cancelling has a message of its own and is not reported as a lost connection or a
        // time-out.
        QCOMPARE(error->toString(), QStringLiteral("ApiException: Request cancelled (Status: null)"));
    }

    void selfSignedCertificateIsRejectedUnlessTrusted()
    {
        const test::TestCertificate certs;
        QVERIFY(certs.ok());
        const QSslCertificate &cert = certs.certificate;
        test::ScriptedServer tls(cert, certs.key);
        tls.on("GET", QStringLiteral("/x"), ScriptedReply::json(200, R"({"ok":true})"));

        AppFixture f(tls.baseUrl());
        const auto error = thrownBy<ApiConnectionException>(guarded(f.client().get(QStringLiteral("/x"))));
        QVERIFY(error.has_value());
        QCOMPARE(error->message(), QStringLiteral("No internet connection or unknown error"));
        // The handshake fails before any HTTP is sent, so the server has recorded nothing and no
        // header, token included, has left the client.
        QVERIFY(tls.requests().isEmpty());

        // A copy of the default configuration is extended and given to this client, so the
        // certificate is not trusted by the rest of the process.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(cert);
        f.client().setSslConfiguration(trusted);
        const ApiResponse ok = awaitBlocking(f.client().get(QStringLiteral("/x")));
        QCOMPARE(ok.status, 200);
        // Exactly one request: the accepted one. The refused attempt was not quietly repeated.
        QCOMPARE(tls.requests().size(), 1);
    }

    void baseUrlRules_data()
    {
        QTest::addColumn<QString>("url");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("https anywhere") << "https://api.tarnvale.example/api/v1" << true;
        QTest::newRow("http to 127.0.0.1") << "http://127.0.0.1:8080/api/v1" << true;
        QTest::newRow("http to localhost") << "http://localhost:8080/api/v1" << true;
        QTest::newRow("http to ::1") << "http://[::1]:8080/api/v1" << true;
        QTest::newRow("http to 127.0.0.2") << "http://127.0.0.2/api/v1" << true;
        QTest::newRow("http elsewhere") << "http://api.tarnvale.example/api/v1" << false;
        // A private address is still another machine, so plain http would cross the network; only
        // loopback is exempt from https.
        QTest::newRow("http to a LAN address") << "http://192.168.1.20/api/v1" << false;
        // The host alone would pass; the scheme is checked even on loopback.
        QTest::newRow("another scheme") << "ftp://127.0.0.1/api/v1" << false;
        QTest::newRow("no host") << "https:///api/v1" << false;
        QTest::newRow("not a URL") << "::::" << false;
    }

    void baseUrlRules()
    {
        QFETCH(QString, url);
        QFETCH(bool, accepted);
        bool ok = true;
        // A refusal is a std::invalid_argument. Another exception type is not caught here and
        // fails the test instead of counting as a refusal.
        try {
            ApiClient::resolveBaseUrl(url);
        } catch (const std::invalid_argument &) {
            ok = false;
        }
        QCOMPARE(ok, accepted);
    }

    // The order is the explicit option, then the environment variable, then the address built into
    // the program. The second comparison sets both and expects the option to win.
    void baseUrlFallsBackToTheEnvironment()
    {
        qputenv("TARNVALE_API_URL", "https://env.example/api/v1");
        QCOMPARE(ApiClient::resolveBaseUrl(std::nullopt), QUrl(QStringLiteral("https://env.example/api/v1")));
        QCOMPARE(ApiClient::resolveBaseUrl(QStringLiteral("https://option.example/api/v1")),
                 QUrl(QStringLiteral("https://option.example/api/v1")));
        // The variable belongs to the whole process; it has to go before the built-in address can
        // show, and so that later code does not pick it up.
        qunsetenv("TARNVALE_API_URL");
        QCOMPARE(ApiClient::resolveBaseUrl(std::nullopt), QUrl(QStringLiteral(TARNVALE_DEFAULT_API_URL)));
    }
};

// Runs the slots under a QCoreApplication, which supplies the event loop for sockets and timers
// without needing a display.
QTEST_GUILESS_MAIN(TestApiClient)
#include "tst_apiclient.moc"
