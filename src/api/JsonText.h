#pragma once

#include <QByteArray>
#include <QString>

#include <optional>
#include <utility>
#include <vector>

namespace tarnvale::api {

// A JSON string literal for `text`, quotes included.
QByteArray jsonQuote(const QString &text);

// Writes a flat JSON object whose members keep the order given (QJsonObject
// sorts its keys). A member without a value is written as null.
QByteArray jsonObject(const std::vector<std::pair<QString, std::optional<QString>>> &members);

} // namespace tarnvale::api
