#pragma once

#include <QByteArray>
#include <QString>

#include <string>
#include <string_view>

namespace tarnvale::service {

// Writes JSON straight into one buffer, keys in the order given: answers of
// any size are built without an intermediate document.
class JsonOut {
public:
    JsonOut &beginObject() { return open('{'); }
    JsonOut &endObject() { return close('}'); }
    JsonOut &beginArray() { return open('['); }
    JsonOut &endArray() { return close(']'); }

    // A key: our own constant text, never in need of escapes.
    JsonOut &key(std::string_view name)
    {
        separate();
        m_out += '"';
        m_out.append(name);
        m_out.append("\":", 2);
        m_needComma = false;
        return *this;
    }

    JsonOut &value(std::string_view text)
    {
        separate();
        string(text);
        return *this;
    }
    JsonOut &value(const QString &text);
    JsonOut &value(const char *text) { return value(std::string_view(text)); }
    JsonOut &value(qint64 number);
    JsonOut &value(int number) { return value(qint64(number)); }
    JsonOut &value(bool flag);
    JsonOut &null();
    // Cents as a JSON number with two decimals (12.50).
    JsonOut &money(qint64 cents)
    {
        separate();
        writeCents(m_out, cents);
        return *this;
    }
    // Cents as text ("12.50"), as older tills send amounts.
    JsonOut &moneyText(qint64 cents);
    // Cents as plain text (12.50), to be written inside other text.
    static std::string centsText(qint64 cents);
    // A JSON value already encoded.
    JsonOut &raw(std::string_view json)
    {
        separate();
        m_out.append(json);
        return *this;
    }

    template <typename T> JsonOut &field(std::string_view name, const T &v) { return key(name).value(v); }
    JsonOut &moneyField(std::string_view name, qint64 cents) { return key(name).money(cents); }

    QByteArray take();
    qsizetype size() const { return qsizetype(m_out.size()); }
    void reserve(qsizetype bytes) { m_out.reserve(size_t(bytes)); }

    // The text written since the last clearText(), for a long answer sent
    // piece by piece: clearing keeps the buffer and the place in the JSON.
    std::string_view text() const { return m_out; }
    void clearText() { m_out.clear(); }
    // Starts a new JSON text, keeping the buffer.
    void restart()
    {
        m_out.clear();
        m_needComma = false;
    }

private:
    JsonOut &open(char bracket)
    {
        separate();
        m_out += bracket;
        m_needComma = false;
        return *this;
    }
    JsonOut &close(char bracket)
    {
        m_out += bracket;
        m_needComma = true;
        return *this;
    }
    void separate()
    {
        if (m_needComma)
            m_out += ',';
        m_needComma = true;
    }
    void string(std::string_view text);
    static void writeCents(std::string &out, qint64 cents);

    std::string m_out;
    bool m_needComma = false;
};

} // namespace tarnvale::service
