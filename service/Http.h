#pragma once

#include "Sql.h"

#include <QHttpServerRequest>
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

inline std::optional<QJsonObject> bodyOf(const QHttpServerRequest &request)
{
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

} // namespace tarnvale::service
