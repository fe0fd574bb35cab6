#pragma once

#include "api/ApiClient.h"
#include "features/settings/BusinessDay.h"
#include "store/Await.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>

// The service's answers read apart from the application's decoders, so
// that a test of a decoder or a screen compares with what was sent, not
// with the code under test.
namespace tarnvale::test {

// The body of the service's answer to GET `path`, parsed here.
inline QJsonValue rawAnswer(api::ApiClient &client, const QString &path, const api::ApiClient::Query &query = {})
{
    const api::ApiResponse r = awaitBlocking(client.getRaw(path, query));
    const QJsonDocument doc = QJsonDocument::fromJson(r.body);
    return doc.isArray() ? QJsonValue(doc.array()) : QJsonValue(doc.object());
}

// The first list in an answer, wherever its spelling keeps it.
inline QJsonArray listIn(const QJsonValue &answer)
{
    if (answer.isArray())
        return answer.toArray();
    const QJsonObject object = answer.toObject();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it->isArray() || it->isObject()) {
            const QJsonArray found = listIn(*it);
            if (!found.isEmpty())
                return found;
        }
    }
    return {};
}

// Money as the owner reads it: grouped thousands, two decimals.
inline QString money(double amount)
{
    return QLocale(QLocale::English, QLocale::UnitedStates).toString(amount, 'f', 2);
}

// The last `days` business days starting at `hour`, to the end of today's.
inline settings::ReportWindow businessDays(int days, int hour)
{
    const QDateTime now = QDateTime::currentDateTime();
    QDate today = now.date();
    if (now.time().hour() < hour)
        today = today.addDays(-1);
    return {QDateTime(today.addDays(1 - days), QTime(hour, 0)), QDateTime(today.addDays(1), QTime(hour, 0))};
}

} // namespace tarnvale::test
