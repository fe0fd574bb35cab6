/*
 * Parses JSON bytes with simdjson, then walks the result recursively and copies it into Qt's own
 * JSON types. Strings and numbers are copied out, so the tree outlives the parser, which is local
 * to the call. Signed integers and reals take separate branches, and the stored type is what later
 * tells 5 from 5.0.
 */
#include "api/JsonDecode.h"

#include <QJsonArray>
#include <QJsonObject>

#include <simdjson.h>

namespace tarnvale::api {

namespace {

QString text(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

QJsonValue convert(simdjson::dom::element e)
{
    using simdjson::dom::element_type;
    switch (e.type()) {
    case element_type::ARRAY: {
        QJsonArray out;
        for (simdjson::dom::element item : e.get_array().value_unsafe())
            out.append(convert(item));
        return out;
    }
    case element_type::OBJECT: {
        QJsonObject out;
        // A repeated key replaces the earlier one, because insert() overwrites.
        for (simdjson::dom::key_value_pair field : e.get_object().value_unsafe())
            out.insert(text(field.key), convert(field.value));
        return out;
    }
    case element_type::INT64: return QJsonValue(qint64(e.get_int64().value_unsafe()));
    // simdjson reports this type just for integers above the qint64 range, such as
    // 9223372036854775808. They become the nearest double and can lose their last digits.
    case element_type::UINT64: return QJsonValue(double(e.get_uint64().value_unsafe()));
    case element_type::DOUBLE: return QJsonValue(e.get_double().value_unsafe());
    case element_type::STRING: return QJsonValue(text(e.get_string().value_unsafe()));
    case element_type::BOOL: return QJsonValue(e.get_bool().value_unsafe());
    case element_type::NULL_VALUE: return QJsonValue(QJsonValue::Null);
    }
    return QJsonValue(QJsonValue::Null);
}

} // namespace

std::optional<QJsonValue> parseJson(QByteArrayView bytes)
{
    simdjson::dom::parser parser;
    simdjson::dom::element root;
    if (parser.parse(bytes.data(), size_t(bytes.size())).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return convert(root);
}

bool isReal(const QJsonValue &value) { return value.isDouble() && value.toVariant().typeId() == QMetaType::Double; }

} // namespace tarnvale::api
