#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <functional>
#include <memory>
#include <optional>

namespace tarnvale::api {

// How the body of an answer is coded on the wire (its Content-Encoding).
enum class ContentCoding { identity, gzip };

// The coding a Content-Encoding value names: none, "identity", "gzip" or
// "x-gzip" (any case, "identity" among others ignored); nothing for any
// other, which this client cannot read.
std::optional<ContentCoding> contentCodingOf(QByteArrayView contentEncoding);

// Turns the pieces of an answer, as they came over the wire, back into the
// answer's own bytes, and counts them: at most `limit` of them are given
// out. Used on one thread at a time, not necessarily the same one. An
// identity answer passes as it is; a gzip one is inflated (members one
// after another, as gzip allows).
//
// Fails as the client does: more than `limit` bytes throw the
// ApiException of an answer too large; a stream that is not gzip, or
// ends before its end, the UnreadableAnswerException.
class Inflater {
public:
    using Out = std::function<void(QByteArrayView bytes)>;

    explicit Inflater(ContentCoding coding = ContentCoding::identity, qint64 limit = qint64(1) << 30);
    Inflater(Inflater &&) noexcept;
    Inflater &operator=(Inflater &&) noexcept;
    ~Inflater();

    ContentCoding coding() const { return m_coding; }
    // The answer's bytes given out so far.
    qint64 produced() const { return m_produced; }

    // Hands what `piece` holds to `out`, in order, at most kOutBytes at a time.
    void feed(QByteArrayView piece, const Out &out);
    // The answer has ended: throws when a gzip stream had not.
    void finish();

    // What a piece of at most this many bytes is given out in.
    static constexpr qsizetype kOutBytes = qsizetype(1) << 20;

    // As much of `body` as inflates, at most `most` bytes, for a service's
    // explanation of a failure (never throws: a stream cut short gives
    // what came before the cut).
    static QByteArray inflatedPrefix(QByteArrayView body, ContentCoding coding, qint64 most);

private:
    struct Stream;
    void count(qsizetype bytes);

    ContentCoding m_coding;
    qint64 m_limit;
    qint64 m_produced = 0;
    bool m_ended = true; // between gzip members (or before the first)
    std::unique_ptr<Stream> m_stream;
    QByteArray m_buffer;
};

} // namespace tarnvale::api
