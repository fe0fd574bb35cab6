#include "features/sales/SaleId.h"

#include <string_view>

namespace tarnvale::sales {

namespace {

// The alphabets of sixteen that identifiers of 16 to 30 characters are
// spelled in, a character in half a byte: lowercase and capital
// hexadecimal (object ids), and digits with the marks that join them (a
// clock reading and a serial, "1709632800-42").
constexpr std::array<std::u16string_view, 3> kAlphabets{u"0123456789abcdef", u"0123456789ABCDEF",
                                                        u"0123456789-_.:/ "};

static_assert(kAlphabets.size() == 3, "as many alphabets as SaleId.h has forms for");

int placeIn(std::u16string_view alphabet, char16_t c)
{
    const size_t at = alphabet.find(c);
    return at == std::u16string_view::npos ? -1 : int(at);
}

} // namespace

SaleId::SaleId(const QString &text)
{
    const qsizetype n = text.size();
    if (n <= qsizetype(kTag)) {
        bool latin1 = true;
        for (const QChar c : text)
            latin1 = latin1 && c.unicode() <= 0xff;
        if (latin1) {
            for (qsizetype i = 0; i < n; ++i)
                m_bytes[size_t(i)] = static_cast<unsigned char>(text[i].unicode());
            m_bytes[kTag] = static_cast<unsigned char>(n);
            return;
        }
    }
    if (n <= 2 * qsizetype(kTag)) {
        for (size_t a = 0; a < kAlphabets.size(); ++a) {
            bool spelled = true;
            for (qsizetype i = 0; i < n && spelled; ++i)
                spelled = placeIn(kAlphabets[a], text[i].unicode()) >= 0;
            if (!spelled)
                continue;
            for (qsizetype i = 0; i < n; ++i)
                m_bytes[size_t(i / 2)] |= static_cast<unsigned char>(placeIn(kAlphabets[a], text[i].unicode())
                                                                     << (i % 2 ? 0 : 4));
            m_bytes[kTag] = static_cast<unsigned char>(kPacked + a * kPackedRange + size_t(n));
            return;
        }
    }
    setApart(text);
}

void SaleId::setApart(QStringView text)
{
    auto *block = static_cast<qsizetype *>(::operator new(sizeof(qsizetype) + size_t(text.size()) * sizeof(char16_t)));
    block[0] = text.size();
    std::memcpy(block + 1, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    m_bytes = {};
    std::memcpy(m_bytes.data(), &block, sizeof block);
    m_bytes[kTag] = kApart;
}

SaleId::SaleId(const SaleId &other) : m_bytes(other.m_bytes)
{
    if (other.isApart())
        setApart(other.apartText());
}

SaleId &SaleId::operator=(const SaleId &other)
{
    if (this != &other)
        *this = SaleId(other);
    return *this;
}

SaleId &SaleId::operator=(SaleId &&other) noexcept
{
    if (this != &other) {
        release();
        m_bytes = other.m_bytes;
        other.m_bytes = {};
    }
    return *this;
}

void SaleId::release()
{
    if (isApart())
        ::operator delete(apart());
    m_bytes = {};
}

qsizetype SaleId::size() const
{
    const unsigned char tag = m_bytes[kTag];
    if (tag == kApart)
        return apart()[0];
    return tag >= kPacked ? (tag - kPacked) % kPackedRange : tag;
}

QStringView SaleId::view(Spelling &room) const
{
    const unsigned char tag = m_bytes[kTag];
    if (tag == kApart)
        return apartText();
    const qsizetype n = size();
    if (tag < kPacked) {
        for (qsizetype i = 0; i < n; ++i)
            room[size_t(i)] = char16_t(m_bytes[size_t(i)]);
    } else {
        const std::u16string_view alphabet = kAlphabets[(tag - kPacked) / kPackedRange];
        for (qsizetype i = 0; i < n; ++i)
            room[size_t(i)] = alphabet[(m_bytes[size_t(i / 2)] >> (i % 2 ? 0 : 4)) & 0xf];
    }
    return QStringView(room.data(), n);
}

QString SaleId::toString() const
{
    if (isApart())
        return apartText().toString();
    Spelling room;
    return view(room).toString();
}

size_t SaleId::apartBytes() const
{
    return isApart() ? sizeof(qsizetype) + size_t(apart()[0]) * sizeof(char16_t) : 0;
}

} // namespace tarnvale::sales
