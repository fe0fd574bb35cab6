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
        failure = api::Failure::ofCurrent();
    }
    co_return failure ? actionResult(false, failure->text) : actionResult(true, text);
}

} // namespace

QCoro::QmlTask qmlAction(QCoro::Task<QString> work)
{
    return settle(std::move(work));
}

} // namespace tarnvale::data
