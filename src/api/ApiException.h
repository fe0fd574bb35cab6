#pragma once

#include <QString>

#include <exception>
#include <optional>

namespace tarnvale::api {

// The error of every failed service call: a readable message and, when
// the service answered, its HTTP status.
class ApiException : public std::exception {
public:
    ApiException(QString message, std::optional<int> statusCode = std::nullopt)
        : m_message(std::move(message)), m_statusCode(statusCode), m_what(toString().toUtf8())
    {
    }

    const QString &message() const { return m_message; }
    std::optional<int> statusCode() const { return m_statusCode; }

    // "ApiException: <message> (Status: <status or null>)"
    QString toString() const
    {
        return QStringLiteral("ApiException: %1 (Status: %2)")
            .arg(m_message, m_statusCode ? QString::number(*m_statusCode) : QStringLiteral("null"));
    }
    const char *what() const noexcept override { return m_what.constData(); }

private:
    QString m_message;
    std::optional<int> m_statusCode;
    QByteArray m_what;
};

// Time-outs and failures to reach the service.
class ApiConnectionException : public ApiException {
public:
    using ApiException::ApiException;
};

// Answers 401 and 403.
class ApiUnauthorizedException : public ApiException {
public:
    using ApiException::ApiException;
};

// An answer that arrived whole but cannot be read as what was asked for:
// not JSON, or JSON of another kind. Not an empty result.
class UnreadableAnswerException : public ApiException {
public:
    UnreadableAnswerException() : ApiException(QStringLiteral("The service sent an answer that could not be read")) { }
};

// A service answer whose "message" is neither text nor null.
class ServiceMessageTypeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

} // namespace tarnvale::api
