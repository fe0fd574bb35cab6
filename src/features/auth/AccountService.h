#pragma once

#include "api/ApiClient.h"
#include "features/auth/OwnerUser.h"

#include <qcoro/qcorotask.h>

#include <stdexcept>

namespace tarnvale::auth {

// An answer of the service that does not have the shape the call relies on.
class ResponseShapeError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct LoginResult {
    QString token;
    OwnerUser user;
};

// The account calls of the service. A transport failure is thrown as its
// ApiException; an answer of the wrong shape as ResponseShapeError.
class AccountService {
public:
    explicit AccountService(api::ApiClient &client) : m_client(client) { }

    // POST /auth/login {"email", "password"} → {"token": text, "user": object}
    QCoro::Task<LoginResult> login(QString email, QString password);
    // POST /auth/signup {"name", "email", "password"} → its "message", or "Signup successful"
    QCoro::Task<QString> signup(QString name, QString email, QString password);
    // PUT /auth/profile with "name" and "password" only when not empty → its "user"
    QCoro::Task<OwnerUser> updateProfile(QString name, std::optional<QString> password);

private:
    api::ApiClient &m_client;
};

} // namespace tarnvale::auth
