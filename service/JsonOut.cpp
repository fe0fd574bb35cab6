#include "JsonOut.h"

#include <charconv>

namespace tarnvale::service {

void JsonOut::separate()
{
    if (m_needComma)
        m_out.append(',');
    m_needComma = true;
}

JsonOut &JsonOut::open(char bracket)
{
    separate();
    m_out.append(bracket);
    m_needComma = false;
    return *this;
}

JsonOut &JsonOut::close(char bracket)
{
    m_out.append(bracket);
    m_needComma = true;
    return *this;
}

JsonOut &JsonOut::key(std::string_view name)
{
    separate();
    string(name);
    m_out.append(':');
    m_needComma = false;
    return *this;
}

void JsonOut::string(std::string_view text)
{
    static const char hex[] = "0123456789abcdef";
    m_out.append('"');
    size_t plain = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c != '"' && c != '\\')
            continue;
        m_out.append(text.data() + plain, qsizetype(i - plain));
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
            m_out.append(hex[c >> 4]);
            m_out.append(hex[c & 15]);
        }
    }
    m_out.append(text.data() + plain, qsizetype(text.size() - plain));
    m_out.append('"');
}

JsonOut &JsonOut::value(std::string_view text)
{
    separate();
    string(text);
    return *this;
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
    m_out.append(digits, qsizetype(end - digits));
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

void JsonOut::writeCents(QByteArray &out, qint64 cents)
{
    if (cents < 0) {
        out.append('-');
        cents = -cents;
    }
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, cents / 100).ptr;
    out.append(digits, qsizetype(end - digits));
    out.append('.');
    out.append(char('0' + (cents % 100) / 10));
    out.append(char('0' + cents % 10));
}

JsonOut &JsonOut::money(qint64 cents)
{
    separate();
    writeCents(m_out, cents);
    return *this;
}

std::string JsonOut::centsText(qint64 cents)
{
    QByteArray out;
    writeCents(out, cents);
    return out.toStdString();
}

JsonOut &JsonOut::moneyText(qint64 cents)
{
    separate();
    m_out.append('"');
    writeCents(m_out, cents);
    m_out.append('"');
    return *this;
}

JsonOut &JsonOut::raw(std::string_view json)
{
    separate();
    m_out.append(json.data(), qsizetype(json.size()));
    return *this;
}

} // namespace tarnvale::service
