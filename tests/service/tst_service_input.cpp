// The reference service against hostile or careless callers, over real HTTP
// on loopback: repeated failed sign-ins, oversized bodies, a failing handler,
// slow password hashing beside other requests, and a bounded fuzz run after
// which the service must be alive with its data unchanged.
#include "Accounts.h"
#include "Http.h"
#include "SalesStream.h"
#include "TempFolder.h"

#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRandomGenerator>
#include <QTcpSocket>
#include <QtTest>

#include <sqlite3.h>
#include <zlib.h>

using tarnvale::service::SignInThrottle;

namespace {

// The service binary on a free loopback port, stopped with the test.
class Service {
public:
    // With `captureLog`, what the service writes on stderr is kept (log()).
    explicit Service(const QStringList &arguments, bool fastHash = true, bool captureLog = false)
    {
        // The child process inherits the test's environment, and the fast-hash variable is set or
        // removed explicitly, so a value left in the calling shell cannot change which hash a test
        // runs with.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        if (fastHash)
            env.insert(QStringLiteral("TARNVALE_SERVICE_FAST_HASH"), QStringLiteral("1"));
        else
            env.remove(QStringLiteral("TARNVALE_SERVICE_FAST_HASH"));
        m_process.setProcessEnvironment(env);
        // Without capture, stderr goes straight to the test's own stderr. With it, the bytes wait
        // in QProcess until log() takes them. Stdout stays separate in both modes, which the URL
        // read below depends on.
        m_process.setProcessChannelMode(captureLog ? QProcess::SeparateChannels
                                                   : QProcess::ForwardedErrorChannel);
        m_process.start(qEnvironmentVariable("TARNVALE_SERVICE_BIN"), arguments);
        // If the process does not start within 10 s or prints nothing within 60 s, m_base stays
        // empty. The constructor reports no error itself, so a test must check ok() before it uses
        // url() or port().
        if (m_process.waitForStarted(10000) && m_process.waitForReadyRead(60000))
            m_base = QString::fromUtf8(m_process.readLine()).trimmed();
    }
    // The service is first asked to stop and gets up to 10 s to do so; only then is it killed.
    ~Service()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(10000))
            m_process.kill();
    }
    // Judges only the first line the service printed, so it stays true after a later exit;
    // running() asks about the process itself.
    bool ok() const { return m_base.startsWith(QLatin1String("http")); }
    bool running() const { return m_process.state() == QProcess::Running; }
    // The path is joined as text, so it needs its leading slash. Requests written to a raw socket
    // bypass this and spell out /api/v1 themselves.
    QUrl url(const QString &path) const { return QUrl(m_base + path); }
    quint16 port() const { return quint16(QUrl(m_base).port()); }
    // Reading stderr empties the process's buffer, so each call appends the new bytes to m_log and
    // returns everything since the start. A test can therefore poll it and later search the same
    // text again.
    QByteArray log()
    {
        m_log += m_process.readAllStandardError();
        return m_log;
    }

private:
    QProcess m_process;
    QString m_base;
    QByteArray m_log;
};

// A status of 0 means that no HTTP status arrived, as after a timeout or a broken connection.
// json() gives an empty object when the body is not a JSON object, so looking up a key then yields
// an empty string instead of failing.
struct Answer {
    int status = 0;
    QByteArray body;
    QByteArray retryAfter;
    QJsonObject json() const { return QJsonDocument::fromJson(body).object(); }
};

// Sending and waiting are separate steps, so a test can have several requests under way at once;
// call() joins the two for the plain case.
class Http {
public:
    // Sending by method name lets a GET carry a body too, which the oversized-body rows need. The
    // reply returned must be handed to finish(), which reads it and disposes of it.
    QNetworkReply *start(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                         const QString &token = {})
    {
        QNetworkRequest request(url);
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
        if (!token.isEmpty())
            request.setRawHeader("Authorization", "Bearer " + token.toLatin1());
        return m_nam.sendCustomRequest(request, method, body);
    }
    static Answer finish(QNetworkReply *reply)
    {
        // A reply that has already finished does not emit the signal again, so without this check
        // the spy would sit out its full 60 s.
        if (!reply->isFinished())
            QSignalSpy(reply, &QNetworkReply::finished).wait(60000);
        Answer a{reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), reply->readAll(),
                 reply->rawHeader("Retry-After")};
        // The deletion happens later in the event loop, but the caller must treat the pointer as
        // gone once finish() returns.
        reply->deleteLater();
        return a;
    }
    Answer call(const QByteArray &method, const QUrl &url, const QByteArray &body = {},
                const QString &token = {})
    {
        return finish(start(method, url, body, token));
    }

private:
    QNetworkAccessManager m_nam;
};

QByteArray signInBody(const QString &email, const QString &password)
{
    return QJsonDocument(
               QJsonObject{{QStringLiteral("email"), email}, {QStringLiteral("password"), password}})
        .toJson(QJsonDocument::Compact);
}

const QString kDemoEmail = QStringLiteral("demo@tarnvale.example");
const QString kDemoPassword = QStringLiteral("tarnvale-demo");

// Gives an empty string when the sign-in is refused or the answer holds no token. Http::start()
// then leaves out the Authorization header altogether.
QString signIn(Http &http, const Service &service)
{
    const Answer a = http.call("POST", service.url(QStringLiteral("/auth/login")),
                               signInBody(kDemoEmail, kDemoPassword));
    return a.json().value(QLatin1String("token")).toString();
}

// One raw HTTP exchange on its own connection: the request bytes as given
// (well formed or not); the status line's code, or 0 when the connection
// closed or stayed silent for `patienceMs`.
int rawExchange(quint16 port, const QByteArray &request, int patienceMs)
{
    // A connection that cannot be made within 2 s returns -1, which keeps it apart from the 0 of a
    // service that accepted the connection but gave no status line.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(2000))
        return -1;
    socket.write(request);
    socket.flush();
    QByteArray got;
    QElapsedTimer clock;
    clock.start();
    // Only the status line matters, so reading stops at the first line end. Each wait gets what is
    // left of the patience: 150 ms into a 200 ms budget, the next wait is 50 ms.
    while (!got.contains("\r\n") && clock.elapsed() < patienceMs) {
        if (!socket.waitForReadyRead(int(patienceMs - clock.elapsed())))
            break;
        got += socket.readAll();
    }
    // Drops the connection at once, whatever is still unsent or unread, so an unfinished request
    // does not delay the next exchange.
    socket.abort();
    if (!got.startsWith("HTTP/1."))
        return 0;
    // In "HTTP/1.1 404 Not Found" the version takes 8 characters and a space follows, so the code
    // is the three characters from index 9. Text there that is not a number gives 0.
    return got.mid(9, 3).toInt();
}

// A GET read to its end on its own connection, the chunked body joined.
struct Raw {
    // While this is 0, fetch() is still looking for the end of the headers.
    int status = 0;
    QByteArray headers; // lower case
    QByteArray body;
};

// Speaks HTTP by hand because QNetworkAccessManager adds its own Accept-Encoding and unpacks gzip
// unasked, while the compression test needs the bytes as sent. An empty acceptEncoding sends no
// such header at all.
Raw fetch(quint16 port, const QByteArray &path, const QByteArray &token, const QByteArray &acceptEncoding)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    Raw raw;
    if (!socket.waitForConnected(5000))
        return raw;
    socket.write("GET " + path + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + token + "\r\n"
                 + (acceptEncoding.isEmpty() ? QByteArray() : "Accept-Encoding: " + acceptEncoding + "\r\n")
                 + "\r\n");
    QByteArray got;
    for (;;) {
        const qsizetype end = got.indexOf("\r\n\r\n");
        // Runs once: the header block and its blank line are cut from the buffer, so from here on
        // got holds body bytes only, and a blank line inside the body is not taken for the end of
        // the headers.
        if (end >= 0 && raw.status == 0) {
            raw.headers = got.left(end).toLower();
            raw.status = got.mid(9, 3).toInt();
            got.remove(0, end + 4);
        }
        if (raw.status != 0 && raw.headers.contains("transfer-encoding: chunked")) {
            bool complete = false;
            for (;;) {
                const qsizetype line = got.indexOf("\r\n");
                if (line < 0)
                    break;
                // Each chunk is a size in hex, a line end, the data and another line end. For "1a"
                // the size is 26 and line is 2, so the chunk is complete at 2 + 2 + 26 + 2 = 32
                // bytes. Anything shorter stays in the buffer until more arrives.
                const qint64 size = got.left(line).toLongLong(nullptr, 16);
                if (got.size() < line + 2 + size + 2)
                    break;
                raw.body += got.mid(line + 2, size);
                got.remove(0, line + 2 + size + 2);
                // The chunk of size zero ends the body. Without this check the outer loop would go
                // on waiting for data that does not come.
                if (size == 0) {
                    complete = true;
                    break;
                }
            }
            if (complete)
                return raw;
        } else if (raw.status != 0) {
            const qsizetype at = raw.headers.indexOf("content-length:");
            // The name "content-length:" is 15 characters long, so the value starts at at + 15 and
            // runs to the end of that line. The search works because the headers were lowered when
            // stored.
            const qint64 length
                = raw.headers.mid(at + 15, raw.headers.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            // When the header is absent, at is -1 and the length worked out above means nothing,
            // so at is tested first.
            if (at >= 0 && got.size() >= length) {
                raw.body = got.left(length);
                return raw;
            }
        }
        // After 20 s of silence or a closed connection, whatever was gathered is returned. The
        // caller may see status 0, or a status with a missing or partial body.
        if (!socket.waitForReadyRead(20000))
            return raw;
        got += socket.readAll();
    }
}

QByteArray gunzip(const QByteArray &zipped)
{
    QByteArray out;
    z_stream z{};
    // For zlib, 15 is the largest window and adding 16 makes it expect a gzip header and trailer
    // instead of the zlib ones.
    inflateInit2(&z, 15 + 16);
    z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(zipped.constData()));
    z.avail_in = uInt(zipped.size());
    char buffer[1 << 16];
    int rc = Z_OK;
    // Each pass unpacks up to 64 KiB, and Z_OK means there may be more. Input that is cut short
    // leaves inflate nothing to work on, so it returns an error code and the loop ends.
    while (rc == Z_OK) {
        z.next_out = reinterpret_cast<Bytef *>(buffer);
        z.avail_out = sizeof buffer;
        rc = inflate(&z, Z_NO_FLUSH);
        // avail_out holds the space left unused, so the difference is what this pass produced.
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    }
    inflateEnd(&z);
    // Only a stream that reached its proper end counts. Damaged or truncated data gives an empty
    // array, which then fails the comparison with the plain body.
    return rc == Z_STREAM_END ? out : QByteArray();
}

// Random requests: paths near the real routes, queries, methods, headers
// and bodies, some of them malformed as HTTP.
class Fuzzer {
public:
    // All choices are drawn from this one generator, so the same seed repeats the same sequence of
    // requests in the same build, apart from the text of the token.
    Fuzzer(quint32 seed, QString token) : m_random(seed), m_token(std::move(token)) { }

    QByteArray request()
    {
        // About one request in 25 has no proper structure at all; the others are put together
        // field by field below.
        if (pick(25) == 0)
            return garbage();
        // Repeated entries are weights: GET is 3 of the 11 choices. The empty method produces a
        // request line that begins with a space.
        const QByteArray method
            = pickOf({"GET", "GET", "GET", "POST", "PUT", "DELETE", "PATCH", "OPTIONS", "HEAD", "FOO", ""});
        // Decides whether the real token may be used. If the draw below is 0 but the method is not
        // a reading one, none of the branches applies and the request goes out with no
        // Authorization header.
        const bool safe = method == "GET" || method == "HEAD";
        QByteArray target = path();
        if (pick(2) == 0)
            target += '?' + query();
        // The local variable hides the member function of the same name from here on, so the call
        // needs this->.
        const QByteArray body = this->body();
        QByteArray out = method + ' ' + target + ' ' + pickOf({"HTTP/1.1", "HTTP/1.1", "HTTP/1.0", "HTTP/2"})
            + "\r\nHost: 127.0.0.1\r\n";
        // Only reading requests carry the real token, so nothing the
        // service holds may change.
        if (const int auth = pick(5); auth == 0 && safe)
            out += "Authorization: Bearer " + m_token.toLatin1() + "\r\n";
        else if (auth == 1)
            out += "Authorization: " + pickOf({"Bearer ", "Bearer", "Basic Zm9vOmJhcg==", "bearer x"})
                + "\r\n";
        else if (auth == 2)
            out += "Authorization: Bearer " + noise(pick(3) == 0 ? 5000 : 40) + "\r\n";
        if (pick(3) == 0)
            out += "Accept-Encoding: " + pickOf({"gzip", "gzip, deflate", "br", "identity;q=0, *;q=0"})
                + "\r\n";
        if (pick(6) == 0)
            out += "X-" + noise(8).toHex() + ": " + noise(pick(2) == 0 ? 9000 : 20).toHex() + "\r\n";
        // Five draws in eight state the true length. The others announce 1 to 100 bytes more than
        // are sent, a negative length, or chunked framing around a body that was not put into
        // chunks.
        const int length = pick(8);
        if (length == 0)
            out += "Content-Length: " + QByteArray::number(body.size() + 1 + pick(100))
                + "\r\n"; // never comes
        else if (length == 1)
            out += "Content-Length: -5\r\n";
        else if (length == 2)
            out += "Transfer-Encoding: chunked\r\n";
        else
            out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        return out + "\r\n" + body;
    }

private:
    // Gives a number from 0 to n - 1, so n must be at least 1.
    int pick(int n) { return int(m_random.bounded(n)); }
    // The options must not be empty. They are read as C strings, so a NUL byte can only be offered
    // in its escaped form, such as "%00".
    QByteArray pickOf(std::initializer_list<const char *> options)
    {
        return QByteArray(*(options.begin() + pick(int(options.size()))));
    }
    QByteArray noise(int size)
    {
        // The array may start uninitialised because the loop writes every byte. The values cover 0
        // to 255, so noise placed in a header unencoded can contain line ends and split that
        // header.
        QByteArray out(size, Qt::Uninitialized);
        for (char &c : out)
            c = char(m_random.bounded(256));
        return out;
    }
    QByteArray segment()
    {
        // Seven draws in ten take a plausible identifier, so most requests get past the routing
        // and reach the handlers. The rest are encoded noise, 3000 to 5999 letters, or awkward
        // escapes and dot segments.
        switch (pick(10)) {
        case 0:
            return noise(1 + pick(30)).toPercentEncoding();
        case 1:
            return QByteArray(3000 + pick(3000), 'x');
        case 2:
            return pickOf({"..", ".", "%00", "%2F", "%C3%A9", "%ZZ", "%", "br_quay%00"});
        default:
            return pickOf({"br_quay", "br_market", "br_airport", "br_bakery", "br_other", "br_nowhere", "",
                           "shf_1", "S-2", "12", "99999999999999999999", "-1"});
        }
    }
    QByteArray path()
    {
        QByteArray p = "/api/v1/"
            + pickOf({"auth/login", "auth/signup", "auth/profile", "mobile/companies", "mobile/branches",
                      "company", "sales/branch/", "shifts/branch/", "expenses/branch/",
                      "analytics/summary/branch/", "analytics/top-products/branch/", "nothing/here"});
        // Routes listed with a trailing slash expect an identifier, which is added here; the
        // others are complete as they stand.
        if (p.endsWith('/')) {
            p += segment();
            if (p.startsWith("/api/v1/shifts") && pick(2) == 0)
                p += '/' + segment() + pickOf({"/summary", "/summary/", "", "/other"});
        }
        // One path in twelve gets a further segment, so complete routes are also tried with
        // something unexpected after them.
        if (pick(12) == 0)
            p += '/' + segment();
        return p;
    }
    QByteArray instant()
    {
        // Valid instants stand beside impossible ones, such as month 13 or an offset of 25 hours,
        // and beside dates at the far ends of the range.
        return pickOf({"2026-01-01T00:00:00.000Z", "2026-13-45T99:99:99Z", "yesterday", "",
                       "1970-01-01T00:00:00Z", "9999-12-31T23:59:59.999Z", "-271821-04-20T00:00:00Z",
                       "2026-01-01T00:00:00+25:00", "2026-01-01", "%00", "1e309"});
    }
    QByteArray query()
    {
        QByteArray q;
        // The count runs down to 0 inclusive, so a draw of 0 to 4 gives one to five parameters.
        // The same name can come up twice in one query.
        for (int i = pick(5); i >= 0; --i) {
            if (!q.isEmpty())
                q += pickOf({"&", "&&", ";"});
            switch (pick(7)) {
            case 0:
                q += "start=" + instant().toPercentEncoding();
                break;
            case 1:
                q += "end=" + instant().toPercentEncoding();
                break;
            case 2:
                q += "limit="
                    + pickOf({"-1", "0", "1", "5", "100", "101", "99999999999999999999", "abc", ""});
                break;
            case 3:
                q += "companyId=" + pickOf({"cmp_harbour", "cmp_other", "", "%00", "x"});
                break;
            default:
                // The name is percent-encoded but the value is raw noise, so a space or line end
                // in it can break the request line itself.
                q += noise(pick(20)).toPercentEncoding() + pickOf({"=", "", "=="}) + noise(pick(20));
            }
        }
        return q;
    }
    QByteArray jsonValue(int depth)
    {
        // Beyond depth 3 only the four plain cases can be drawn, which ends the recursion: arrays
        // and objects open at depths 0 to 3, and the deepest values sit at depth 4. Up to there,
        // objects are twice as likely as arrays, since draws 5 and 6 both lead to the default.
        switch (depth > 3 ? pick(4) : pick(7)) {
        case 0:
            return "\"" + noise(pick(20)).toBase64() + "\"";
        case 1:
            // Some of these strain number parsing: 1e400 is beyond the range of a double, and
            // 12345678901234567890 does not fit a signed 64-bit integer.
            return pickOf({"null", "true", "0", "-1", "1e400", "12345678901234567890", "\"\\u0000\"",
                           "\"a@b\"", "\"\""});
        case 2:
            return QByteArray::number(m_random.generateDouble() * 1e6);
        case 3:
            return "\"" + QByteArray(pick(2000), 'p') + "\"";
        case 4: {
            QByteArray a = "[";
            for (int i = pick(4); i > 0; --i)
                a += jsonValue(depth + 1) + (i > 1 ? "," : "");
            return a + "]";
        }
        default: {
            QByteArray o = "{";
            // Zero to three members, with a comma after each but the last. Keys are drawn
            // independently, so an object may hold the same key twice.
            for (int i = pick(4); i > 0; --i)
                o += "\"" + pickOf({"email", "password", "name", "companyId", "x"})
                    + "\":" + jsonValue(depth + 1) + (i > 1 ? "," : "");
            return o + "}";
        }
        }
    }
    QByteArray body()
    {
        switch (pick(8)) {
        case 0:
            return {};
        case 1:
            return noise(pick(500));
        case 2:
            // Well-formed brackets nested 20,000 deep, which puts a parser's depth limit to the
            // test.
            return QByteArray(20000, '[') + QByteArray(20000, ']');
        case 3:
            return "{\"email\":" + jsonValue(0); // cut short
        case 4:
            // Valid JSON behind 71,680 leading spaces, so only its size is unusual.
            return QByteArray(70 * 1024, ' ') + "{}";
        default:
            return jsonValue(0);
        }
    }
    QByteArray garbage()
    {
        switch (pick(4)) {
        case 0:
            return noise(1 + pick(2000));
        case 1:
            return "GET /api/v1/mobile/companies HTTP/1.1\r\n" + noise(200) + "\r\n\r\n";
        case 2:
            return "\r\n\r\n\r\n";
        default:
            return "GET " + QByteArray(20000, '/') + " HTTP/1.1\r\n\r\n";
        }
    }

    QRandomGenerator m_random;
    QString m_token;
};

// What the demo owner can read: companies, branches, and each branch's
// sales, shifts and expenses over a past window.
QByteArray snapshot(Http &http, const Service &service, const QString &token)
{
    QByteArray out;
    // The window runs from local midnight six days ago to local midnight today, so two snapshots
    // taken on the same day ask for the same range. Converting to UTC makes the times end in Z,
    // which avoids a plus sign that would need escaping in a query.
    const QString window
        = QStringLiteral("?start=%1&end=%2")
              .arg(QDateTime(QDate::currentDate().addDays(-6), QTime(0, 0))
                       .toUTC()
                       .toString(Qt::ISODateWithMs),
                   QDateTime(QDate::currentDate(), QTime(0, 0)).toUTC().toString(Qt::ISODateWithMs));
    out += http.call("GET", service.url(QStringLiteral("/mobile/companies")), {}, token).body;
    for (const char *company : {"cmp_harbour", "cmp_northside"})
        out += http.call("GET",
                         service.url(
                             QStringLiteral("/mobile/branches?companyId=%1").arg(QLatin1String(company))),
                         {}, token)
                   .body.size();
    // The order of branches and routes is fixed because the joined bodies are later compared byte
    // for byte.
    for (const char *branch : {"br_quay", "br_market", "br_airport", "br_bakery"})
        for (const char *route : {"sales", "shifts", "expenses"})
            out += http.call("GET",
                             service.url(QStringLiteral("/%1/branch/%2")
                                             .arg(QLatin1String(route), QLatin1String(branch))
                                         + window),
                             {}, token)
                       .body;
    return out;
}

} // namespace

// Most tests start a service of their own, because failed sign-ins and a dropped table would
// otherwise carry over into the next test. Where a static Service is used, it starts on first use
// and outlives the call, so the rows of a data-driven test share one process.
class TestServiceInput : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row: failed (f) or successful (s) sign-ins as "f EMAIL MINUTE",
    // then the wait asked for one e-mail at one minute (-1: none).
    void signInThrottle_data()
    {
        QTest::addColumn<QStringList>("events");
        QTest::addColumn<QString>("email");
        QTest::addColumn<int>("atMinute");
        QTest::addColumn<int>("waitSeconds");
        const QStringList five{"f a@x 0", "f a@x 1", "f a@x 2", "f a@x 3", "f a@x 4"};
        QTest::newRow("four failures pass") << five.mid(0, 4) << "a@x" << 4 << -1;
        // The first failure is at minute 0 and the window is 15 minutes, so at minute 4 there are
        // 11 minutes left to wait.
        QTest::newRow("the fifth stops the e-mail") << five << "a@x" << 4 << 11 * 60;
        // At minute 15 the failure from minute 0 has aged out, which leaves four, one below the
        // limit.
        QTest::newRow("until the first is a window old") << five << "a@x" << 15 << -1;
        QTest::newRow("in any case of letters") << five << "A@X" << 5 << 10 * 60;
        QTest::newRow("another e-mail is free") << five << "b@x" << 5 << -1;
        // Five failures in all, but at minute 22 those from minutes 0 and 1 are older than the
        // window, so three count.
        QTest::newRow("old failures do not count")
            << QStringList{"f a@x 0", "f a@x 1", "f a@x 20", "f a@x 21", "f a@x 22"} << "a@x" << 22 << -1;
        // Without the success these would be five failures within the window; with it, only the
        // one at minute 4 counts.
        QTest::newRow("a success forgets the failures")
            << QStringList{"f a@x 0", "f a@x 1", "f a@x 2", "f a@x 3", "s a@x 3", "f a@x 4"} << "a@x" << 4
            << -1;
    }

    // The throttle is driven directly, with time passed in as milliseconds, so the rows cover many
    // minutes without any waiting.
    void signInThrottle()
    {
        QFETCH(QStringList, events);
        QFETCH(QString, email);
        QFETCH(int, atMinute);
        QFETCH(int, waitSeconds);
        SignInThrottle throttle;
        const qint64 minute = 60 * 1000;
        for (const QString &event : events) {
            const QStringList parts = event.split(QLatin1Char(' '));
            if (parts[0] == QLatin1String("f"))
                throttle.failed(parts[1], parts[2].toInt() * minute);
            else
                throttle.succeeded(parts[1]);
        }
        // No wait is reported as an empty result, which becomes -1 to match the table. Otherwise
        // milliseconds turn into whole seconds, so 660,000 is compared as 660.
        const auto wait = throttle.waitFor(email, atMinute * minute);
        QCOMPARE(wait ? int(*wait / 1000) : -1, waitSeconds);
    }

    void repeatedFailedSignInsAreSlowedDown()
    {
        Service service({QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("1")});
        QVERIFY(service.ok());
        Http http;
        const QUrl login = service.url(QStringLiteral("/auth/login"));
        // Each of the first kLimit wrong passwords must still get a plain 401; the refusal starts
        // with the attempt after them.
        for (int i = 0; i < SignInThrottle::kLimit; ++i)
            QCOMPARE(http.call("POST", login, signInBody(kDemoEmail, QStringLiteral("wrong"))).status, 401);
        // Now even the right password waits, and the caller is told so.
        const Answer slowed = http.call("POST", login, signInBody(kDemoEmail, kDemoPassword));
        QCOMPARE(slowed.status, 429);
        QVERIFY(slowed.json().value(QLatin1String("message")).toString().contains(u"Too many"));
        QVERIFY(slowed.retryAfter.toInt() > 0);
        // Another account is not held up.
        QCOMPARE(http.call("POST", login, signInBody(QStringLiteral("other@tarnvale.example"), kDemoPassword))
                     .status,
                 200);
    }

    void oversizedBodiesAreRefused_data()
    {
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("withToken");
        // These statuses come from the route itself, so they show that a body of exactly the limit
        // got past the size check, even where the route then rejects its content.
        QTest::addColumn<int>("atLimit"); // the status for a body of exactly the limit
        QTest::newRow("sign-in") << QByteArray("POST") << "/auth/login" << false << 401;
        QTest::newRow("sign-up") << QByteArray("POST") << "/auth/signup" << false << 400;
        QTest::newRow("profile") << QByteArray("PUT") << "/auth/profile" << true << 200;
        QTest::newRow("company") << QByteArray("POST") << "/company" << true << 400;
        QTest::newRow("a read with a body") << QByteArray("GET") << "/expenses/branch/br_quay" << true << 200;
    }

    void oversizedBodiesAreRefused()
    {
        QFETCH(QByteArray, method);
        QFETCH(QString, path);
        QFETCH(bool, withToken);
        QFETCH(int, atLimit);
        static Service service(
            {QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("1")});
        QVERIFY(service.ok());
        Http http;
        const QString token = withToken ? signIn(http, service) : QString();
        const QByteArray object = "{\"note\":\"nothing asked\"}";
        QByteArray atTheLimit = object;
        // Trailing spaces keep the JSON valid while filling it up: the object is 24 bytes long, so
        // the limit minus 24 spaces are added. One space more then makes the body too large
        // without changing its meaning.
        atTheLimit.append(tarnvale::service::kMaxBodyBytes - object.size(), ' ');
        QCOMPARE(http.call(method, service.url(path), atTheLimit, token).status, atLimit);
        const Answer over = http.call(method, service.url(path), atTheLimit + ' ', token);
        QCOMPARE(over.status, 413);
        QVERIFY(!over.json().value(QLatin1String("message")).toString().isEmpty());
    }

    void acceptsGzip_data()
    {
        QTest::addColumn<QByteArray>("header");
        QTest::addColumn<bool>("gzip");
        QTest::newRow("none") << QByteArray() << false;
        QTest::newRow("gzip") << QByteArray("gzip") << true;
        QTest::newRow("among others") << QByteArray("deflate, GZIP;q=0.8, br") << true;
        QTest::newRow("the old name") << QByteArray("x-gzip") << true;
        // In HTTP a quality of 0 means the coding is not acceptable, so finding the word gzip in
        // the header is not enough.
        QTest::newRow("refused") << QByteArray("gzip;q=0, identity") << false;
        QTest::newRow("another coding") << QByteArray("br, deflate") << false;
    }

    void acceptsGzip()
    {
        QFETCH(QByteArray, header);
        QFETCH(bool, gzip);
        QCOMPARE(tarnvale::service::SalesStream::acceptsGzip(header), gzip);
    }

    // The same sales, plain and compressed; the compressed answer says so.
    void salesAreCompressedWhenAccepted()
    {
        static Service service(
            {QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("7")});
        QVERIFY(service.ok());
        Http http;
        const QString token = signIn(http, service);
        for (const char *branch : {"br_quay", "br_market", "br_airport", "br_bakery"}) {
            const QByteArray path = "/api/v1/sales/branch/" + QByteArray(branch);
            const Raw plain = fetch(service.port(), path, token.toLatin1(), "");
            const Raw zipped = fetch(service.port(), path, token.toLatin1(), "gzip");
            QCOMPARE(plain.status, 200);
            QVERIFY(!plain.headers.contains("content-encoding"));
            QVERIFY(zipped.headers.contains("content-encoding: gzip"));
            // The compressed body must be under a quarter of the plain size, so a gzip wrapper
            // around barely compressed data would not pass.
            QVERIFY(zipped.body.size() * 4 < plain.body.size());
            QCOMPARE(gunzip(zipped.body), plain.body);
            QCOMPARE(QJsonDocument::fromJson(plain.body).isNull(), false);
        }
    }

    // A caller that stops reading holds up only its own answer, which waits
    // for the connection to drain; when it leaves, the work stops.
    void aLargeAnswerGoesOutAsTheCallerReads()
    {
        // The long history makes the answer large, and stderr is captured because the service's
        // own log line is the evidence checked at the end.
        Service service({QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("120")},
                        true, true);
        QVERIFY(service.ok());
        Http http;
        const QString token = signIn(http, service);
        QTcpSocket slow;
        // Once 16 KiB are waiting, the socket stops taking data from the system. The system's
        // buffers then fill up in turn, and the service can write no further.
        slow.setReadBufferSize(16 * 1024);
        slow.connectToHost(QHostAddress::LocalHost, service.port());
        QVERIFY(slow.waitForConnected(5000));
        slow.write("GET /api/v1/sales/branch/br_quay HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer "
                   + token.toLatin1() + "\r\n\r\n");
        QVERIFY(slow.waitForReadyRead(20000));
        QVERIFY(slow.read(64).startsWith("HTTP/1.1 200"));

        // Meanwhile: a sign-in and another branch's sales are answered.
        QCOMPARE(http.call("POST", service.url(QStringLiteral("/auth/login")),
                           signInBody(kDemoEmail, kDemoPassword))
                     .status,
                 200);
        const Answer other
            = http.call("GET", service.url(QStringLiteral("/sales/branch/br_bakery")), {}, token);
        QCOMPARE(other.status, 200);
        QVERIFY(
            !QJsonDocument::fromJson(other.body).object().value(QLatin1String("items")).toArray().isEmpty());

        // The slow caller leaves; the service says how far it had got.
        slow.abort();
        QTRY_VERIFY_WITH_TIMEOUT(service.log().contains("sales answer for br_quay stopped"), 10000);
        const QByteArray line = service.log().mid(service.log().indexOf("stopped after "));
        // "stopped after " is 14 characters long, so the number starts at index 14 and runs to the
        // next space.
        const qint64 rows = line.mid(14, line.indexOf(' ', 14) - 14).toLongLong();
        const Answer all = http.call("GET", service.url(QStringLiteral("/sales/branch/br_quay")), {}, token);
        const qint64 total
            = QJsonDocument::fromJson(all.body).object().value(QLatin1String("sales")).toArray().size();
        // Fewer than half the rows written shows that the service worked at the reader's pace
        // instead of producing the whole answer ahead of it.
        QVERIFY2(rows < total / 2, qPrintable(QStringLiteral("%1 of %2").arg(rows).arg(total)));
    }

    // A storage failure inside one handler is a 500 with a message; the
    // service keeps answering everything else.
    void aFailingHandlerAnswers500AndTheServiceGoesOn()
    {
        // Declared before the service and so destroyed after it: the process holding the database
        // file is stopped first.
        tarnvale::test::TempFolder dir;
        const QString db = dir.file(QStringLiteral("s.db"));
        Service service({QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("1"),
                         QStringLiteral("--db"), db});
        QVERIFY(service.ok());
        Http http;
        const QString token = signIn(http, service);
        // A second connection to the same file removes the table while the service runs, so the
        // failure first shows when the handler makes its query. Signing in came earlier, while the
        // storage was still whole.
        sqlite3 *raw = nullptr;
        QCOMPARE(sqlite3_open(db.toUtf8().constData(), &raw), SQLITE_OK);
        QCOMPARE(sqlite3_exec(raw, "DROP TABLE expenses", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(raw);

        const Answer failed
            = http.call("GET", service.url(QStringLiteral("/expenses/branch/br_quay")), {}, token);
        QCOMPARE(failed.status, 500);
        QCOMPARE(failed.json().value(QLatin1String("message")).toString(),
                 QStringLiteral("The service could not complete the request"));
        QVERIFY(!failed.body.contains("expenses")); // no detail of the storage shown
        QCOMPARE(http.call("GET", service.url(QStringLiteral("/mobile/companies")), {}, token).status, 200);
        QVERIFY(service.running());
    }

    // With the real (slow) password hash: sign-ins under way do not hold up
    // a request that arrives after them.
    void signInsDoNotHoldUpOtherRequests()
    {
        Service service({QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("1")},
                        false);
        QVERIFY(service.ok());
        Http http;
        const QString token = signIn(http, service);
        QVERIFY(!token.isEmpty());
        // Collects the requests in the order in which they finish, which is what the last check
        // looks at.
        QStringList finished;
        std::vector<QNetworkReply *> signIns;
        for (int i = 0; i < 3; ++i) {
            signIns.push_back(http.start("POST", service.url(QStringLiteral("/auth/login")),
                                         signInBody(kDemoEmail, kDemoPassword)));
            QObject::connect(signIns.back(), &QNetworkReply::finished,
                             [&finished] { finished << "sign-in"; });
        }
        // Ask once the first sign-in has reached the service.
        QVERIFY(QSignalSpy(signIns.front(), &QNetworkReply::uploadProgress).wait(10000));
        QNetworkReply *read = http.start("GET", service.url(QStringLiteral("/mobile/companies")), {}, token);
        QObject::connect(read, &QNetworkReply::finished, [&finished] { finished << "read"; });
        QCOMPARE(Http::finish(read).status, 200);
        for (QNetworkReply *r : signIns)
            QCOMPARE(Http::finish(r).status, 200);
        // Position 0 or 1 means that at most one of the three sign-ins finished before the read.
        // Had the read queued behind them all, it would stand at 3.
        QVERIFY2(finished.indexOf(QStringLiteral("read")) < 2, qPrintable(finished.join(u',')));
    }

    // Random requests (bounded in number and time) leave the service alive,
    // answering, without a 500, and with its data as it was.
    void fuzzLeavesTheServiceAliveAndItsDataUnchanged()
    {
        Service service({QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("7")});
        QVERIFY(service.ok());
        Http http;
        const QString token = signIn(http, service);
        QVERIFY(!token.isEmpty());
        const QByteArray before = snapshot(http, service, token);
        // Guards the final comparison: two short error answers would also be equal and would prove
        // nothing.
        QVERIFY(before.size() > 10000);

        // The seed can be set from outside and is logged, so a failing run can be repeated with
        // the same choices.
        const quint32 seed = qEnvironmentVariableIsSet("TARNVALE_FUZZ_SEED")
            ? quint32(qEnvironmentVariableIntValue("TARNVALE_FUZZ_SEED"))
            : 20261216;
        qInfo("fuzz seed %u", seed);
        Fuzzer fuzzer(seed, token);
        QElapsedTimer clock;
        clock.start();
        int sent = 0, answered = 0;
        // Whichever limit comes first ends the run. With 200 ms of patience each, 400 silent
        // exchanges would take 80 s, so the clock is what holds a slow run to about 20 s.
        while (sent < 400 && clock.elapsed() < 20000) {
            const QByteArray request = fuzzer.request();
            const int status = rawExchange(service.port(), request, 200);
            ++sent;
            // The failure message shows the first 300 bytes of the request, with unprintable bytes
            // escaped and the usual separators left readable.
            QVERIFY2(status != 500, request.left(300).toPercentEncoding(" /?=&:\r\n").constData());
            if (status > 0)
                ++answered;
            QVERIFY2(service.running(), request.left(300).toPercentEncoding(" /?=&:\r\n").constData());
        }
        qInfo("%d requests, %d answered, %lld ms", sent, answered, clock.elapsed());
        // More than a quarter must have received a status line, over 100 of 400. Otherwise the run
        // would mostly have met silence and said little about the handlers.
        QVERIFY(answered > sent / 4);
        // Reuses the token from before the run, so this also shows that the session still works.
        QCOMPARE(snapshot(http, service, token), before);
    }
};

// Provides a main() with an event loop but no GUI, which the network and process classes need. The
// moc file is included below because the Q_OBJECT class is declared in a source file, not in a
// header.
QTEST_GUILESS_MAIN(TestServiceInput)
#include "tst_service_input.moc"
