#pragma once

#include "api/ApiResponse.h"
#include "api/AuthInterceptor.h"
#include "api/Inflater.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QSslConfiguration>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <chrono>
#include <functional>
#include <optional>

namespace tarnvale::api {

// The one configured HTTP client through which every service request goes:
// base URL, JSON content type, the time-outs, the size limits, success
// below 400, and the AuthInterceptor on every request and failure. A
// redirect is followed only within the service's own origin (scheme, host
// and port), so neither the bearer token nor a password ever goes to
// another server; any other redirect fails the request.
class ApiClient : public QObject {
    Q_OBJECT
public:
    using Query = QList<QPair<QString, QString>>;

    // Connect: from sending until the request is out. Receive: the longest
    // silence while the answer is awaited. Pace: once the answer has begun,
    // every `pace` must bring at least `paceBytes` of it, so that an answer
    // trickling too slowly to ever finish fails as a time-out.
    struct Timeouts {
        std::chrono::milliseconds connect{30000};
        std::chrono::milliseconds receive{30000};
        std::chrono::milliseconds pace{30000};
        qint64 paceBytes = 4096;
    };

    // The most of an answer that is read: a larger successful answer fails
    // as too large (a streamed one also once its Inflater has given out
    // more); of an error answer only the beginning is kept (the service's
    // explanation comes first), the rest is dropped unread.
    struct Limits {
        qint64 answerBytes = qint64(1) << 30;
        qint64 errorBytes = 64 * 1024;
    };

    ApiClient(QUrl baseUrl, AuthInterceptor interceptor, QObject *parent = nullptr);

    // Each throws TransportError on failure, after the interceptor has seen
    // it. A successful answer that is not JSON (an empty one aside) fails
    // as Unreadable: a page in place of the data is no empty result.
    QCoro::Task<ApiResponse> get(QString path, Query query = {});
    QCoro::Task<ApiResponse> post(QString path, QByteArray jsonBody);
    QCoro::Task<ApiResponse> put(QString path, QByteArray jsonBody);
    // A GET whose successful answer is left undecoded: `body` holds its bytes
    // and `isJson` says whether it is declared JSON, so a large answer can be
    // parsed off the UI thread. Failures are decoded and mapped as for get.
    QCoro::Task<ApiResponse> getRaw(QString path, Query query = {});
    // A GET whose successful answer is handed to `sink` as it arrives, in
    // order, and not kept: the response has no body. The answer is asked
    // for compressed and its pieces are given as they came, so that the
    // inflating is the receiver's work (off the UI thread): `open` is told
    // first, once for every successful answer (also one with no body),
    // with the Inflater of its coding under the client's answer limit, and
    // the receiver feeds each piece through it. An answer in a coding this
    // client cannot read fails as Unreadable before any piece is given. An
    // error answer never reaches the sink; a failure after some pieces did
    // (an answer cut off) fails the request as usual.
    struct Sink {
        std::function<void(Inflater inflater)> open;
        std::function<void(QByteArray piece)> piece;
    };
    QCoro::Task<ApiResponse> getStreamed(QString path, Query query, Sink sink);

    // Aborts every request in flight; each fails as "Request cancelled".
    void cancelAll();
    // Requests sent since the client was made, the bytes of their answers'
    // bodies, and the requests still awaiting their answers (for the
    // benchmarks and diagnostics).
    quint64 requestsSent() const { return m_sent; }
    quint64 bytesReceived() const { return m_received; }
    int requestsInFlight() const { return int(m_inFlight.size()); }

    void setTimeouts(Timeouts timeouts) { m_timeouts = timeouts; }
    void setLimits(Limits limits) { m_limits = limits; }
    // The TLS settings of every request (a test adds its own CA this way);
    // certificates are always verified.
    void setSslConfiguration(const QSslConfiguration &config) { m_ssl = config; }
    QUrl baseUrl() const { return m_baseUrl; }

    // An identifier as one path segment, percent-encoded ("/", "?", "#",
    // "%" included), so that it cannot change which resource is asked for.
    // Throws std::invalid_argument for "", "." and "..", which no encoding
    // keeps from meaning another path.
    static QString segment(const QString &id);

    // The URL of `path` under the base URL with the query form-encoded.
    QUrl urlFor(const QString &path, const Query &query = {}) const;

    // The base URL from the command-line option, else TARNVALE_API_URL,
    // else the build-time default. Throws std::invalid_argument with a
    // readable reason for a URL that is not usable: plain http is only for
    // loopback hosts, since the bearer token must not cross a network in the clear.
    static QUrl resolveBaseUrl(const std::optional<QString> &option);
    static void checkBaseUrl(const QUrl &url);

private:
    enum class Read { json, raw, streamed };
    QCoro::Task<ApiResponse> send(QByteArray verb, QString path, Query query, QByteArray body,
                                  Read read = Read::json, Sink sink = {});

    QUrl m_baseUrl;
    QNetworkAccessManager m_network;
    AuthInterceptor m_interceptor;
    Timeouts m_timeouts;
    Limits m_limits;
    std::optional<QSslConfiguration> m_ssl;
    QSet<QNetworkReply *> m_inFlight;
    quint64 m_sent = 0;
    quint64 m_received = 0;
};

// Runs a request; its transport error is thrown as the matching ApiException.
QCoro::Task<ApiResponse> guarded(QCoro::Task<ApiResponse> request);

} // namespace tarnvale::api
