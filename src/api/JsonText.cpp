/*
 * Writes JSON text by hand, for flat objects whose members are strings or null. Keys and values go
 * through the same quoting, so either may hold quotes, line breaks or control characters. Members
 * are written as they come; repeated keys are not merged.
 */
#include "api/JsonText.h"

namespace tarnvale::api {

QByteArray jsonQuote(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    QByteArray out;
    out.reserve(utf8.size() + 2);
    out.append('"');
    for (const char c : utf8) {
        switch (c) {
        case '"':
            out.append("\\\"");
            break;
        case '\\':
            out.append("\\\\");
            break;
        case '\b':
            out.append("\\b");
            break;
        case '\f':
            out.append("\\f");
            break;
        case '\n':
            out.append("\\n");
            break;
        case '\r':
            out.append("\\r");
            break;
        case '\t':
            out.append("\\t");
            break;
        default:
            if (static_cast<unsigned char>(c) < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out.append("\\u00");
                out.append(hex[(c >> 4) & 0xf]);
                out.append(hex[c & 0xf]);
            } else {
                out.append(c);
            }
        }
    }
    out.append('"');
    return out;
}

QByteArray jsonObject(const std::vector<std::pair<QString, std::optional<QString>>> &members)
{
    QByteArray out("{");
    bool first = true;
    for (const auto &[key, value] : members) {
        if (!first)
            out.append(',');
        first = false;
        out.append(jsonQuote(key));
        out.append(':');
        // An empty string is a value and is written as "", unlike an absent one.
        out.append(value ? jsonQuote(*value) : QByteArray("null"));
    }
    out.append('}');
    return out;
}

} // namespace tarnvale::api
