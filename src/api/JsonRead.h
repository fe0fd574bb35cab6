#pragma once

#include "api/Json.h"

#include <QDateTime>
#include <QString>

#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string_view>

namespace tarnvale::api {

// A record that cannot be read: a field the record relies on is missing or
// of the wrong kind. Fails the read of the record (and of its list).
class ReadError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The tolerant readers every record is built with. A key that holds null
// counts as missing.
namespace read {

// The first alias present in `object` (missing when none is).
JsonValue first(const JsonValue &object, std::initializer_list<std::string_view> keys);

// A real's text: the shortest digits that read back as the same number,
// with at least one decimal and no exponent below 1e21 (5.0 → "5.0",
// 1000000.0 → "1000000.0", 0.1 → "0.1").
QString realText(double d);

// A value's text form: a string unchanged, a whole number in decimal, a
// real as written by the service's language (5.0 → "5.0", 2.5 → "2.5"),
// true/false, other JSON as its text. Nothing for missing or null.
std::optional<QString> textForm(const JsonValue &value);

// The elements of `list` (an array), when there are at most `most`;
// ReadError "The service listed more than <most> <what>" otherwise. Every
// list a screen shows is bounded so, however long an answer's list.
std::vector<JsonValue> boundedItems(const JsonValue &list, size_t most, const char *what);

// A required JSON string (from the first present alias); ReadError otherwise.
QString requiredText(const JsonValue &object, std::initializer_list<std::string_view> keys, const char *what);

// The largest amount of money a record holds. A value beyond it, or one
// that is not finite, is not an amount any till sent on purpose: it reads
// as unreadable (the field's fallback), so one stray 1e308 cannot turn a
// total into 309 digits.
inline constexpr double kLargestAmount = 1e15;
inline bool holdableAmount(double d)
{
    return d >= -kLargestAmount && d <= kLargestAmount; // false for NaN too
}

// A holdable number, or text holding one; `fallback` otherwise.
double amount(const JsonValue &value, double fallback = 0);

// A whole number: an integer, a real without a fraction, or text holding
// one; nothing otherwise.
std::optional<qint64> wholeNumber(const JsonValue &value);

// true/false, or the texts "true"/"false" in any case (not trimmed); nothing otherwise.
std::optional<bool> flag(const JsonValue &value);

// An identifier given plainly or as an embedded object ("id", else "_id").
// Empty for anything else; ReadError for an object without a text id.
QString refId(const JsonValue &value);

// An instant: ISO 8601 text (date, or date and time with "T" or a blank,
// optional seconds and fraction, optional "Z" or offset; no zone means
// local time), or a whole number of seconds (up to 9,999,999,999) or
// milliseconds (above) since the epoch, in UTC. Nothing for anything else
// or text that does not parse; ReadError beyond ±8,640,000,000,000,000 ms.
std::optional<QDateTime> instant(const JsonValue &value);
std::optional<QDateTime> instantFromText(const QString &text);

} // namespace read
} // namespace tarnvale::api
