/*
 * Converts loosely typed JSON values into the types records are built from. Alias lookup comes
 * first and treats null like an absent key; the converters then accept several spellings of the
 * same value, such as a number or text holding one. Unusable input has two outcomes: an empty
 * result or fallback lets the record go on, while ReadError abandons it. Apart from a compiled
 * pattern, no state is kept between calls.
 */
#include "api/JsonRead.h"

#include <QLocale>

#include <QRegularExpression>
#include <QTimeZone>

#include <charconv>
#include <cmath>

namespace tarnvale::api::read {

namespace {

// Splits seconds from milliseconds: 9999999999 is read as seconds (the year 2286), 10000000000 as
// milliseconds (April 1970). Negative numbers fall on the seconds side.
constexpr qint64 kLargestSeconds = 9'999'999'999LL;
constexpr qint64 kInstantBoundMs = 8'640'000'000'000'000LL;

} // namespace

QString realText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("NaN");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("Infinity") : QStringLiteral("-Infinity");
    // The fewest digits that read back as the same number, written out in
    // full (1000000.0, not 1e+06) up to where JSON writers switch to an
    // exponent themselves.
    char buffer[64];
    const auto format = std::abs(d) < 1e21 ? std::chars_format::fixed : std::chars_format::general;
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, d, format);
    // Plain notation can outgrow the buffer for tiny numbers: 1e-300 needs over 300 characters.
    // The fallback then writes it with an exponent.
    QString text = error == std::errc() ? QString::fromLatin1(buffer, end - buffer)
                                        : QString::number(d, 'g', QLocale::FloatingPointShortest);
    // to_chars writes 5.0 as "5", so the decimal is added here. Text with an exponent, such as
    // 1e+22, is left alone.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

JsonValue first(const JsonValue &object, std::initializer_list<std::string_view> keys)
{
    for (std::string_view key : keys) {
        JsonValue v = object[key];
        // The order of the keys is their priority, and a null does not hide a later alias: with
        // "id" null and "_id" set, "_id" is returned.
        if (!v.isMissing() && !v.isNull())
            return v;
    }
    return {};
}

std::optional<QString> textForm(const JsonValue &value)
{
    switch (value.type()) {
    case JsonValue::Type::Missing:
    case JsonValue::Type::Null:
        return std::nullopt;
    case JsonValue::Type::String:
        return value.toString();
    case JsonValue::Type::Integer:
        return QString::number(value.toInteger());
    case JsonValue::Type::Real:
        return realText(value.toDouble());
    case JsonValue::Type::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case JsonValue::Type::Array:
    case JsonValue::Type::Object:
        return QString::fromUtf8(value.toJson());
    }
    return std::nullopt;
}

std::vector<JsonValue> boundedItems(const JsonValue &list, size_t most, const char *what)
{
    // The count is checked before the elements are copied out, so an oversized list costs no
    // allocation here. Exactly `most` elements still pass.
    if (list.size() > most)
        throw ReadError(QStringLiteral("The service listed more than %1 %2")
                            .arg(QLocale(QLocale::English).toString(qulonglong(most)), QLatin1String(what))
                            .toStdString());
    return list.items();
}

QString requiredText(const JsonValue &object, std::initializer_list<std::string_view> keys, const char *what)
{
    const JsonValue v = first(object, keys);
    // first() turns null into missing, so a null field is reported as missing rather than as not
    // text.
    if (!v.isString())
        throw ReadError(std::string(what) + (v.isMissing() ? " is missing" : " is not text"));
    return v.toString();
}

double amount(const JsonValue &value, double fallback)
{
    if (value.isNumber())
        return holdableAmount(value.toDouble()) ? value.toDouble() : fallback;
    if (value.isString()) {
        bool ok = false;
        const double d = value.toString().trimmed().toDouble(&ok);
        if (ok && holdableAmount(d))
            return d;
    }
    return fallback;
}

std::optional<qint64> wholeNumber(const JsonValue &value)
{
    if (value.isInteger())
        return value.toInteger();
    if (value.isReal()) {
        const double d = value.toDouble();
        // The bound lies just under 2^63 (about 9.22e18), because converting a double outside the
        // qint64 range is undefined. 5.0 gives 5, and 5.5 gives nothing.
        if (std::isfinite(d) && d == std::trunc(d) && std::abs(d) < 9.2e18)
            return qint64(d);
        return std::nullopt;
    }
    if (value.isString()) {
        bool ok = false;
        // Text must be a plain integer: "5" is read, but "5.0" is not, although the real 5.0 is.
        const qint64 n = value.toString().trimmed().toLongLong(&ok);
        if (ok)
            return n;
    }
    return std::nullopt;
}

std::optional<bool> flag(const JsonValue &value)
{
    if (value.isBool())
        return value.toBool();
    if (value.isString()) {
        const QString t = value.toString().toLower();
        if (t == QLatin1String("true"))
            return true;
        if (t == QLatin1String("false"))
            return false;
    }
    return std::nullopt;
}

QString refId(const JsonValue &value)
{
    if (value.isString())
        return value.toString();
    if (value.isObject()) {
        const JsonValue id = first(value, {"id", "_id"});
        if (!id.isString())
            throw ReadError("an embedded reference has no text id");
        return id.toString();
    }
    return {};
}

std::optional<QDateTime> instantFromText(const QString &text)
{
    // Groups 1 to 3 are the date, 4 to 6 the time, 7 the fraction and 8 the zone. The zone sits
    // inside the optional time part, so a date alone cannot carry one. Code below depends on this
    // numbering.
    static const QRegularExpression iso(QStringLiteral(
        R"(^([+-]?\d{4,6})-(\d{2})-(\d{2})(?:[T ](\d{2}):(\d{2})(?::(\d{2})(?:[.,](\d{1,9}))?)?\s*(Z|z|[+-]\d{2}(?::?\d{2})?)?)?$)"));
    const QRegularExpressionMatch m = iso.match(text);
    if (!m.hasMatch())
        return std::nullopt;
    // The pattern checks digits, not the calendar; a date such as 2023-02-30 is dropped by
    // isValid().
    const QDate date(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    if (!date.isValid())
        return std::nullopt;
    QTime time(0, 0);
    if (m.hasCaptured(4)) {
        const QString fraction = m.captured(7);
        // The fraction is cut or padded to three digits: "5" becomes 500 ms, and "123987" becomes
        // 123 ms without rounding.
        const int ms = fraction.isEmpty() ? 0 : fraction.left(3).leftJustified(3, QLatin1Char('0')).toInt();
        time = QTime(m.captured(4).toInt(), m.captured(5).toInt(),
                     m.hasCaptured(6) ? m.captured(6).toInt() : 0, ms);
        if (!time.isValid())
            return std::nullopt;
    }
    const QString zone = m.captured(8);
    if (zone.isEmpty())
        return QDateTime(date, time, Qt::LocalTime);
    if (zone.compare(QLatin1String("Z"), Qt::CaseInsensitive) == 0)
        return QDateTime(date, time, Qt::UTC);
    const int sign = zone.startsWith(QLatin1Char('-')) ? -1 : 1;
    // With the colon removed, "+05:30" and "+0530" read alike: 5 hours and 30 minutes, or 19800
    // seconds. "+05" leaves the minutes at 0.
    const QString digits = QString(zone.mid(1)).remove(QLatin1Char(':'));
    const int hours = digits.left(2).toInt();
    const int minutes = digits.size() >= 4 ? digits.mid(2, 2).toInt() : 0;
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return QDateTime(date, time, Qt::OffsetFromUTC, sign * (hours * 3600 + minutes * 60)).toUTC();
}

std::optional<QDateTime> instant(const JsonValue &value)
{
    if (value.isString()) {
        const QString text = value.toString();
        return text.isEmpty() ? std::nullopt : instantFromText(text);
    }
    if (!value.isInteger())
        return std::nullopt;
    const qint64 n = value.toInteger();
    if (n <= kLargestSeconds) {
        // Compared in seconds before multiplying, so n * 1000 cannot overflow.
        if (n < -kInstantBoundMs / 1000)
            throw ReadError("an instant lies too far from the epoch");
        return QDateTime::fromMSecsSinceEpoch(n * 1000, Qt::UTC);
    }
    if (n > kInstantBoundMs)
        throw ReadError("an instant lies too far from the epoch");
    return QDateTime::fromMSecsSinceEpoch(n, Qt::UTC);
}

} // namespace tarnvale::api::read
