/*
 * Turns the TransportError of a failed request into the exception that callers catch.
 * throwApiException chooses by the error's kind; for an answered failure it first asks
 * serviceMessage for the service's own words, shortened by bounded, and falls back to a fixed text
 * when there are none.
 */
#include "api/ApiResponse.h"

#include "api/ApiException.h"

namespace tarnvale::api {

namespace {

QString bounded(QString text)
{
    if (text.size() <= kMessageLength)
        return text;
    // Counted in UTF-16 units. When unit 399 is the first half of a surrogate pair, the cut moves
    // back to 399 so that no half character is left: 450 units then give 399 and the ellipsis.
    qsizetype cut = kMessageLength;
    if (text.at(cut - 1).isHighSurrogate())
        --cut;
    text.truncate(cut);
    return text + QChar(0x2026);
}

} // namespace

std::optional<QString> serviceMessage(const ApiResponse &response)
{
    if (response.isJson) {
        if (response.json.isString()) { // a body that is a JSON text is that text
            const QString text = response.json.toString();
            return text.isEmpty() ? std::nullopt : std::optional<QString>(bounded(text));
        }
        // A number, a list or a missing body explains nothing, so the caller's fixed text is used.
        if (!response.json.isObject())
            return std::nullopt;
        const JsonValue message = response.json["message"];
        if (message.isString())
            return bounded(message.toString());
        if (message.isNull() || message.isMissing())
            return std::nullopt;
        // For a "message" of 5 this reads: type 'int' is not a subtype of type 'String?'.
        throw ServiceMessageTypeError(std::string("type '") + message.typeName()
                                      + "' is not a subtype of type 'String?'");
    }
    if (!response.text.isEmpty())
        return bounded(response.text);
    return std::nullopt;
}

void throwApiException(const TransportError &error)
{
    using Kind = TransportError::Kind;
    switch (error.kind) {
    case Kind::ConnectTimeout:
    case Kind::SendTimeout:
    case Kind::ReceiveTimeout:
        throw ApiConnectionException(QStringLiteral("Connection timeout"));
    case Kind::BadResponse: {
        // A status of 0 or below is passed on as none, which equals neither 401 nor 403.
        const std::optional<int> status = error.response && error.response->status > 0
            ? std::optional<int>(error.response->status)
            : std::nullopt;
        const std::optional<QString> message
            = error.response ? serviceMessage(*error.response) : std::nullopt;
        if (status == 401 || status == 403)
            throw ApiUnauthorizedException(message.value_or(QStringLiteral("Unauthorized access")), status);
        throw ApiException(message.value_or(QStringLiteral("Server error")), status);
    }
    case Kind::Cancelled:
        throw ApiException(QStringLiteral("Request cancelled"));
    case Kind::Redirected:
        throw ApiException(QStringLiteral("The service sent this request on to another address, which is not "
                                          "followed"));
    case Kind::TooLarge:
        throw ApiException(QStringLiteral("The service's answer is too large"));
    case Kind::Unreadable:
        throw UnreadableAnswerException();
    // These kinds share the general text after the switch, which also keeps the [[noreturn]]
    // promise for a value the switch does not list.
    case Kind::Certificate:
    case Kind::Connection:
    case Kind::Other:
        break;
    }
    throw ApiConnectionException(QStringLiteral("No internet connection or unknown error"));
}

} // namespace tarnvale::api
