#pragma once

#include "api/ApiResponse.h"
#include "store/SettingsStore.h"

#include <QNetworkRequest>

#include <qcoro/qcorotask.h>

namespace tarnvale::api {

// Puts the owner's bearer token on every request and drops the stored
// session when the service answers 401.
class AuthInterceptor {
public:
    explicit AuthInterceptor(store::SettingsStore &settings) : m_settings(settings) { }

    // Sets "Authorization: Bearer <token>" whenever a token is stored (the
    // empty one included), replacing any earlier value.
    QCoro::Task<void> onRequest(QNetworkRequest &request);

    // On a 401 answer, clears the stored session before the caller hears of it.
    QCoro::Task<void> onError(const TransportError &error);

private:
    store::SettingsStore &m_settings;
};

} // namespace tarnvale::api
