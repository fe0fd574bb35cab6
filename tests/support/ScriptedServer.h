#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPair>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QTcpServer;
class QTcpSocket;

namespace tarnvale::test {

// One request as the server received it.
struct RecordedRequest {
    QByteArray method;
    QByteArray target; // path and query, as sent
    QString path; // decoded path, without the query
    QByteArray rawPath; // path as sent, still percent-encoded
    QList<QPair<QString, QString>> query; // decoded, in the order sent
    QMap<QByteArray, QByteArray> headers; // names in lower case
    QByteArray body;

    bool hasHeader(const QByteArray &name) const { return headers.contains(name.toLower()); }
    QByteArray header(const QByteArray &name) const { return headers.value(name.toLower()); }
};

// What the server does with a request.
struct ScriptedReply {
    enum class Action { Respond, Hang, Reset, Cut, Trickle };

    int status = 200;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    int delayMs = 0;
    Action action = Action::Respond;
    int trickleBytes = 0; // with Trickle: this many bytes every trickleMs
    int trickleMs = 0;

    static ScriptedReply json(int status, const QByteArray &body);
    static ScriptedReply text(int status, const QByteArray &body,
                              const QByteArray &contentType = "text/html");
    static ScriptedReply empty(int status);
    // Reads the request and never answers.
    static ScriptedReply hang();
    // Reads the request and drops the connection without a word.
    static ScriptedReply reset();
    // Sends the headers and the first half of the body, then drops the
    // connection.
    ScriptedReply cutHalfway() const
    {
        ScriptedReply r = *this;
        r.action = Action::Cut;
        return r;
    }
    // Sends the headers, then the body `bytes` at a time, one piece every `ms`.
    ScriptedReply trickled(int bytes, int ms) const
    {
        ScriptedReply r = *this;
        r.action = Action::Trickle;
        r.trickleBytes = bytes;
        r.trickleMs = ms;
        return r;
    }
    ScriptedReply after(int ms) const
    {
        ScriptedReply r = *this;
        r.delayMs = ms;
        return r;
    }
};

// A scripted HTTP/1.1 server on loopback (optionally with TLS) for client
// tests: answers by route or by a handler, records every request.
class ScriptedServer : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest &)>;

    // Plain HTTP on 127.0.0.1 and a free port.
    ScriptedServer();
    // HTTPS with the given certificate and key.
    ScriptedServer(const QSslCertificate &certificate, const QSslKey &key);
    ~ScriptedServer() override;

    // "http(s)://127.0.0.1:<port>/api/v1"
    QUrl baseUrl() const;
    quint16 port() const;

    // Answers METHOD /api/v1<path> with `reply` (every time, until replaced).
    void on(const QByteArray &method, const QString &path, const ScriptedReply &reply);
    // Answers METHOD /api/v1<path> with what `handler` makes of each request.
    void on(const QByteArray &method, const QString &path, Handler handler);
    // Answers requests that match no route; by default 404 with a JSON message.
    void otherwise(Handler handler);

    const QList<RecordedRequest> &requests() const { return m_requests; }
    void clearRequests() { m_requests.clear(); }

private:
    void start();
    void accept(QTcpSocket *socket);
    void handle(QTcpSocket *socket, RecordedRequest request);
    static QByteArray head(const ScriptedReply &reply);
    static void write(QTcpSocket *socket, const ScriptedReply &reply);
    static void trickle(QTcpSocket *socket, const ScriptedReply &reply);

    std::unique_ptr<QTcpServer> m_server;
    bool m_tls = false;
    QMap<QPair<QByteArray, QString>, Handler> m_routes;
    Handler m_otherwise;
    QList<RecordedRequest> m_requests;
};

} // namespace tarnvale::test
