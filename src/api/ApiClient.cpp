/*
 * Sends requests to the service over HTTP and turns the outcome into an ApiResponse or a thrown
 * TransportError. The public request methods return the task of send(), which builds the URL, lets
 * the interceptor prepare the request, then waits while timers and reply signals watch for delay,
 * excess size and unreadable codings. These watchers share local flags with the code after the
 * wait: a watcher sets its flag and aborts the reply, and the flag then decides which failure is
 * reported. segment() and resolveBaseUrl() prepare path parts and the base address, and guarded()
 * wraps a task to translate its failures.
 */
#include "api/ApiClient.h"

#include "api/Json.h"
#include "api/Log.h"

#include <QHostAddress>
#include <QNetworkReply>
#include <QTimer>

#include <qcoro/qcoronetworkreply.h>

#include <stdexcept>

namespace tarnvale::api {

namespace {

// Spaces pass through the percent encoding and then become plus signs. A real plus has by then
// become %2B, so the two stay apart: "a b+c" gives "a+b%2Bc".
QByteArray formEncode(const QString &text)
{
    return QUrl::toPercentEncoding(text, " -_.*").replace(' ', '+');
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

// Case and parameters are ignored: "Application/Problem+JSON; charset=utf-8" is compared as
// "application/problem+json" and matches by its suffix. A missing header gives an empty type,
// which is not JSON.
bool saysJson(const QNetworkReply &reply)
{
    const QByteArray type = reply.header(QNetworkRequest::ContentTypeHeader).toByteArray().toLower();
    const QByteArray mime = type.split(';').first().trimmed();
    return mime == "application/json" || mime.endsWith("+json") || mime == "text/json";
}

ApiResponse headersOf(const QNetworkReply &reply, int status)
{
    ApiResponse response;
    response.status = status;
    for (const auto &pair : reply.rawHeaderPairs())
        response.headers.append(pair);
    return response;
}

// A failed answer: JSON when it says so and parses, else its text.
ApiResponse readFailure(const QNetworkReply &reply, int status, const QByteArray &body)
{
    ApiResponse response = headersOf(reply, status);
    if (saysJson(reply)) {
        if (QByteArrayView(body).trimmed().isEmpty()) {
            // A blank body declared as JSON counts as JSON with a default value, not as empty
            // text.
            response.isJson = true;
            return response;
        }
        if (auto json = JsonValue::parse(body)) {
            response.isJson = true;
            response.json = std::move(*json);
            return response;
        }
        // JSON that does not parse is kept as the text it is.
    }
    response.text = QString::fromUtf8(body);
    return response;
}

// A successful answer, decoded (or, for `raw`, left as bytes); nothing
// when it is neither empty nor JSON, whatever type it declares.
std::optional<ApiResponse> readSuccess(const QNetworkReply &reply, int status, QByteArray body, bool raw)
{
    ApiResponse response = headersOf(reply, status);
    response.isJson = true;
    if (raw) {
        // Raw and streamed answers are not parsed, so isJson reports just the declared type here.
        response.isJson = saysJson(reply);
        response.body = std::move(body);
        return response;
    }
    if (QByteArrayView(body).trimmed().isEmpty())
        return response;
    auto json = JsonValue::parse(body);
    if (!json)
        return std::nullopt;
    response.json = std::move(*json);
    return response;
}

// A successful answer in a coding this client cannot inflate.
TransportError codingRefused(const QNetworkReply &reply)
{
    return TransportError(
        TransportError::Kind::Unreadable,
        QStringLiteral("answer coded \"%1\", which is not read")
            .arg(QString::fromLatin1(reply.rawHeader(QByteArrayLiteral("Content-Encoding")))));
}

// send() asks this after ruling out its own aborts and statuses of 400 and up, so a cancelled
// operation here means an abort from elsewhere, such as cancelAll().
TransportError::Kind kindOf(QNetworkReply::NetworkError error)
{
    using E = QNetworkReply::NetworkError;
    switch (error) {
    case E::OperationCanceledError:
        return TransportError::Kind::Cancelled;
    case E::SslHandshakeFailedError:
        return TransportError::Kind::Certificate;
    case E::ConnectionRefusedError:
    case E::RemoteHostClosedError:
    case E::HostNotFoundError:
    case E::TemporaryNetworkFailureError:
    case E::NetworkSessionFailedError:
    case E::UnknownNetworkError:
    case E::ProxyConnectionRefusedError:
    case E::ProxyConnectionClosedError:
    case E::ProxyNotFoundError:
        return TransportError::Kind::Connection;
    case E::InsecureRedirectError:
    case E::TooManyRedirectsError:
        return TransportError::Kind::Redirected;
    default:
        return TransportError::Kind::Other;
    }
}

} // namespace

ApiClient::ApiClient(QUrl baseUrl, AuthInterceptor interceptor, QObject *parent)
    : QObject(parent), m_baseUrl(std::move(baseUrl)), m_interceptor(std::move(interceptor))
{
    // Redirects are followed only within the same scheme, host and port, so what the interceptor
    // put on the request is not carried to another server.
    m_network.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

// Makes an identifier fit into one path segment: "a/b" becomes "a%2Fb". Percent encoding leaves
// dots alone, so "." and ".." would act as path steps, and an empty id would leave a gap; these
// throw instead.
QString ApiClient::segment(const QString &id)
{
    if (id.isEmpty() || id == QLatin1String(".") || id == QLatin1String(".."))
        throw std::invalid_argument("Invalid identifier \"" + id.toStdString() + "\"");
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

QUrl ApiClient::urlFor(const QString &path, const Query &query) const
{
    QString base = m_baseUrl.toString(QUrl::FullyEncoded);
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString full = base + path;
    if (!query.isEmpty()) {
        QByteArray encoded;
        for (const auto &[key, value] : query) {
            if (!encoded.isEmpty())
                encoded.append('&');
            encoded.append(formEncode(key)).append('=').append(formEncode(value));
        }
        // A path that already has a query is extended: "/sales?page=2" with limit 5 becomes
        // "/sales?page=2&limit=5".
        full += (path.contains(QLatin1Char('?')) ? QLatin1Char('&') : QLatin1Char('?'))
            + QString::fromLatin1(encoded);
    }
    return QUrl(full, QUrl::StrictMode);
}

void ApiClient::checkBaseUrl(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty()
        || (scheme != QLatin1String("https") && scheme != QLatin1String("http")))
        throw std::invalid_argument("The service URL \"" + url.toString().toStdString()
                                    + "\" is not a valid http or https address.");
    if (scheme == QLatin1String("http") && !isLoopback(url.host()))
        throw std::invalid_argument("The service URL \"" + url.toString().toStdString()
                                    + "\" must use https: sign-in tokens are never sent over plain http "
                                      "except to this computer.");
}

// The option comes first, then the environment variable, then the built-in default; an empty text
// counts as unset. Whichever is taken must pass checkBaseUrl(), which throws
// std::invalid_argument.
QUrl ApiClient::resolveBaseUrl(const std::optional<QString> &option)
{
    QString text = option.value_or(QString());
    if (text.isEmpty())
        text = qEnvironmentVariable("TARNVALE_API_URL");
    if (text.isEmpty())
        text = QStringLiteral(TARNVALE_DEFAULT_API_URL);
    const QUrl url(text, QUrl::StrictMode);
    checkBaseUrl(url);
    return url;
}

QCoro::Task<ApiResponse> ApiClient::get(QString path, Query query)
{
    return send("GET", std::move(path), std::move(query), {});
}

// A successful answer need not be JSON here: readSuccess() leaves its bytes unparsed in the
// response's body.
QCoro::Task<ApiResponse> ApiClient::getRaw(QString path, Query query)
{
    return send("GET", std::move(path), std::move(query), {}, Read::raw);
}

// A successful body goes to the sink piece by piece, still compressed if it came so, and the
// returned response has an empty body. Error answers bypass the sink and are thrown.
QCoro::Task<ApiResponse> ApiClient::getStreamed(QString path, Query query, Sink sink)
{
    return send("GET", std::move(path), std::move(query), {}, Read::streamed, std::move(sink));
}

QCoro::Task<ApiResponse> ApiClient::post(QString path, QByteArray jsonBody)
{
    return send("POST", std::move(path), {}, std::move(jsonBody));
}

QCoro::Task<ApiResponse> ApiClient::put(QString path, QByteArray jsonBody)
{
    return send("PUT", std::move(path), {}, std::move(jsonBody));
}

void ApiClient::cancelAll()
{
    // Iterates over a copy, because abort() can finish a reply at once and the resumed send() then
    // removes it from m_inFlight.
    const auto replies = m_inFlight;
    for (QNetworkReply *reply : replies)
        reply->abort();
}

// Takes its arguments by value because the coroutine outlives the call that starts it; references
// to the caller's temporaries would dangle after the first suspension.
QCoro::Task<ApiResponse> ApiClient::send(QByteArray verb, QString path, Query query, QByteArray body,
                                         Read read, Sink sink)
{
    QNetworkRequest request(urlFor(path, query));
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    // Asked for by name, a compressed answer is left as it came (the
    // network stack would otherwise inflate it here, on the UI thread):
    // the sink's receiver inflates it.
    if (read == Read::streamed)
        request.setRawHeader(QByteArrayLiteral("Accept-Encoding"), QByteArrayLiteral("gzip"));
    if (m_ssl)
        request.setSslConfiguration(*m_ssl);
    // The client may be destroyed while this coroutine is suspended, so `self` is checked after a
    // wait before members are used.
    QPointer<ApiClient> self(this);
    co_await m_interceptor.onRequest(request);
    if (!self)
        throw TransportError(TransportError::Kind::Cancelled, QStringLiteral("client gone"));

    QNetworkReply *reply
        = verb == "GET" ? m_network.get(request) : m_network.sendCustomRequest(request, verb, body);
    m_inFlight.insert(reply);
    ++m_sent;

    // Connect: from sending until the request is out. Receive: from then
    // on, restarted by every sign of the answer arriving. Pace: once the
    // answer has begun, checked every interval.
    enum class Fired { None, Connect, Receive } fired = Fired::None;
    QTimer connectTimer;
    QTimer receiveTimer;
    QTimer paceTimer;
    connectTimer.setSingleShot(true);
    receiveTimer.setSingleShot(true);
    connectTimer.setInterval(m_timeouts.connect);
    receiveTimer.setInterval(m_timeouts.receive);
    paceTimer.setInterval(m_timeouts.pace);
    // The flag is set before abort(), which can emit finished() at once; set later, it could miss
    // the check that picks the failure.
    QObject::connect(&connectTimer, &QTimer::timeout, reply, [&fired, reply] {
        fired = Fired::Connect;
        reply->abort();
    });
    QObject::connect(&receiveTimer, &QTimer::timeout, reply, [&fired, reply] {
        fired = Fired::Receive;
        reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &connectTimer, [&connectTimer, &receiveTimer] {
        connectTimer.stop();
        receiveTimer.start();
    });
    // Restarts the timer only if it already runs, so an early signal cannot start the receive
    // limit while the connect limit still applies.
    const auto stillReceiving = [&receiveTimer] {
        if (receiveTimer.isActive())
            receiveTimer.start();
    };
    qint64 received = 0;
    qint64 receivedAtCheck = 0;
    // Catches an answer that trickles in just fast enough to keep restarting the receive timer. If
    // paceBytes were 1000, going from 5000 to 5800 bytes between two checks would abort, while
    // reaching 6000 would not.
    QObject::connect(&paceTimer, &QTimer::timeout, reply, [&, reply] {
        if (received - receivedAtCheck < m_timeouts.paceBytes) {
            fired = Fired::Receive;
            reply->abort();
        }
        receivedAtCheck = received;
    });
    // The pace is measured from the first headers on, so the time the service takes to begin
    // answering is left to the receive timer.
    QObject::connect(reply, &QNetworkReply::metaDataChanged, &receiveTimer, [&] {
        stillReceiving();
        if (!paceTimer.isActive())
            paceTimer.start();
    });

    // Of an error answer only the beginning is kept; the rest is dropped
    // as it comes, and no more is awaited once the limit is reached.
    const auto statusOf = [reply]() -> std::optional<int> {
        // The attribute is invalid until a status line has arrived; the callers below then use 0,
        // which counts as not an error.
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        return status.isValid() ? std::optional<int>(status.toInt()) : std::nullopt;
    };
    QByteArray errorBody;
    bool tooLarge = false;
    // A streamed answer is opened to the sink once, before its first piece.
    bool opened = false;
    bool unknownCoding = false;
    const auto codingOf
        = [reply] { return contentCodingOf(reply->rawHeader(QByteArrayLiteral("Content-Encoding"))); };
    const auto open = [&]() -> bool {
        if (opened)
            return true;
        const std::optional<ContentCoding> coding = codingOf();
        if (!coding) {
            unknownCoding = true;
            return false;
        }
        opened = true;
        // downloadProgress counts a gzip answer's compressed bytes, so the inflater is given the
        // size limit as well.
        sink.open(Inflater(*coding, m_limits.answerBytes));
        return true;
    };
    // Cuts a chunk to the room left: with a limit of 100 and 90 bytes held, a chunk of 30 adds 10.
    const auto keepErrorBody = [&errorBody, this](const QByteArray &chunk) {
        errorBody.append(chunk.left(std::max<qint64>(0, m_limits.errorBytes - errorBody.size())));
    };
    // Successful answers that are not streamed stay in the reply's buffer until the end; streamed
    // pieces are passed on as they come, unless the answer has already been refused.
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&, reply] {
        if (statusOf().value_or(0) < 400) {
            if (read != Read::streamed || tooLarge || unknownCoding)
                return;
            if (open())
                sink.piece(reply->readAll());
            else
                reply->abort();
            return;
        }
        keepErrorBody(reply->readAll());
        // This abort still ends as BadResponse, because the status is examined before the reply's
        // own error.
        if (errorBody.size() >= m_limits.errorBytes)
            reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [&, reply](qint64 bytes, qint64) {
        stillReceiving();
        received = bytes;
        if (bytes > m_limits.answerBytes && statusOf().value_or(0) < 400) {
            tooLarge = true;
            reply->abort();
        }
    });
    connectTimer.start();

    // Finished and aborted replies both resume here. The timers are stopped first so that none
    // fires on a reply already being evaluated.
    co_await qCoro(reply).waitForFinished();
    connectTimer.stop();
    receiveTimer.stop();
    paceTimer.stop();
    // Releases the reply on whichever path leaves the function. Deletion is deferred because this
    // code may be running inside one of the reply's own signals.
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(
        reply, [](QNetworkReply *r) { r->deleteLater(); });
    if (self) {
        m_inFlight.remove(reply);
        m_received += quint64(received);
    }

    // The order of these cases matters: an abort from above also leaves a cancelled error on the
    // reply, so the flags must be read first or a time-out would be reported as a cancellation.
    std::optional<TransportError> failure;
    const std::optional<int> status = statusOf();
    if (fired == Fired::Connect) {
        failure.emplace(TransportError::Kind::ConnectTimeout, QStringLiteral("connect time-out"));
    } else if (fired == Fired::Receive) {
        failure.emplace(TransportError::Kind::ReceiveTimeout, QStringLiteral("receive time-out"));
    } else if (tooLarge) {
        failure.emplace(TransportError::Kind::TooLarge, QStringLiteral("answer over %1 bytes").arg(m_limits.answerBytes));
    } else if (unknownCoding) {
        failure.emplace(codingRefused(*reply));
    } else if (status && *status >= 400) {
        // The service's explanation, even when its page was cut short.
        if (reply->isOpen())
            keepErrorBody(reply->readAll());
        // Asked for compressed, it may have come so.
        if (const std::optional<ContentCoding> coding = codingOf();
            read == Read::streamed && coding && *coding != ContentCoding::identity)
            errorBody = Inflater::inflatedPrefix(errorBody, *coding, m_limits.errorBytes);
        failure.emplace(TransportError::Kind::BadResponse, QStringLiteral("status %1").arg(*status),
                        readFailure(*reply, *status, errorBody));
    } else if (reply->error() != QNetworkReply::NoError) {
        // Also a successful answer cut off halfway: what came is not the answer.
        if (reply->error() == QNetworkReply::SslHandshakeFailedError && self)
            m_network.clearConnectionCache();
        failure.emplace(kindOf(reply->error()), reply->errorString());
    } else if (status) {
        QByteArray rest = reply->isOpen() ? reply->readAll() : QByteArray();
        std::optional<ApiResponse> response;
        if (read == Read::streamed) {
            // For an answer without a body no piece has opened the sink yet, so it is opened here
            // and the receiver still learns of the empty answer.
            if (open()) {
                if (!rest.isEmpty())
                    sink.piece(std::move(rest));
                rest.clear();
                response = readSuccess(*reply, *status, {}, true);
            }
        } else {
            response = readSuccess(*reply, *status, std::move(rest), read != Read::json);
        }
        if (response)
            co_return std::move(*response);
        // No response means either that open() refused the coding or that the body did not parse
        // as JSON.
        if (unknownCoding)
            failure.emplace(codingRefused(*reply));
        else
            failure.emplace(TransportError::Kind::Unreadable,
                            QStringLiteral("status %1, not JSON").arg(*status));
    } else {
        failure.emplace(TransportError::Kind::Other, reply->errorString());
    }

    qCDebug(lcTarnvale).noquote() << "refused:" << verb << path << "-" << failure->what();
    // The interceptor finishes handling the failure before the caller sees it; with the client
    // gone, this step is skipped.
    if (self)
        co_await m_interceptor.onError(*failure);
    throw *failure;
}

// Awaits the request and hands a TransportError to throwApiException() once the handler has ended.
// Exceptions of other types pass through unchanged.
QCoro::Task<ApiResponse> guarded(QCoro::Task<ApiResponse> request)
{
    std::optional<TransportError> failure;
    try {
        co_return co_await request;
    } catch (const TransportError &e) {
        failure = e;
    }
    throwApiException(*failure);
}

} // namespace tarnvale::api
