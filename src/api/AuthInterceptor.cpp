#include "api/AuthInterceptor.h"

namespace tarnvale::api {

QCoro::Task<void> AuthInterceptor::onRequest(QNetworkRequest &request)
{
    const std::optional<QString> token = co_await m_token();
    if (token)
        request.setRawHeader("Authorization", "Bearer " + token->toUtf8());
}

QCoro::Task<void> AuthInterceptor::onError(const TransportError &error)
{
    if (error.kind != TransportError::Kind::BadResponse || !error.response || error.response->status != 401)
        co_return;
    try {
        co_await m_clearSession();
    } catch (const std::exception &) {
        // The caller still hears of the 401 itself; the next start-up finds
        // whatever could not be removed and the service rejects it again.
    }
}

} // namespace tarnvale::api
