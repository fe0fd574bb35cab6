/*
 * Accepts connections on loopback, gathers the bytes of each until a whole HTTP request is there,
 * and plays back the reply a test has scripted for it. Both constructors end in start(), which
 * hands each socket to accept(); that parses the request and passes it to handle(), which records
 * it, picks the route or the fallback and acts on the reply. This work runs in signal handlers, so
 * the thread that owns the server must run an event loop for requests to be answered.
 */
#include "ScriptedServer.h"

#include <QPointer>
#include <QSslConfiguration>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrlQuery>

namespace tarnvale::test {

namespace {

// on() puts this before a route's path, so tests name routes without it; baseUrl() spells the same
// text itself, and the two must change together.
const QString kPrefix = QStringLiteral("/api/v1");

QByteArray reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 409:
        return "Conflict";
    case 500:
        return "Internal Server Error";
    case 502:
        return "Bad Gateway";
    default:
        return "Status";
    }
}

QString formDecode(const QByteArray &part)
{
    QByteArray bytes = part;
    // Pluses go first: "a+b%2Bc" becomes "a b%2Bc" and then "a b+c". In the other order the
    // escaped plus would end as a space too.
    bytes.replace('+', ' ');
    return QUrl::fromPercentEncoding(bytes);
}

} // namespace

ScriptedReply ScriptedReply::json(int status, const QByteArray &body)
{
    return {status, {{"Content-Type", "application/json; charset=utf-8"}}, body};
}

ScriptedReply ScriptedReply::text(int status, const QByteArray &body, const QByteArray &contentType)
{
    return {status, {{"Content-Type", contentType}}, body};
}

ScriptedReply ScriptedReply::empty(int status)
{
    return {status, {}, {}};
}

ScriptedReply ScriptedReply::hang()
{
    ScriptedReply r;
    r.action = Action::Hang;
    return r;
}

ScriptedReply ScriptedReply::reset()
{
    ScriptedReply r;
    r.action = Action::Reset;
    return r;
}

ScriptedServer::ScriptedServer() : m_server(std::make_unique<QTcpServer>())
{
    m_otherwise
        = [](const RecordedRequest &) { return ScriptedReply::json(404, R"({"message":"Not found"})"); };
    start();
}

ScriptedServer::ScriptedServer(const QSslCertificate &certificate, const QSslKey &key) : m_tls(true)
{
    auto server = std::make_unique<QSslServer>();
    QSslConfiguration config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificate(certificate);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone); // clients show no certificate
    server->setSslConfiguration(config);
    m_server = std::move(server);
    m_otherwise
        = [](const RecordedRequest &) { return ScriptedReply::json(404, R"({"message":"Not found"})"); };
    start();
}

void ScriptedServer::start()
{
    // Emitted once a connection is ready for use (for TLS: after the handshake).
    connect(m_server.get(), &QTcpServer::pendingConnectionAvailable, this, [this] {
        while (QTcpSocket *socket = m_server->nextPendingConnection())
            accept(socket);
    });
    // Port 0 lets the system pick a free one, which port() can report only once this call has been
    // made.
    m_server->listen(QHostAddress::LocalHost, 0);
}

ScriptedServer::~ScriptedServer() = default;

quint16 ScriptedServer::port() const
{
    return m_server->serverPort();
}

QUrl ScriptedServer::baseUrl() const
{
    return QUrl(QStringLiteral("%1://127.0.0.1:%2/api/v1").arg(m_tls ? "https" : "http").arg(port()));
}

void ScriptedServer::on(const QByteArray &method, const QString &path, const ScriptedReply &reply)
{
    on(method, path, [reply](const RecordedRequest &) { return reply; });
}

void ScriptedServer::on(const QByteArray &method, const QString &path, Handler handler)
{
    m_routes.insert({method, kPrefix + path}, std::move(handler));
}

void ScriptedServer::otherwise(Handler handler)
{
    m_otherwise = std::move(handler);
}

void ScriptedServer::accept(QTcpSocket *socket)
{
    // A pending socket starts as the QTcpServer's child; from here it belongs to this object.
    socket->setParent(this);
    auto buffer = std::make_shared<QByteArray>();
    connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
        buffer->append(socket->readAll());
        // One readyRead may bring only part of a request, so the buffer is searched afresh from
        // its start each time.
        const qsizetype headerEnd = buffer->indexOf("\r\n\r\n");
        if (headerEnd < 0)
            return;
        const QList<QByteArray> lines = buffer->left(headerEnd).split('\n');
        RecordedRequest request;
        const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
        request.method = first.value(0);
        request.target = first.value(1);
        qsizetype length = 0;
        for (qsizetype i = 1; i < lines.size(); ++i) {
            const QByteArray line = lines[i].trimmed();
            const qsizetype colon = line.indexOf(':');
            if (colon <= 0)
                continue;
            const QByteArray name = line.left(colon).trimmed().toLower();
            request.headers.insert(name, line.mid(colon + 1).trimmed());
            if (name == "content-length")
                length = line.mid(colon + 1).trimmed().toLongLong();
        }
        // The 4 is the length of "\r\n\r\n": with headerEnd at 120 and a Content-Length of 10, 134
        // bytes must be in. Without that header the body counts as empty.
        if (buffer->size() < headerEnd + 4 + length)
            return; // the body is still coming
        request.body = buffer->mid(headerEnd + 4, length);
        // Cleared before handling, so that the next readyRead does not find the same request
        // again.
        buffer->clear();

        // The target is cut at the raw '?' before decoding: "/a%3Fb?c=1" gives the path "/a?b" and
        // the query c=1.
        const qsizetype q = request.target.indexOf('?');
        request.rawPath = q < 0 ? request.target : request.target.left(q);
        request.path = QUrl::fromPercentEncoding(request.rawPath);
        if (q >= 0) {
            for (const QByteArray &pair : request.target.mid(q + 1).split('&')) {
                const qsizetype eq = pair.indexOf('=');
                request.query.append({formDecode(eq < 0 ? pair : pair.left(eq)),
                                      formDecode(eq < 0 ? QByteArray() : pair.mid(eq + 1))});
            }
        }
        handle(socket, std::move(request));
    });
}

void ScriptedServer::handle(QTcpSocket *socket, RecordedRequest request)
{
    // Recorded before the handler runs and before any delay, so hung, reset and delayed requests
    // are on record too.
    m_requests.append(request);
    const auto route = m_routes.constFind({request.method, request.path});
    const ScriptedReply reply = route != m_routes.constEnd() ? (*route)(request) : m_otherwise(request);
    // Turns null if the socket is deleted before a delayed reply is due.
    QPointer<QTcpSocket> guard(socket);
    const auto act = [guard, reply] {
        if (!guard)
            return;
        switch (reply.action) {
        case ScriptedReply::Action::Hang:
            return;
        case ScriptedReply::Action::Reset:
            guard->abort();
            return;
        case ScriptedReply::Action::Respond:
            write(guard, reply);
            return;
        case ScriptedReply::Action::Cut:
            // The head announces the full length while a 7-byte body gives only 3 bytes here, so
            // the client can tell that the body is short. abort() discards unsent data, hence the
            // flush() before it.
            guard->write(head(reply) + reply.body.left(reply.body.size() / 2));
            guard->flush();
            guard->abort();
            return;
        case ScriptedReply::Action::Trickle:
            guard->write(head(reply));
            trickle(guard, reply);
            return;
        }
    };
    if (reply.delayMs > 0)
        QTimer::singleShot(reply.delayMs, socket, act);
    else
        act();
}

QByteArray ScriptedServer::head(const ScriptedReply &reply)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reason(reply.status) + "\r\n";
    for (const auto &[name, value] : reply.headers)
        out += name + ": " + value + "\r\n";
    out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    out += "Connection: close\r\n\r\n";
    return out;
}

void ScriptedServer::write(QTcpSocket *socket, const ScriptedReply &reply)
{
    socket->write(head(reply) + reply.body);
    socket->disconnectFromHost();
}

void ScriptedServer::trickle(QTcpSocket *socket, const ScriptedReply &reply)
{
    // Offset of the next piece, shared between ticks. With a 10-byte body and trickleBytes of 4,
    // three ticks send 4, 4 and 2 bytes, and the third closes since 12 >= 10. A body that is not
    // empty needs trickleBytes above 0, or the end is never reached.
    auto sent = std::make_shared<qsizetype>(0);
    auto timer = new QTimer(socket);
    QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, reply] {
        socket->write(reply.body.mid(*sent, reply.trickleBytes));
        *sent += reply.trickleBytes;
        if (*sent >= reply.body.size()) {
            timer->stop();
            socket->disconnectFromHost();
        }
    });
    timer->start(reply.trickleMs);
}

} // namespace tarnvale::test
