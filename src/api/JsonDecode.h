#pragma once

#include <QByteArrayView>
#include <QJsonValue>

#include <optional>

namespace tarnvale::api {

// Parses JSON text with simdjson into a QJsonValue tree that keeps whole
// numbers (qint64) and reals (double) apart, as they were written: 5 and 5.0
// stay different. Nothing for malformed text.
std::optional<QJsonValue> parseJson(QByteArrayView text);

// True when a JSON number was written as a real (5.0), false for a whole number (5).
bool isReal(const QJsonValue &value);

} // namespace tarnvale::api
