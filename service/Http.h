#pragma once

#include "JsonOut.h"
#include "Sql.h"

#include <QHttpServerRequest>
#include <QHttpServerResponder>
#include <QHttpServerResponse>
#include <QJsonDocument>
#include <QJsonObject>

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

// Runs a route's work: a refusal becomes its answer, a storage failure a 500
// (logged here, never shown in detail to the caller).
template <typename Work> QHttpServerResponse answer(Work &&work)
{
    try {
        return work();
    } catch (const Refusal &refusal) {
        return message(refusal.text, refusal.status);
    } catch (const StoreError &e) {
        qWarning("tarnvale-service: %s", e.what());
        return message(QStringLiteral("The service could not complete the request"),
                       Status::InternalServerError);
    }
}

// A JSON answer sent in pieces as it is made (HTTP/1.1 chunked transfer):
// a large answer is never held whole anywhere but in the socket's buffer.
class ChunkedAnswer {
public:
    static constexpr qsizetype kPiece = 256 * 1024;

    explicit ChunkedAnswer(QHttpServerResponder &responder) : m_responder(responder)
    {
        m_responder.writeStatusLine(QHttpServerResponder::StatusCode::Ok);
        m_responder.writeHeader(QByteArrayLiteral("Content-Type"), QByteArrayLiteral("application/json"));
        m_responder.writeHeader(QByteArrayLiteral("Transfer-Encoding"), QByteArrayLiteral("chunked"));
    }

    // Sends what `out` holds once it has grown to a piece.
    void sendSome(JsonOut &out)
    {
        if (out.size() >= kPiece)
            send(out.take());
    }
    void finish(JsonOut &out)
    {
        send(out.take());
        m_responder.writeBody("0\r\n\r\n");
    }

private:
    void send(const QByteArray &piece)
    {
        if (piece.isEmpty())
            return;
        m_responder.writeBody(QByteArray::number(piece.size(), 16) + "\r\n");
        m_responder.writeBody(piece);
        m_responder.writeBody("\r\n");
    }

    QHttpServerResponder &m_responder;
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
