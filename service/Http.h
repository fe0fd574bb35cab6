#pragma once

#include "JsonOut.h"
#include "Sql.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPointer>
#include <QTcpSocket>

#include <exception>
#include <optional>

namespace tarnvale::service {

using Status = QHttpServerResponse::StatusCode;

inline QHttpServerResponse jsonResponse(QByteArray body, Status status = Status::Ok)
{
    return QHttpServerResponse(QByteArrayLiteral("application/json"), std::move(body), status);
}

inline QHttpServerResponse message(const QString &text, Status status)
{
    return jsonResponse(
        QJsonDocument(QJsonObject{{QStringLiteral("message"), text}}).toJson(QJsonDocument::Compact), status);
}

// A request the service turns down, with the status and the text the caller sees.
struct Refusal {
    Status status;
    QString text;
};

// The largest request body the service reads; every body it expects is a
// small JSON object.
constexpr qsizetype kMaxBodyBytes = 64 * 1024;

// Throws Refusal (413) for a body over the limit.
inline void limitBody(const QHttpServerRequest &request)
{
    if (request.body().size() > kMaxBodyBytes)
        throw Refusal{Status::PayloadTooLarge,
                      QStringLiteral("The request body is larger than %1 KB").arg(kMaxBodyBytes / 1024)};
}

// Runs a route's work: a refusal becomes its answer, any other failure a 500
// (logged here, never shown in detail to the caller), and the service goes on.
template <typename Work> QHttpServerResponse answer(Work &&work)
{
    const auto failed = [](const char *what) {
        qWarning("tarnvale-service: %s", what);
        return message(QStringLiteral("The service could not complete the request"),
                       Status::InternalServerError);
    };
    try {
        return work();
    } catch (const Refusal &refusal) {
        return message(refusal.text, refusal.status);
    } catch (const std::exception &e) {
        return failed(e.what());
    } catch (...) {
        return failed("unexpected failure");
    }
}

// An answer given after the route's handler has returned: the responder is
// kept with its connection, and nothing is written once the caller has gone.
class PendingAnswer {
public:
    explicit PendingAnswer(QHttpServerResponder &&responder)
        : m_responder(std::move(responder)), m_socket(m_responder.socket())
    {
    }

    bool callerGone() const { return !m_socket || m_socket->state() != QAbstractSocket::ConnectedState; }
    QTcpSocket *socket() const { return m_socket; }
    QHttpServerResponder &responder() { return m_responder; }

    void send(QHttpServerResponse &&response)
    {
        if (!callerGone())
            response.write(std::move(m_responder));
    }

private:
    QHttpServerResponder m_responder;
    QPointer<QTcpSocket> m_socket;
};

inline std::optional<QJsonObject> bodyOf(const QHttpServerRequest &request)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace tarnvale::service
