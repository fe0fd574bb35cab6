/*
 * Turns text, whole numbers and cent amounts into JSON appended to one growing buffer. The value
 * writers call separate() first, so the comma owed by the previous value lands before the new one,
 * while string() and writeCents() add bare text and leave commas to their callers. take() hands
 * the finished bytes over at the end.
 */
#include "JsonOut.h"

#include <charconv>

namespace tarnvale::service {

// Copies stretches that need no escape in one append: plain marks where the current stretch
// starts. For a"b it appends a, then the escaped quote, and the append after the loop adds b.
// Bytes from 0x80 up pass unchanged, so UTF-8 input stays UTF-8.
void JsonOut::string(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    m_out += '"';
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(text.data() + plain, i - plain);
        plain = i + 1;
        switch (c) {
        case '"':
            m_out.append("\\\"");
            break;
        case '\\':
            m_out.append("\\\\");
            break;
        case '\n':
            m_out.append("\\n");
            break;
        case '\r':
            m_out.append("\\r");
            break;
        case '\t':
            m_out.append("\\t");
            break;
        default:
            m_out.append("\\u00");
            m_out += hex[c >> 4];
            m_out += hex[c & 15];
        }
    }
    m_out.append(text.data() + plain, text.size() - plain);
    m_out += '"';
}

JsonOut &JsonOut::value(const QString &text)
{
    const QByteArray utf8 = text.toUtf8();
    return value(std::string_view(utf8.constData(), size_t(utf8.size())));
}

JsonOut &JsonOut::value(qint64 number)
{
    separate();
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    m_out.append(digits, size_t(end - digits));
    return *this;
}

JsonOut &JsonOut::value(bool flag)
{
    separate();
    m_out.append(flag ? "true" : "false");
    return *this;
}

JsonOut &JsonOut::null()
{
    separate();
    m_out.append("null");
    return *this;
}

// Works in integers throughout, so no rounding occurs: 1250 gives 12.50 and -5 gives -0.05.
void JsonOut::writeCents(std::string &out, qint64 cents)
{
    char digits[32];
    char *at = digits;
    quint64 magnitude = quint64(cents);
    if (cents < 0) {
        *at++ = '-';
        // Negating as unsigned is defined even for the smallest qint64, whose positive value would
        // not fit in a qint64.
        magnitude = 0 - magnitude;
    }
    at = std::to_chars(at, digits + sizeof digits, magnitude / 100).ptr;
    *at++ = '.';
    *at++ = char('0' + magnitude % 100 / 10);
    *at++ = char('0' + magnitude % 10);
    out.append(digits, size_t(at - digits));
}

std::string JsonOut::centsText(qint64 cents)
{
    std::string out;
    writeCents(out, cents);
    return out;
}

JsonOut &JsonOut::moneyText(qint64 cents)
{
    separate();
    m_out += '"';
    writeCents(m_out, cents);
    m_out += '"';
    return *this;
}

QByteArray JsonOut::take()
{
    QByteArray out(m_out.data(), qsizetype(m_out.size()));
    m_out = std::string();
    return out;
}

} // namespace tarnvale::service
