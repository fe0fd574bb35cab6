#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <array>
#include <cstring>

namespace tarnvale::sales {

// A sale's identifier in 16 bytes. Nearly every identifier is short and
// plain: up to 15 Latin-1 characters (as "sal_0001f3a2"), up to 30
// hexadecimal digits (as a 24-digit object id) or digits and marks (as
// "1709632800-42"), or up to 20 letters, digits, "-" and "_" (as
// "1709632800123XYZ") are kept in place, with no allocation; any other text
// is kept apart, its length and UTF-16 characters in one allocation. Each
// text has one form, so identifiers kept in place compare by their bytes.
// Reads as the QString it was made from.
class SaleId {
public:
    // Room to spell an identifier kept in place (see view()).
    using Spelling = std::array<char16_t, 30>;

    SaleId() = default;
    SaleId(const QString &text);
    SaleId(const SaleId &other);
    SaleId(SaleId &&other) noexcept : m_bytes(other.m_bytes) { other.m_bytes = {}; }
    SaleId &operator=(const SaleId &other);
    SaleId &operator=(SaleId &&other) noexcept;
    ~SaleId() { release(); }

    bool isEmpty() const { return m_bytes[kTag] == 0; }
    qsizetype size() const;
    QString toString() const;
    // The text; empty, never null, for a sale without an identifier.
    explicit operator QString() const { return toString(); }
    // The text, spelled into `room` when it is kept in place: valid while
    // both this and `room` are.
    QStringView view(Spelling &room) const;
    // The bytes kept apart from the record (none for an identifier kept in
    // place).
    size_t apartBytes() const;

    friend bool operator==(const SaleId &a, const SaleId &b)
    {
        if (a.isApart() && b.isApart())
            return a.apartText() == b.apartText();
        return a.m_bytes == b.m_bytes;
    }
    friend bool operator==(const SaleId &a, const QString &b) { return a == SaleId(b); }
    friend size_t qHash(const SaleId &id, size_t seed = 0)
    {
        if (id.isApart())
            return qHash(id.apartText(), seed);
        return qHashBits(id.m_bytes.data(), id.m_bytes.size(), seed);
    }

private:
    // The last byte tells the form: 0–15, that many Latin-1 characters;
    // kPacked + a × kPackedRange + n, n characters of alphabet a (SaleId.cpp)
    // two a byte; kApart, the first bytes are the address of the allocation
    // kept apart: the length, then the characters; kSixBit + n, n characters
    // of the six-bit alphabet.
    static constexpr size_t kTag = 15;
    static constexpr unsigned char kPacked = 0x20;
    static constexpr unsigned char kPackedRange = 0x20;
    static constexpr unsigned char kApart = 0x80;
    static constexpr unsigned char kSixBit = 0x81;
    static constexpr size_t kSixBitLength = 20;
    static_assert(kPacked + 3 * kPackedRange <= kApart, "three alphabets (SaleId.cpp) before the form apart");
    bool isApart() const { return m_bytes[kTag] == kApart; }
    qsizetype *apart() const
    {
        qsizetype *block;
        std::memcpy(&block, m_bytes.data(), sizeof block);
        return block;
    }
    QStringView apartText() const
    {
        const qsizetype *block = apart();
        return QStringView(reinterpret_cast<const char16_t *>(block + 1), block[0]);
    }
    void setApart(QStringView text);
    void release();

    std::array<unsigned char, 16> m_bytes{};
};
static_assert(sizeof(SaleId) == 16);

} // namespace tarnvale::sales
