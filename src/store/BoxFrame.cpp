/*
 * Turns a key and its optional value into one checksummed frame, and back. A frame is a
 * little-endian length that counts the whole frame, the encoded key, a type byte with its payload,
 * and a CRC-32 of all the bytes before it; leaving out type and payload records a removal. Callers
 * run checkedLength first and give decode only a length it accepted, because decode checks neither
 * length nor checksum. Contents that cannot be read despite a matching checksum raise BoxError.
 */
#include "store/BoxFrame.h"

#include "store/BoxFile.h"

#include <QStringDecoder>
#include <QtEndian>

#include <bit>
#include <cmath>
#include <limits>

#include <simdjson.h>
#include <zlib.h>

namespace tarnvale::store::frame {

namespace {

enum KeyKind : quint8 { NumericKey = 0, TextKey = 1 };

// These numbers are written to disk, so changing one would make existing boxes read wrongly. The
// list and store ranges are not interpreted here, only carried along as raw bytes.
enum TypeId : quint8 {
    NullType = 0,
    WholeType = 1,
    DoubleType = 2,
    BoolType = 3,
    TextType = 4,
    FirstListType = 5,
    LastListType = 12,
    FirstStoreType = 16,
    LastStoreType = 18,
};

void appendU32(QByteArray &out, quint32 v)
{
    char buf[4];
    qToLittleEndian(v, buf);
    out.append(buf, 4);
}

void appendDouble(QByteArray &out, double v)
{
    char buf[8];
    qToLittleEndian(std::bit_cast<quint64>(v), buf);
    out.append(buf, 8);
}

[[noreturn]] void corrupted(const char *what)
{
    throw BoxError(std::string(what) + " Frame might be corrupted.");
}

// Reads the parts of one frame body, bounds-checked.
class Reader {
public:
    // Borrows the buffer, which must outlive the reader and the views that utf8Bytes returns.
    Reader(const char *data, quint32 size) : m_p(data), m_end(data + size) { }

    bool atEnd() const { return m_p == m_end; }
    quint8 u8()
    {
        need(1);
        return quint8(*m_p++);
    }
    quint32 u32()
    {
        need(4);
        const auto v = qFromLittleEndian<quint32>(m_p);
        m_p += 4;
        return v;
    }
    double f64()
    {
        need(8);
        const auto bits = qFromLittleEndian<quint64>(m_p);
        m_p += 8;
        return std::bit_cast<double>(bits);
    }
    QByteArray bytes(quint32 n)
    {
        need(n);
        QByteArray out(m_p, n);
        m_p += n;
        return out;
    }
    // `n` bytes that must be well-formed UTF-8, still encoded.
    QByteArrayView utf8Bytes(quint32 n)
    {
        need(n);
        const QByteArrayView bytes(m_p, n);
        if (!simdjson::validate_utf8(m_p, n))
            corrupted("Malformed UTF-8 text.");
        m_p += n;
        return bytes;
    }
    // As text, as it was written: QString::fromUtf8 would drop a byte order
    // mark at the start.
    QString utf8(quint32 n)
    {
        QStringDecoder decoder(QStringDecoder::Utf8,
                               QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
        return decoder(utf8Bytes(n));
    }
    QByteArray rest() { return bytes(quint32(m_end - m_p)); }

private:
    void need(quint32 n) const
    {
        // Compares against the bytes left instead of advancing the pointer first: a corrupt count
        // near 4 billion would otherwise form a pointer far outside the buffer.
        if (quint64(m_end - m_p) < n)
            corrupted("Not enough bytes available.");
    }
    const char *m_p;
    const char *m_end;
};

// The upper bound is strict because the largest int64 rounds up to 2^63 as a double, which no
// longer fits, and converting it would be undefined. NaN and the infinities stay doubles.
BoxValue wholeFrom(double d)
{
    // Whole numbers are stored as doubles; one that cannot be a whole
    // number stays what it is.
    if (std::isfinite(d) && d >= double(std::numeric_limits<std::int64_t>::min())
        && d < double(std::numeric_limits<std::int64_t>::max()))
        return std::int64_t(d);
    return d;
}

} // namespace

quint32 crc32(const char *data, qint64 size)
{
    uLong crc = ::crc32(0L, Z_NULL, 0);
    while (size > 0) {
        // zlib takes its length as uInt, so a larger buffer is fed in pieces, with the running
        // checksum passed on.
        const auto chunk = uInt(std::min<qint64>(size, std::numeric_limits<uInt>::max()));
        crc = ::crc32(crc, reinterpret_cast<const Bytef *>(data), chunk);
        data += chunk;
        size -= chunk;
    }
    return quint32(crc);
}

QByteArray encodeKey(const QString &key)
{
    const QByteArray utf8 = key.toUtf8();
    // The count is stored in one byte, and it counts UTF-8 bytes, not characters: 128 letters of
    // two bytes each make 256 and are refused.
    if (utf8.size() > 255)
        throw BoxError("Key \"" + key.left(40).toStdString()
                       + "…\" is too long: a key may hold at most 255 bytes.");
    QByteArray out;
    out.reserve(2 + utf8.size());
    // Key "ab" becomes the four bytes 1, 2, 'a', 'b'.
    out.append(char(TextKey));
    out.append(char(utf8.size()));
    out.append(utf8);
    return out;
}

void append(QByteArray &out, const QByteArray &encodedKey, const std::optional<BoxValue> &value)
{
    // The buffer may already hold earlier frames of the same batch, so positions are taken
    // relative to this start.
    const qsizetype start = out.size();
    appendU32(out, 0); // length, filled in below
    out.append(encodedKey);
    if (value) {
        std::visit(
            [&out](const auto &v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, std::monostate>) {
                    out.append(char(NullType));
                } else if constexpr (std::is_same_v<T, std::int64_t>) {
                    out.append(char(WholeType));
                    // A double holds whole numbers exactly up to 2^53 in magnitude.
                    appendDouble(out, double(v));
                } else if constexpr (std::is_same_v<T, double>) {
                    out.append(char(DoubleType));
                    appendDouble(out, v);
                } else if constexpr (std::is_same_v<T, bool>) {
                    out.append(char(BoolType));
                    out.append(char(v ? 1 : 0));
                } else if constexpr (std::is_same_v<T, QString>) {
                    const QByteArray utf8 = v.toUtf8();
                    out.append(char(TextType));
                    appendU32(out, quint32(utf8.size()));
                    out.append(utf8);
                } else {
                    // Written back under its own type number with its bytes unchanged, so a value
                    // decode could not interpret survives being rewritten.
                    out.append(char(v.type));
                    out.append(v.data);
                }
            },
            *value);
    }
    // The added 4 is the checksum still to come. Key "ab" with a bool takes 4 + 4 + 2 bytes, so
    // the length is 14. It must be filled in before the checksum is computed, which covers those
    // first 10 bytes, length included.
    const auto length = quint32(out.size() - start + 4);
    qToLittleEndian(length, out.data() + start);
    appendU32(out, crc32(out.constData() + start, length - 4));
}

quint32 checkedLength(const char *data, qint64 available)
{
    if (available < 4)
        return 0;
    const auto length = qFromLittleEndian<quint32>(data);
    // Both limits are tested before the length is used to locate the checksum; with a torn tail
    // that read would otherwise leave the buffer. A result of 0 tells replay to stop at this
    // frame.
    if (length < kMinLength || length > available)
        return 0;
    const auto stored = qFromLittleEndian<quint32>(data + length - 4);
    return stored == crc32(data, length - 4) ? length : 0;
}

Decoded decode(const char *data, quint32 length)
{
    // Skips the length in front and leaves off the checksum behind, 4 bytes each: a frame of 14
    // leaves 6 to read.
    Reader in(data + 4, length - 8);
    Decoded out;
    const quint8 kind = in.u8();
    if (kind == NumericKey) {
        const quint32 number = in.u32();
        // Rebuilds the same five bytes the frame holds, so numeric and text keys share one table
        // and differ in their first byte.
        out.key.append(char(NumericKey));
        char buf[4];
        qToLittleEndian(number, buf);
        out.key.append(buf, 4);
    } else if (kind == TextKey) {
        // The key is kept in its encoded form: kind byte, count, bytes.
        const quint8 n = in.u8();
        const QByteArrayView bytes = in.utf8Bytes(n);
        out.key.reserve(2 + n);
        out.key.append(char(TextKey));
        out.key.append(char(n));
        out.key.append(bytes);
    } else {
        throw BoxError("Unsupported key type. Frame might be corrupted.");
    }
    if (in.atEnd())
        return out; // a removal

    const quint8 type = in.u8();
    switch (type) {
    case NullType:
        out.value = std::monostate{};
        break;
    case WholeType:
        out.value = wholeFrom(in.f64());
        break;
    case DoubleType:
        out.value = in.f64();
        break;
    case BoolType:
        out.value = in.u8() != 0;
        break;
    case TextType:
        out.value = in.utf8(in.u32());
        break;
    default:
        if ((type >= FirstListType && type <= LastListType)
            || (type >= FirstStoreType && type <= LastStoreType)) {
            // Takes everything up to the end of the frame, since these payloads have no length
            // this code knows. Types outside both ranges, such as 13, are refused below.
            out.value = OpaqueValue{type, in.rest()};
            break;
        }
        throw BoxError("Cannot read, unknown typeId: " + std::to_string(type)
                       + ". Did you forget to register an adapter?");
    }
    return out;
}

} // namespace tarnvale::store::frame
