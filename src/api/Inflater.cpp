/*
 * Turns the wire bytes of an answer back into its own bytes, piece by piece, without holding the
 * whole answer. A Content-Encoding value is first mapped to a coding, which fixes how feed treats
 * each piece: identity bytes are only sliced, gzip bytes run through a zlib state kept from one
 * piece to the next. Both ways pass through the same count before anything is given out. After the
 * last piece, finish tells a complete gzip stream from one cut off.
 */
#include "api/Inflater.h"

#include "api/ApiResponse.h"

#include <zlib.h>

#include <algorithm>
#include <limits>

namespace tarnvale::api {

namespace {

[[noreturn]] void unreadable(const char *why)
{
    throwApiException(TransportError(TransportError::Kind::Unreadable, QString::fromLatin1(why)));
}

} // namespace

std::optional<ContentCoding> contentCodingOf(QByteArrayView contentEncoding)
{
    std::optional<ContentCoding> coding = ContentCoding::identity;
    for (const QByteArray &item : contentEncoding.toByteArray().split(',')) {
        const QByteArray name = item.trimmed().toLower();
        if (name.isEmpty() || name == "identity")
            continue;
        // "identity, GZIP" gives gzip, while "gzip, gzip" gives nothing, because one inflating
        // pass would leave the inner layer.
        if ((name != "gzip" && name != "x-gzip") || coding != ContentCoding::identity)
            return std::nullopt; // another coding, or gzip twice over
        coding = ContentCoding::gzip;
    }
    return coding;
}

// The zlib state, on the heap: zlib keeps a pointer back to it.
struct Inflater::Stream {
    z_stream z{};
    // Set only once inflateInit2 has succeeded, so that inflateEnd never runs on a state that was
    // not set up.
    bool open = false;

    ~Stream()
    {
        if (open)
            inflateEnd(&z);
    }
};

Inflater::Inflater(ContentCoding coding, qint64 limit) : m_coding(coding), m_limit(limit) { }
// Defaulted here, not in the header, because unique_ptr needs the complete Stream to destroy it.
Inflater::Inflater(Inflater &&) noexcept = default;
Inflater &Inflater::operator=(Inflater &&) noexcept = default;
Inflater::~Inflater() = default;

void Inflater::count(qsizetype bytes)
{
    // Checked before the bytes are given out, and by subtraction so that the sum cannot overflow:
    // with a limit of 10 and 8 produced, 3 more throw.
    if (bytes > m_limit - m_produced)
        throwApiException(TransportError(TransportError::Kind::TooLarge,
                                         QStringLiteral("answer over %1 bytes").arg(m_limit)));
    m_produced += bytes;
}

void Inflater::feed(QByteArrayView piece, const Out &out)
{
    if (m_coding == ContentCoding::identity) {
        for (qsizetype at = 0; at < piece.size(); at += kOutBytes) {
            const QByteArrayView part = piece.sliced(at, std::min(kOutBytes, piece.size() - at));
            count(part.size());
            out(part);
        }
        return;
    }
    if (!m_stream)
        m_stream = std::make_unique<Stream>();
    if (m_buffer.isEmpty())
        m_buffer.resize(kOutBytes);
    z_stream &z = m_stream->z;
    // zlib counts in uInt; a piece is handed over in parts it can count.
    constexpr qsizetype kMostIn = std::numeric_limits<uInt>::max() / 2;
    qsizetype at = 0;
    while (at < piece.size()) {
        // Started only when another byte is there, so a stream that ends exactly with its piece
        // stays ended for finish.
        if (m_ended) { // a gzip member begins
            const int begun = m_stream->open ? inflateReset(&z) : inflateInit2(&z, 15 + 16);
            if (begun != Z_OK)
                unreadable("inflate could not start");
            m_stream->open = true;
            m_ended = false;
        }
        const qsizetype taken = std::min(kMostIn, piece.size() - at);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(piece.data() + at));
        z.avail_in = uInt(taken);
        int result = Z_OK;
        do {
            // The buffer is reused on each pass, so the view given to `out` holds only during that
            // call.
            z.next_out = reinterpret_cast<Bytef *>(m_buffer.data());
            z.avail_out = uInt(m_buffer.size());
            result = inflate(&z, Z_NO_FLUSH);
            if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                unreadable("not a gzip stream");
            const qsizetype made = m_buffer.size() - qsizetype(z.avail_out);
            if (made > 0) {
                count(made);
                out(QByteArrayView(m_buffer.constData(), made));
            } else if (result == Z_BUF_ERROR) {
                // Happens when the last pass filled the buffer exactly and nothing was left to
                // give.
                break; // nothing more until the next piece
            }
        } while (result != Z_STREAM_END && (z.avail_in > 0 || z.avail_out == 0));
        if (result == Z_BUF_ERROR && z.avail_in > 0)
            unreadable("the gzip stream stopped");
        // Steps only over what zlib used: of 100 bytes taken with 30 left, 70 are passed and the
        // next member starts there.
        at += taken - qsizetype(z.avail_in);
        if (result == Z_STREAM_END)
            m_ended = true; // what follows is the next member
    }
}

void Inflater::finish()
{
    if (!m_ended)
        unreadable("the gzip stream ended early");
}

QByteArray Inflater::inflatedPrefix(QByteArrayView body, ContentCoding coding, qint64 most)
{
    struct Enough { };
    QByteArray prefix;
    if (most <= 0)
        return prefix;
    Inflater inflater(coding, std::numeric_limits<qint64>::max());
    try {
        inflater.feed(body, [&](QByteArrayView bytes) {
            prefix.append(bytes.first(std::min<qint64>(bytes.size(), most - prefix.size())));
            // Leaves feed early, so that the rest of a large body is not inflated.
            if (prefix.size() >= most)
                throw Enough{};
        });
    } catch (...) {
        // What came before the cut, the limit or a broken part is the explanation.
    }
    return prefix;
}

} // namespace tarnvale::api
