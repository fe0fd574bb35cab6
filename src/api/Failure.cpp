#include "api/Failure.h"

#include "api/ApiException.h"

namespace tarnvale::api {

Failure Failure::of(const std::exception &error)
{
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return {api->toString(), api->message(), api->statusCode()};
    const QString text = QString::fromUtf8(error.what());
    return {text, text, std::nullopt};
}

Failure Failure::ofCurrent()
{
    try {
        throw;
    } catch (const std::exception &e) {
        return of(e);
    } catch (...) {
        const QString text = QStringLiteral("Unknown error");
        return {text, text, std::nullopt};
    }
}

} // namespace tarnvale::api
