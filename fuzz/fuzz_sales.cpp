// The sales decoder. The bytes are a sales answer: decoded whole and as it
// arrives (which must end alike), without a window
// and with one taken from the sales' own times, in the answer's order and
// newest first, and the decoded lists joined newest first again. Every
// decode must end alike (a list, an unreadable answer or a read error,
// whatever the window), keep exactly the sales of its window, and put them
// in the order promised; each sale must hold only finite amounts, lines
// whose quantity is not 0, and its identifier's clock reading. The bytes
// are also read as one sale, which must be the sale the decoder reads from
// a list holding only it.
#include "FuzzSupport.h"

#include "api/ApiException.h"
#include "api/JsonRead.h"
#include "features/sales/Sale.h"
#include "features/sales/SalesDecoder.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

using namespace tarnvale;
using sales::Sale;
using sales::SaleOrder;

namespace {

enum class Outcome { list, unreadable, readError };

struct Decoded {
    Outcome outcome = Outcome::list;
    std::vector<Sale> sales;
    qint64 before = 0; // the clock around the decode: a sale without a time is dated in between
    qint64 after = 0;
};

// How `read` ends, with the clock around it.
template <typename Read> Decoded decodedBy(Read read)
{
    Decoded d;
    d.before = QDateTime::currentMSecsSinceEpoch();
    try {
        d.sales = read();
    } catch (const api::UnreadableAnswerException &) {
        d.outcome = Outcome::unreadable;
    } catch (const api::ReadError &) {
        d.outcome = Outcome::readError;
    }
    d.after = QDateTime::currentMSecsSinceEpoch();
    return d;
}

Decoded decode(const QByteArray &body, const std::optional<settings::ReportWindow> &window, SaleOrder order)
{
    return decodedBy([&] { return sales::decodeSales(body, window, order); });
}

void expectWellRead(const Sale &s, qint64 before, qint64 after)
{
    for (double amount : {s.total(), s.subtotal(), s.discountAmount(), s.gstAmount(), s.serviceCharge(),
                          s.deliveryCharges(), s.otherCharges(), s.totalRefund()})
        FUZZ_EXPECT(std::isfinite(amount));
    for (const sales::SaleItem &item : s.items) {
        FUZZ_EXPECT(item.quantity != 0);
        FUZZ_EXPECT(std::isfinite(item.quantity) && std::isfinite(item.unitPrice)
                    && std::isfinite(item.lineTotal));
    }
    // Dated at the reading only when neither its time nor its identifier's
    // clock reading could be read.
    if (s.createdAtIsFallback)
        FUZZ_EXPECT(s.createdAtMs >= before && s.createdAtMs <= after && !s.idTimestampMs());
    // An identifier spells back the text it was made of, and that text
    // makes the same identifier.
    FUZZ_EXPECT(sales::SaleId(s.id.toString()) == s.id && s.id.size() == s.id.toString().size());
    // What the screens derive from a sale.
    (void)sales::signedTotal(s);
    (void)sales::orderTypeLabel(s);
    (void)sales::serialLabel(s);
    (void)sales::normalizeLabel(s.paymentStatus());
    (void)s.createdAt();
    (void)s.idTimestamp();
}

void expectWellRead(const Decoded &d)
{
    for (const Sale &s : d.sales)
        expectWellRead(s, d.before, d.after);
}

// The sales dated by the answer: those dated at reading differ from one
// decode to the next.
std::vector<Sale> dated(std::vector<Sale> sales)
{
    std::erase_if(sales, [](const Sale &s) { return s.createdAtIsFallback; });
    return sales;
}

std::vector<Sale> stablyNewestFirst(std::vector<Sale> sales)
{
    std::stable_sort(sales.begin(), sales.end(),
                     [](const Sale &a, const Sale &b) { return a.createdAtMs > b.createdAtMs; });
    return sales;
}

bool newestFirst(const std::vector<Sale> &sales)
{
    return std::is_sorted(sales.begin(), sales.end(),
                          [](const Sale &a, const Sale &b) { return a.createdAtMs > b.createdAtMs; });
}

QDateTime at(qint64 ms)
{
    return QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC);
}

// A window whose edges are times of the sales (so that sales lie on them),
// sometimes open on one side.
settings::ReportWindow windowAmong(const std::vector<Sale> &sales, size_t seed)
{
    if (sales.empty())
        return {at(0), at(qint64(seed) * 1000)};
    qint64 a = sales[seed % sales.size()].createdAtMs;
    qint64 b = sales[(seed / 3) % sales.size()].createdAtMs;
    if (a > b)
        std::swap(a, b);
    switch (seed % 7) {
    case 0:
        return {QDateTime(), at(b)};
    case 1:
        return {at(a), QDateTime()};
    default:
        return {at(a), at(b)};
    }
}

// The answer read as it arrives, in pieces and batches sized by `seed`.
Decoded decodeStreamed(const QByteArray &body, size_t seed)
{
    return decodedBy([&] {
        sales::SalesStreamDecoder decoder(std::nullopt, 1 + seed % 97);
        const qsizetype piece = qsizetype(1 + seed % 13);
        for (qsizetype at = 0; at < body.size(); at += piece)
            decoder.feed(QByteArrayView(body).sliced(at, std::min(piece, body.size() - at)));
        std::vector<Sale> sales;
        for (std::vector<Sale> &part : decoder.finish())
            sales.insert(sales.end(), part.begin(), part.end());
        return sales;
    });
}

// One sale read on its own and as the only sale of a list.
void oneSale(const QByteArray &body)
{
    const qint64 before = QDateTime::currentMSecsSinceEpoch();
    Sale alone;
    try {
        alone = sales::readSale(body);
    } catch (const api::ReadError &) {
        return;
    }
    const qint64 after = QDateTime::currentMSecsSinceEpoch();
    expectWellRead(alone, before, after);
    const Decoded listed = decode("[" + body + "]", std::nullopt, SaleOrder::asSent);
    if (listed.outcome == Outcome::unreadable && body.count('[') + body.count('{') >= 1000)
        return; // one level deeper than the parser goes
    FUZZ_EXPECT(listed.outcome == Outcome::list && listed.sales.size() == 1);
    Sale fromList = listed.sales.front();
    FUZZ_EXPECT(fromList.createdAtIsFallback == alone.createdAtIsFallback);
    if (alone.createdAtIsFallback)
        fromList.createdAtMs = alone.createdAtMs;
    FUZZ_EXPECT(fromList == alone);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    tarnvale::fuzz::useFixedZone();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QByteArray body(reinterpret_cast<const char *>(data), qsizetype(size));
    oneSale(body);

    const Decoded all = decode(body, std::nullopt, SaleOrder::asSent);
    // Read as it arrives, the answer ends alike.
    const Decoded streamed = decodeStreamed(body, size);
    FUZZ_EXPECT(streamed.outcome == all.outcome);
    FUZZ_EXPECT(dated(streamed.sales) == dated(all.sales));
    if (all.outcome != Outcome::list) {
        // No window hides a fault, not even one that keeps nothing.
        const settings::ReportWindow none{at(0), at(0)};
        FUZZ_EXPECT(decode(body, none, SaleOrder::asSent).outcome == all.outcome);
        FUZZ_EXPECT(decode(body, none, SaleOrder::newestFirst).outcome == all.outcome);
        return 0;
    }
    expectWellRead(all);

    const Decoded sorted = decode(body, std::nullopt, SaleOrder::newestFirst);
    FUZZ_EXPECT(sorted.outcome == Outcome::list && sorted.sales.size() == all.sales.size());
    FUZZ_EXPECT(newestFirst(sorted.sales));
    FUZZ_EXPECT(dated(sorted.sales) == stablyNewestFirst(dated(all.sales)));

    const settings::ReportWindow window = windowAmong(all.sales, size);
    const Decoded kept = decode(body, window, SaleOrder::asSent);
    FUZZ_EXPECT(kept.outcome == Outcome::list);
    expectWellRead(kept);
    FUZZ_EXPECT(dated(kept.sales) == dated(sales::keepInWindow(all.sales, window)));
    const Decoded keptSorted = decode(body, window, SaleOrder::newestFirst);
    FUZZ_EXPECT(keptSorted.outcome == Outcome::list && newestFirst(keptSorted.sales));
    FUZZ_EXPECT(dated(keptSorted.sales) == stablyNewestFirst(dated(kept.sales)));

    // The list in pieces, as from several branches, joined again.
    std::vector<std::vector<Sale>> pieces(1 + size % 4);
    for (size_t i = 0; i < all.sales.size(); ++i)
        pieces[(i * 7 + size) % pieces.size()].push_back(all.sales[i]);
    std::vector<Sale> inPieceOrder;
    for (const std::vector<Sale> &piece : pieces)
        inPieceOrder.insert(inPieceOrder.end(), piece.begin(), piece.end());
    FUZZ_EXPECT(sales::joinNewestFirst(std::move(pieces)) == stablyNewestFirst(inPieceOrder));
    std::vector<Sale> resorted = all.sales;
    sales::sortNewestFirst(resorted);
    FUZZ_EXPECT(resorted == stablyNewestFirst(all.sales));
    return 0;
}
