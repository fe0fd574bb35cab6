/*
 * Wraps coroutine tasks so that work which throws still ends in a value for QML. Actions go
 * through settle() and end as an {ok, text} map; reads go through valueOrNull(). Work without a
 * text passes saying() first, so both kinds of action share one catch.
 */
#include "features/data/QmlAction.h"

#include "api/Failure.h"

namespace tarnvale::data {

QVariantMap actionResult(bool ok, const QString &text)
{
    return {{QStringLiteral("ok"), ok}, {QStringLiteral("text"), text}};
}

namespace {

QCoro::Task<QVariant> settle(QCoro::Task<QString> work)
{
    std::optional<api::Failure> failure;
    QString text;
    try {
        text = co_await work;
    } catch (...) {
        // Takes no argument, so it has to run inside the catch, while the exception is still
        // current.
        failure = api::Failure::ofCurrent();
    }
    co_return failure ? actionResult(false, failure->shownText()) : actionResult(true, text);
}

QCoro::Task<QString> saying(QCoro::Task<void> work)
{
    co_await work;
    co_return QString();
}

QCoro::Task<QVariant> valueOrNull(QCoro::Task<QVariant> work)
{
    try {
        co_return co_await work;
    } catch (...) {
        // A nullptr variant arrives in QML as null, where an empty QVariant would be undefined.
        co_return QVariant::fromValue(nullptr);
    }
}

} // namespace

QCoro::QmlTask qmlAction(QCoro::Task<QString> work)
{
    return settle(std::move(work));
}

QCoro::QmlTask qmlAction(QCoro::Task<void> work)
{
    return settle(saying(std::move(work)));
}

QCoro::QmlTask qmlValue(QCoro::Task<QVariant> work)
{
    return valueOrNull(std::move(work));
}

} // namespace tarnvale::data
