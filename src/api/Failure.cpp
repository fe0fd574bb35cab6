/*
 * Reduces a caught exception to the text, message and status a screen needs, and picks which of
 * them is shown.
 */
#include "api/Failure.h"

#include "api/ApiException.h"

namespace tarnvale::api {

Failure Failure::of(const std::exception &error)
{
    // The cast also matches classes derived from ApiException, so a connection or authorization
    // error keeps its message and status.
    if (const auto *api = dynamic_cast<const ApiException *>(&error))
        return {api->toString(), api->message(), api->statusCode()};
    const QString text = QString::fromUtf8(error.what());
    return {text, text, std::nullopt};
}

QString Failure::shownText(Wording wording) const
{
    if (wording == Wording::textForm)
        return text;
    // A failure that is not the service's carries its text form as its message.
    if (status == 403)
        return QStringLiteral("Access denied for this branch");
    if (status == 404)
        return QStringLiteral("Branch not found");
    return message;
}

Failure Failure::ofCurrent()
{
    try {
        // Rethrows the exception being handled to learn its type; with none being handled, this
        // ends the program.
        throw;
    } catch (const std::exception &e) {
        return of(e);
    } catch (...) {
        const QString text = QStringLiteral("Unknown error");
        return {text, text, std::nullopt};
    }
}

} // namespace tarnvale::api
