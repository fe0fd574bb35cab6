#pragma once

#include "api/Json.h"

#include <QString>

#include <vector>

namespace tarnvale::dashboard {

// The money made in a reporting window, as the analytics summary states it.
struct SalesSummary {
    double subtotal = 0;
    double gstAmount = 0;
    double serviceCharges = 0;
    double discountAmount = 0;
    double deliveryCharges = 0;
    double otherCharges = 0;
    double totalRefund = 0;
    qint64 salesCount = 0;

    bool operator==(const SalesSummary &) const = default;
};

// One of the best-selling products.
struct TopProduct {
    QString id; // empty when the service gave none
    QString name = QStringLiteral("Unknown product");
    double quantity = 0;
    double revenue = 0;
    double cost = 0;
    double profit = 0;

    bool operator==(const TopProduct &) const = default;
};

// The best sellers shown, and whether they are of all time: the window held
// no product sales, so the service was asked without one.
struct TopProducts {
    std::vector<TopProduct> products;
    bool allTime = false;

    bool operator==(const TopProducts &) const = default;
};

// How many products the dashboard shows.
inline constexpr int kTopProductsShown = 5;

// The summary answer: {"data": {"financials": {…}, "stats": {"sales_count"}}}.
// Amounts are read only from JSON numbers (anything else gives 0); throws
// api::ReadError for an answer of another shape or a "sales_count" that is
// present and not a number.
SalesSummary readSalesSummary(const api::JsonValue &body);

// The top-products answer: {"data": {"products": [ … ] or null}}, in the
// order sent. Throws api::ReadError for an answer of another shape, an
// element that is not an object, or an id or name that is not text.
// At most `most` of them, the first ones, whatever the answer holds.
std::vector<TopProduct> readTopProducts(const api::JsonValue &body, size_t most = 5);

// Net sales: subtotal + GST + service + delivery + other charges − discount − refunds.
double netTotal(const SalesSummary &summary);

// Field sums, reals added from 0 in the order given; the sales count, added
// in the same order, stops at either end of qint64 rather than overflowing.
SalesSummary sumSummaries(const std::vector<SalesSummary> &summaries);

// One entry per product (by id; products without an id by name), the
// first-seen name kept and the four numbers summed; the `keep` entries with
// the highest revenue, highest first (ties keep the order first seen).
std::vector<TopProduct> mergeTopProducts(const std::vector<TopProduct> &products,
                                         int keep = kTopProductsShown);

} // namespace tarnvale::dashboard
