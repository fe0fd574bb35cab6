#pragma once

#include <QByteArray>
#include <QString>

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

    JsonOut &key(std::string_view name);

    JsonOut &value(std::string_view text);
    JsonOut &value(const QString &text);
    JsonOut &value(const char *text) { return value(std::string_view(text)); }
    JsonOut &value(qint64 number);
    JsonOut &value(int number) { return value(qint64(number)); }
    JsonOut &value(bool flag);
    JsonOut &null();
    // Cents as a JSON number with two decimals (12.50).
    JsonOut &money(qint64 cents);
    // Cents as text ("12.50"), as older tills send amounts.
    JsonOut &moneyText(qint64 cents);
    // Cents as plain text (12.50), to be written inside other text.
    static std::string centsText(qint64 cents);
    // A JSON value already encoded.
    JsonOut &raw(std::string_view json);

    template <typename T> JsonOut &field(std::string_view name, const T &v) { return key(name).value(v); }
    JsonOut &moneyField(std::string_view name, qint64 cents) { return key(name).money(cents); }

    QByteArray take() { return std::move(m_out); }
    qsizetype size() const { return m_out.size(); }
    void reserve(qsizetype bytes) { m_out.reserve(bytes); }

private:
    JsonOut &open(char bracket);
    JsonOut &close(char bracket);
    void separate();
    void string(std::string_view text);
    static void writeCents(QByteArray &out, qint64 cents);

    QByteArray m_out;
    bool m_needComma = false;
};

} // namespace tarnvale::service
