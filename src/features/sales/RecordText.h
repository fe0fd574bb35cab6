#pragma once

#include <QString>

#include <optional>
#include <utility>

namespace tarnvale::sales {

// A text of a sale that may be missing, in one word where an optional
// QString takes four: a hundred thousand sales each hold several (cashier,
// payment method and status, order type, status, the names of their
// lines). Most are labels that repeat from sale to sale, kept once for the
// life of the program in the lasting texts (see LastingTexts.h) and only
// pointed at; any other text is the record's own. Reads as a
// std::optional<QString> does; texts compare by their characters.
class RecordText {
public:
    RecordText() = default;
    RecordText(std::nullopt_t) { }
    RecordText(const QString &text) : m_bits(owned(text)) { }
    RecordText(const char *utf8) : RecordText(QString::fromUtf8(utf8)) { }
    RecordText(const std::optional<QString> &text) : m_bits(text ? owned(*text) : 0) { }
    // A text kept for the life of the program: only pointed at.
    static RecordText lasting(const QString *text)
    {
        RecordText t;
        t.m_bits = reinterpret_cast<quintptr>(text) | kLasting;
        return t;
    }

    RecordText(const RecordText &other) : m_bits(other.copied()) { }
    RecordText(RecordText &&other) noexcept : m_bits(std::exchange(other.m_bits, 0)) { }
    RecordText &operator=(const RecordText &other)
    {
        if (this != &other) {
            release();
            m_bits = other.copied();
        }
        return *this;
    }
    RecordText &operator=(RecordText &&other) noexcept
    {
        if (this != &other) {
            release();
            m_bits = std::exchange(other.m_bits, 0);
        }
        return *this;
    }
    ~RecordText() { release(); }

    bool has_value() const { return m_bits != 0; }
    explicit operator bool() const { return m_bits != 0; }
    // Only with a value, as with std::optional.
    const QString &operator*() const { return *text(); }
    const QString *operator->() const { return text(); }
    QString value_or(const QString &fallback) const { return m_bits ? *text() : fallback; }
    operator std::optional<QString>() const
    {
        return m_bits ? std::optional<QString>(*text()) : std::nullopt;
    }
    // Whether the text is only pointed at (no copy of it is the record's).
    bool isLasting() const { return (m_bits & kLasting) != 0; }

    friend bool operator==(const RecordText &a, const RecordText &b)
    {
        return a.m_bits == b.m_bits || (a.m_bits && b.m_bits && *a == *b);
    }
    friend bool operator==(const RecordText &a, std::nullopt_t) { return !a.m_bits; }
    friend bool operator==(const RecordText &a, const QString &b) { return a.m_bits && *a == b; }
    friend bool operator==(const RecordText &a, const std::optional<QString> &b)
    {
        return b ? a == *b : !a.m_bits;
    }

private:
    static constexpr quintptr kLasting = 1;
    static quintptr owned(const QString &text) { return reinterpret_cast<quintptr>(new QString(text)); }
    const QString *text() const { return reinterpret_cast<const QString *>(m_bits & ~kLasting); }
    quintptr copied() const { return !m_bits || isLasting() ? m_bits : owned(*text()); }
    void release()
    {
        if (m_bits && !isLasting())
            delete text();
    }

    quintptr m_bits = 0; // 0: none; else the text's address, its low bit set when lasting
};
static_assert(alignof(QString) > 1 && sizeof(RecordText) == sizeof(void *));

} // namespace tarnvale::sales
