// The inflating of a compressed answer: whatever bytes come under gzip, in
// whatever pieces, the Inflater gives out at most its limit, throws only the
// client's failures, and ends alike however the bytes were cut; the prefix
// of an error answer never throws and keeps to its bound.
#include "FuzzSupport.h"

#include "api/ApiException.h"
#include "api/Inflater.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

using namespace tarnvale::api;

namespace {

constexpr qint64 kLimit = 256 * 1024;

enum class Ending { whole, unreadable, tooLarge };

struct Outcome {
    Ending ending = Ending::whole;
    QByteArray out;
};

Outcome inflated(QByteArrayView wire, qsizetype piece)
{
    Outcome o;
    Inflater inflater(ContentCoding::gzip, kLimit);
    try {
        for (qsizetype at = 0; at < wire.size(); at += piece)
            inflater.feed(wire.sliced(at, std::min(piece, wire.size() - at)),
                          [&](QByteArrayView bytes) { o.out.append(bytes); });
        inflater.finish();
    } catch (const UnreadableAnswerException &) {
        o.ending = Ending::unreadable;
    } catch (const ApiException &e) {
        FUZZ_EXPECT(e.message() == QStringLiteral("The service's answer is too large"));
        o.ending = Ending::tooLarge;
    }
    FUZZ_EXPECT(o.out.size() <= kLimit);
    FUZZ_EXPECT(inflater.produced() == o.out.size());
    return o;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    // The first byte chooses the pieces; the rest is what came.
    const qsizetype piece = 1 + data[0] % 64;
    const QByteArrayView wire(reinterpret_cast<const char *>(data + 1), qsizetype(size - 1));

    const Outcome whole = inflated(wire, wire.size() + 1);
    const Outcome cut = inflated(wire, piece);
    FUZZ_EXPECT((whole.ending == Ending::whole) == (cut.ending == Ending::whole));
    if (whole.ending == Ending::whole)
        FUZZ_EXPECT(whole.out == cut.out);
    // What either gave out is the same answer's beginning.
    const qsizetype common = std::min(whole.out.size(), cut.out.size());
    FUZZ_EXPECT(whole.out.first(common) == cut.out.first(common));

    const QByteArray prefix = Inflater::inflatedPrefix(wire, ContentCoding::gzip, 1024);
    FUZZ_EXPECT(prefix.size() <= 1024);
    FUZZ_EXPECT(cut.out.startsWith(prefix.first(std::min(prefix.size(), cut.out.size()))));

    (void)contentCodingOf(wire);
    return 0;
}
