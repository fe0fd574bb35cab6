#pragma once

#include <QByteArrayView>
#include <QString>

#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

namespace simdjson::dom {
class parser;
class element;
} // namespace simdjson::dom

namespace tarnvale::api {

// The most of any one text of an answer that is kept: a name or a note
// longer than this shows its beginning. Bounds what one odd record costs.
inline constexpr size_t kTextBytes = 4096;

// `text` cut to at most kTextBytes, at the start of a UTF-8 sequence.
std::string_view boundedText(std::string_view text);

// UTF-8 as the text it is: unlike QString::fromUtf8, a byte order mark at
// the start is kept (it is a character of the text, U+FEFF).
QString textFromUtf8(std::string_view utf8);

// A value inside a parsed JSON document (simdjson underneath). Whole
// numbers and reals stay apart as they were written: 5 is an integer, 5.0
// a real. Cheap to copy; keeps its document alive. A member or element that
// is not there reads as a missing value, so lookups can be chained.
class JsonValue {
public:
    enum class Type { Missing, Null, Bool, Integer, Real, String, Array, Object };

    JsonValue();
    ~JsonValue();
    JsonValue(const JsonValue &);
    JsonValue &operator=(const JsonValue &);

    // The document's root, or nothing for malformed text. A value the
    // parser refuses on its own is mended first (see mendJson).
    static std::optional<JsonValue> parse(QByteArrayView text);

    Type type() const { return m_type; }
    bool isMissing() const { return m_type == Type::Missing; }
    bool isNull() const { return m_type == Type::Null; }
    bool isBool() const { return m_type == Type::Bool; }
    bool isInteger() const { return m_type == Type::Integer; }
    bool isReal() const { return m_type == Type::Real; }
    bool isNumber() const { return isInteger() || isReal(); }
    bool isString() const { return m_type == Type::String; }
    bool isArray() const { return m_type == Type::Array; }
    bool isObject() const { return m_type == Type::Object; }

    bool toBool() const;
    // A real is truncated towards zero; one beyond the range of qint64
    // gives the nearer end of it.
    qint64 toInteger() const;
    double toDouble() const;
    // Text only; empty otherwise. At most kTextBytes of it (see boundedText).
    QString toString() const;
    std::string_view stringView() const;

    // A member of an object (missing when absent or not an object).
    JsonValue operator[](std::string_view key) const;
    // The elements of an array, or the members of an object, in order;
    // the first `most` of them.
    std::vector<JsonValue> items(size_t most = size_t(-1)) const;
    // The number of elements of an array or members of an object; 0 otherwise.
    size_t size() const;
    std::vector<std::pair<QString, JsonValue>> members() const;

    // The value as compact JSON text.
    QByteArray toJson() const;

    // A type name for error messages ("int", "double", "String", …).
    const char *typeName() const;

private:
    struct Document;
    JsonValue(std::shared_ptr<const Document> doc, const simdjson::dom::element &e);

    std::shared_ptr<const Document> m_doc;
    std::unique_ptr<simdjson::dom::element> m_element;
    Type m_type = Type::Missing;
};

} // namespace tarnvale::api
