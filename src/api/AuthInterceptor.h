#pragma once

#include "api/ApiResponse.h"

#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tarnvale::api {

// Puts the owner's bearer token on every request and drops the stored
// session when the service answers 401. Where the token lives is not its
// business: it is handed a way to read it and a way to clear the session.
class AuthInterceptor {
public:
    using TokenSource = std::function<QCoro::Task<std::optional<QString>>()>;
    using SessionReset = std::function<QCoro::Task<void>()>;

    AuthInterceptor(TokenSource token, SessionReset clearSession)
        : m_token(std::move(token)), m_clearSession(std::move(clearSession))
    {
    }

    // Sets "Authorization: Bearer <token>" whenever a token is stored (the
    // empty one included), replacing any earlier value.
    QCoro::Task<void> onRequest(QNetworkRequest &request);

    // On a 401 answer, clears the stored session before the caller hears of it.
    QCoro::Task<void> onError(const TransportError &error);

private:
    TokenSource m_token;
    SessionReset m_clearSession;
};

} // namespace tarnvale::api
