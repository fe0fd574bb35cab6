#pragma once

#include "features/sales/Sale.h"

#include <simdjson.h>

#include <memory>

namespace tarnvale::sales {

// Reads sales out of a parsed answer (which may come as several documents),
// each field under every spelling the tills use. One reader serves one
// answer: the texts that repeat from sale
// to sale (branch, cashier, statuses, product names) are made once and
// shared, and a sale without a readable time is dated when the reader was
// made.
class SaleReader {
public:
    SaleReader();
    ~SaleReader();
    SaleReader(const SaleReader &) = delete;
    SaleReader &operator=(const SaleReader &) = delete;

    // Called before the sales of another parsed document are read: the
    // reader remembers where keys lay in the last one.
    void startDocument();

    // Reads `element` into `out`, a default Sale (so a large list is built
    // in place), when the sale was made at or after `start` and before
    // `end`; gives whether it was. Throws api::ReadError, wherever the sale
    // was made, when it is not an object, when its items count is present
    // and not a number, or when a line of it is not an object.
    bool read(simdjson::dom::element element, qint64 start, qint64 end, Sale &out);

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace tarnvale::sales
