/*
 * Stores an identifier inside the object when its length and characters allow, and in a block of
 * its own otherwise. The constructor tries the forms in a fixed order, so equal texts end in the
 * same form, and it records form and length together in the tag byte. size() and view() decode
 * that byte, and depend on its ranges staying in the order plain, packed, apart, six-bit. Only the
 * apart form owns memory, which copying duplicates and move assignment hands over.
 */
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

// Letters of both cases, digits, "-" and "_", a character in six bits: the
// identifiers of up to 20 characters that are neither Latin-1 of 15 nor in
// an alphabet of sixteen ("1709632800123XYZ", "sale-00000000001").
constexpr std::u16string_view kSixBitAlphabet = u"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_";
static_assert(kSixBitAlphabet.size() == 64);

// The place of each ASCII character, or -1 where the alphabet lacks it. A character has to be
// tested against the table's size before it is used as an index.
constexpr std::array<signed char, 128> kSixBitPlaces = [] {
    std::array<signed char, 128> places{};
    places.fill(-1);
    for (size_t i = 0; i < kSixBitAlphabet.size(); ++i)
        places[kSixBitAlphabet[i]] = static_cast<signed char>(i);
    return places;
}();

int placeIn(std::u16string_view alphabet, char16_t c)
{
    const size_t at = alphabet.find(c);
    return at == std::u16string_view::npos ? -1 : int(at);
}

} // namespace

SaleId::SaleId(const QString &text)
{
    const qsizetype n = text.size();
    // A null text and an empty one both end here with a tag of 0, the same state that release()
    // leaves.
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
            // The first character of each pair goes to the high half, so "3f" becomes the byte
            // 0x3f. The halves are or-ed in, which needs bytes that were zero beforehand.
            for (qsizetype i = 0; i < n; ++i)
                m_bytes[size_t(i / 2)] |= static_cast<unsigned char>(placeIn(kAlphabets[a], text[i].unicode())
                                                                     << (i % 2 ? 0 : 4));
            // view() gets the alphabet back by division and size() the length by remainder, which
            // works only while the length stays below kPackedRange.
            m_bytes[kTag] = static_cast<unsigned char>(kPacked + a * kPackedRange + size_t(n));
            return;
        }
    }
    if (n <= qsizetype(kSixBitLength)) {
        unsigned __int128 bits = 0;
        for (qsizetype i = 0; i < n; ++i) {
            const char16_t c = text[i].unicode();
            const int place = c < kSixBitPlaces.size() ? kSixBitPlaces[c] : -1;
            if (place < 0) {
                setApart(text);
                return;
            }
            bits |= static_cast<unsigned __int128>(place) << (6 * i);
        }
        // The first character sits in the lowest six bits and the lowest byte is written first, so
        // view() rebuilds the number from the last byte down.
        for (size_t i = 0; i < kTag; ++i, bits >>= 8)
            m_bytes[i] = static_cast<unsigned char>(bits);
        m_bytes[kTag] = static_cast<unsigned char>(kSixBit + size_t(n));
        return;
    }
    setApart(text);
}

void SaleId::setApart(QStringView text)
{
    // One block holds the length and then the characters. What m_bytes held is overwritten without
    // being freed, so this may run only where no block is owned.
    auto *block = static_cast<qsizetype *>(::operator new(sizeof(qsizetype) + size_t(text.size()) * sizeof(char16_t)));
    block[0] = text.size();
    std::memcpy(block + 1, text.utf16(), size_t(text.size()) * sizeof(char16_t));
    m_bytes = {};
    std::memcpy(m_bytes.data(), &block, sizeof block);
    m_bytes[kTag] = kApart;
}

SaleId::SaleId(const SaleId &other) : m_bytes(other.m_bytes)
{
    // The bytes just copied hold the address of the other's block; left so, both objects would
    // free it.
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
    if (tag > kApart)
        return tag - kSixBit;
    return tag >= kPacked ? (tag - kPacked) % kPackedRange : tag;
}

// The result points into room or, for the apart form, into the identifier's own block, so both
// must outlive it and the identifier must not change meanwhile.
QStringView SaleId::view(Spelling &room) const
{
    const unsigned char tag = m_bytes[kTag];
    if (tag == kApart)
        return apartText();
    const qsizetype n = size();
    if (tag < kPacked) {
        for (qsizetype i = 0; i < n; ++i)
            room[size_t(i)] = char16_t(m_bytes[size_t(i)]);
    } else if (tag > kApart) {
        unsigned __int128 bits = 0;
        for (size_t i = kTag; i-- > 0;)
            bits = bits << 8 | m_bytes[i];
        for (qsizetype i = 0; i < n; ++i, bits >>= 6)
            room[size_t(i)] = kSixBitAlphabet[size_t(bits & 0x3f)];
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

// Counts what setApart() asked for, without the allocator's own overhead: with an 8-byte
// qsizetype, 40 characters take 8 + 80 = 88 bytes.
size_t SaleId::apartBytes() const
{
    return isApart() ? sizeof(qsizetype) + size_t(apart()[0]) * sizeof(char16_t) : 0;
}

} // namespace tarnvale::sales
