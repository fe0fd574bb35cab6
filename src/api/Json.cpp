/*
 * Parses JSON text with simdjson and wraps each node as a value that can be copied and kept on its
 * own. parse makes the root; operator[], items and members make child values that share the root's
 * document, so the tree lives as long as some value from it does. The readers check the type
 * before touching the node and give a zero, false or empty result when it does not fit, so callers
 * can look up and convert without testing each step.
 */
#include "api/Json.h"

#include "api/JsonMend.h"

#include <QStringDecoder>

#include <simdjson.h>

#include <cmath>
#include <limits>

namespace tarnvale::api {

// simdjson's elements are only references into the memory of the parser that made them, so each
// value holds this by shared pointer next to its element.
struct JsonValue::Document {
    simdjson::dom::parser parser;
};

namespace {

JsonValue::Type typeOf(const simdjson::dom::element &e)
{
    using simdjson::dom::element_type;
    switch (e.type()) {
    case element_type::ARRAY:
        return JsonValue::Type::Array;
    case element_type::OBJECT:
        return JsonValue::Type::Object;
    // Both integer forms become Integer, while a number written with a fraction is Real: 3 and 3.0
    // stay apart.
    case element_type::INT64:
    case element_type::UINT64:
        return JsonValue::Type::Integer;
    case element_type::DOUBLE:
        return JsonValue::Type::Real;
    case element_type::STRING:
        return JsonValue::Type::String;
    case element_type::BOOL:
        return JsonValue::Type::Bool;
    case element_type::NULL_VALUE:
        return JsonValue::Type::Null;
    }
    return JsonValue::Type::Null;
}

} // namespace

JsonValue::JsonValue() = default;
JsonValue::~JsonValue() = default;

JsonValue::JsonValue(std::shared_ptr<const Document> doc, const simdjson::dom::element &e)
    : m_doc(std::move(doc)), m_element(std::make_unique<simdjson::dom::element>(e)), m_type(typeOf(e))
{
}

// Copies the handle to the node and shares the document; the tree itself is not duplicated.
JsonValue::JsonValue(const JsonValue &other)
    : m_doc(other.m_doc),
      m_element(other.m_element ? std::make_unique<simdjson::dom::element>(*other.m_element) : nullptr),
      m_type(other.m_type)
{
}

JsonValue &JsonValue::operator=(const JsonValue &other)
{
    if (this != &other) {
        m_doc = other.m_doc;
        m_element = other.m_element ? std::make_unique<simdjson::dom::element>(*other.m_element) : nullptr;
        m_type = other.m_type;
    }
    return *this;
}

std::optional<JsonValue> JsonValue::parse(QByteArrayView text)
{
    auto doc = std::make_shared<Document>();
    simdjson::dom::element root;
    if (doc->parser.parse(text.data(), size_t(text.size())).get(root) == simdjson::SUCCESS)
        return JsonValue(std::move(doc), root);
    // One odd value costs its own field, not the whole answer.
    const std::optional<std::string> mended = mendJson(std::string_view(text.data(), size_t(text.size())));
    // The same parser is used again, which replaces whatever the first attempt left in it.
    // simdjson keeps its own copy of the strings, so neither `mended` nor `text` has to outlive
    // this call.
    if (!mended || doc->parser.parse(*mended).get(root) != simdjson::SUCCESS)
        return std::nullopt;
    return JsonValue(std::move(doc), root);
}

bool JsonValue::toBool() const
{
    // value_unsafe skips simdjson's own error check, so the type test must come first; it also
    // keeps a value without an element from being dereferenced.
    return isBool() && m_element->get_bool().value_unsafe();
}

qint64 JsonValue::toInteger() const
{
    if (!m_element)
        return 0;
    // Switches on the element's own type, since m_type no longer tells signed from unsigned.
    switch (m_element->type()) {
    case simdjson::dom::element_type::INT64:
        return m_element->get_int64().value_unsafe();
    case simdjson::dom::element_type::UINT64:
        return qint64(m_element->get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE: {
        // Converting a real beyond the range is undefined: give its nearer end.
        const double d = m_element->get_double().value_unsafe();
        // NaN compares false with both bounds below and would otherwise reach the cast.
        if (std::isnan(d))
            return 0;
        // 2^63 is itself one past the largest qint64, hence >=, while -2^63 still fits, hence the
        // strict < below. So 1e300 gives the maximum, and 3.9 is cut to 3.
        if (d >= 0x1p63)
            return std::numeric_limits<qint64>::max();
        if (d < -0x1p63)
            return std::numeric_limits<qint64>::min();
        return qint64(d);
    }
    default:
        return 0;
    }
}

double JsonValue::toDouble() const
{
    if (!m_element)
        return 0;
    switch (m_element->type()) {
    case simdjson::dom::element_type::INT64:
        // Integers beyond 2^53 may be rounded: 9007199254740993 becomes 9007199254740992.
        return double(m_element->get_int64().value_unsafe());
    case simdjson::dom::element_type::UINT64:
        return double(m_element->get_uint64().value_unsafe());
    case simdjson::dom::element_type::DOUBLE:
        return m_element->get_double().value_unsafe();
    default:
        return 0;
    }
}

std::string_view boundedText(std::string_view text)
{
    if (text.size() <= kTextBytes)
        return text;
    // text[cut] is the first byte dropped, and exists because the text is longer than the limit.
    // If "é" (C3 A9) straddles the limit, A9 is at the cut, so it steps back to C3 and the whole
    // letter is dropped.
    size_t cut = kTextBytes;
    while (cut > 0 && (uint8_t(text[cut]) & 0xC0) == 0x80) // within a sequence
        --cut;
    return text.substr(0, cut);
}

QString textFromUtf8(std::string_view utf8)
{
    const QByteArrayView bytes(utf8.data(), qsizetype(utf8.size()));
    if (!bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes);
    // fromUtf8 would drop a leading byte order mark; this decoder keeps it as the character
    // U+FEFF, so the text stays as it was sent.
    QStringDecoder decoder(QStringDecoder::Utf8,
                           QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    return decoder(bytes);
}

// The view points into the document's memory and is valid only while some value of that document
// lives. Unlike toString, it is not cut.
std::string_view JsonValue::stringView() const
{
    return isString() ? m_element->get_string().value_unsafe() : std::string_view();
}

QString JsonValue::toString() const
{
    return textFromUtf8(boundedText(stringView()));
}

JsonValue JsonValue::operator[](std::string_view key) const
{
    if (!isObject())
        return {};
    simdjson::dom::element member;
    // The fields are scanned in order, so of a repeated key the first is found. A missing key
    // gives a value without an element, on which a further lookup is harmless.
    if (m_element->get_object().value_unsafe().at_key(key).get(member) != simdjson::SUCCESS)
        return {};
    return JsonValue(m_doc, member);
}

// For an object this gives the field values in document order, without their keys.
std::vector<JsonValue> JsonValue::items(size_t most) const
{
    std::vector<JsonValue> out;
    if (isArray()) {
        const simdjson::dom::array array = m_element->get_array().value_unsafe();
        out.reserve(std::min(array.size(), most));
        for (simdjson::dom::element e : array) {
            // Tested before adding, so a `most` of 0 gives an empty list.
            if (out.size() == most)
                break;
            out.push_back(JsonValue(m_doc, e));
        }
    } else if (isObject()) {
        // A named object: the range-for must not bind a member of a temporary result.
        const simdjson::dom::object object = m_element->get_object().value_unsafe();
        for (simdjson::dom::key_value_pair field : object) {
            if (out.size() == most)
                break;
            out.push_back(JsonValue(m_doc, field.value));
        }
    }
    return out;
}

size_t JsonValue::size() const
{
    if (isArray())
        return m_element->get_array().value_unsafe().size();
    if (isObject())
        return m_element->get_object().value_unsafe().size();
    return 0;
}

std::vector<std::pair<QString, JsonValue>> JsonValue::members() const
{
    std::vector<std::pair<QString, JsonValue>> out;
    if (isObject()) {
        const simdjson::dom::object object = m_element->get_object().value_unsafe();
        // Repeated keys are all kept, in document order.
        for (simdjson::dom::key_value_pair field : object)
            out.emplace_back(textFromUtf8(field.key), JsonValue(m_doc, field.value));
    }
    return out;
}

QByteArray JsonValue::toJson() const
{
    if (!m_element)
        return {};
    const std::string text = simdjson::minify(*m_element);
    // A text over the limit is cut wherever the limit falls, so the result may not parse again. A
    // value without an element gives no bytes, whereas a JSON null gives "null".
    const std::string_view kept = boundedText(text);
    return QByteArray(kept.data(), qsizetype(kept.size()));
}

// These names end up in the error text that serviceMessage builds; a missing value is named like a
// null one.
const char *JsonValue::typeName() const
{
    switch (m_type) {
    case Type::Missing:
    case Type::Null:
        return "Null";
    case Type::Bool:
        return "bool";
    case Type::Integer:
        return "int";
    case Type::Real:
        return "double";
    case Type::String:
        return "String";
    case Type::Array:
        return "List<dynamic>";
    case Type::Object:
        return "Map<String, dynamic>";
    }
    return "Null";
}

} // namespace tarnvale::api
