#pragma once

#include "api/Json.h"
#include <QByteArray>

#include <QList>
#include <QPair>
#include <QString>

#include <optional>
#include <stdexcept>

namespace tarnvale::api {

// An answer of the service: its status and its body, decoded as JSON when
// the answer says it is JSON (integers and reals kept apart), else text.
struct ApiResponse {
    int status = 0;
    QList<QPair<QByteArray, QByteArray>> headers;
    bool isJson = false;
    JsonValue json; // with isJson; missing for an empty body
    QString text; // without isJson
    QByteArray body; // only from ApiClient::getRaw, which leaves a success undecoded
};

// A failure of the HTTP client, before it is turned into an ApiException.
struct TransportError : std::runtime_error {
    enum class Kind {
        ConnectTimeout,
        SendTimeout,
        ReceiveTimeout,
        BadResponse,
        Cancelled,
        Certificate,
        Connection,
        Redirected, // to another origin, or too often
        TooLarge,
        Unreadable, // a successful answer that is not JSON
        Other
    };

    TransportError(Kind kind, QString detail, std::optional<ApiResponse> response = std::nullopt)
        : std::runtime_error(detail.toStdString()), kind(kind), response(std::move(response))
    {
    }

    Kind kind;
    std::optional<ApiResponse> response; // the answer, for BadResponse
};

// The service's own explanation of a failure: the text "message" of a JSON
// object, or the whole body when it is not JSON; either cut to its first
// kMessageLength characters (and "…"), since a screen shows it. Throws
// ServiceMessageTypeError for a "message" that is neither text nor null.
std::optional<QString> serviceMessage(const ApiResponse &response);
inline constexpr qsizetype kMessageLength = 400;

// The ApiException (or one of its kinds) for a transport error, thrown.
[[noreturn]] void throwApiException(const TransportError &error);

} // namespace tarnvale::api
