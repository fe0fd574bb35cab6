#pragma once

#include "features/sales/Sale.h"
#include "features/settings/BusinessDay.h"

#include <QByteArray>
#include <QByteArrayView>

#include <memory>

#include <optional>
#include <vector>

namespace tarnvale::sales {

// Everything between the bytes of a sales answer and the list the screens
// show. Pure and thread-safe: the loader runs it on a worker thread, since
// an answer may be tens of megabytes.

// The order decodeSales leaves the sales in: newest first (sales made at
// the same time keep their order), or the answer's own, for a list that is
// sorted later with others (joinNewestFirst).
enum class SaleOrder { newestFirst, asSent };

// Reads a sales answer: the list is taken out of its envelope (a bare
// array, or an object holding it under "sales", "data" or "items", nested
// objects searched the same way), every element is read as a Sale, those
// outside `window` (start ≤ createdAt < end; an invalid start or end leaves
// that side open) are dropped, and the rest is put in `order`.
// An empty body, or an object with no list under those keys, gives an
// empty list. A value the parser refuses on its own (see api::mendJson)
// reads as missing. Throws api::UnreadableAnswerException for a body that
// is not JSON or not an array or object, and api::ReadError when an
// element of the list (or a line of a sale) is not an object, or a sale's
// items count is not a number.
std::vector<Sale> decodeSales(QByteArray body,
                              const std::optional<settings::ReportWindow> &window = std::nullopt,
                              SaleOrder order = SaleOrder::newestFirst);

// Reads a sales answer as it arrives, by the rules of decodeSales, so that
// neither the whole answer nor a parsed form of it is ever held: the first
// list the envelope may hold is decoded a batch of sales at a time and its
// text dropped; only the rest of the answer is kept until finish(), which
// tells by it whether that list was the answer's. Give feed() the answer's
// bytes in order, in pieces of any size, then call finish() once: it gives
// the sales decodeSales gives for the whole answer, as parts in the
// answer's order (see joinNewestFirst), and throws what decodeSales throws.
// feed() may throw api::UnreadableAnswerException as soon as the list is
// seen to be broken. One thread at a time; it may change between calls.
class SalesStreamDecoder {
public:
    // A batch is decoded once it holds `batchBytes` of the list's text.
    static constexpr size_t kBatchBytes = size_t(1) << 20;
    explicit SalesStreamDecoder(const std::optional<settings::ReportWindow> &window = std::nullopt,
                                size_t batchBytes = kBatchBytes);
    ~SalesStreamDecoder();
    SalesStreamDecoder(const SalesStreamDecoder &) = delete;
    SalesStreamDecoder &operator=(const SalesStreamDecoder &) = delete;

    void feed(QByteArrayView bytes);
    std::vector<std::vector<Sale>> finish();
    // The answer's bytes held now: the envelope and the undecoded batch.
    size_t heldBytes() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Keeps the sales with start ≤ createdAt < end, in their order.
std::vector<Sale> keepInWindow(std::vector<Sale> sales, const settings::ReportWindow &window);

// Sorts newest first; sales made at the same time keep their order.
void sortNewestFirst(std::vector<Sale> &sales);

// The lists of several branches, in any order, joined into one newest
// first: the result equals joining the lists in order and sorting them
// stably.
std::vector<Sale> joinNewestFirst(std::vector<std::vector<Sale>> lists);

} // namespace tarnvale::sales
