#pragma once

#include "features/sales/Sale.h"

#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace tarnvale::dashboard {

// What the sales of a window are made of, by one of three things a sale
// carries.
enum class BreakdownBy { paymentMethod, cashier, orderType };
inline constexpr int kBreakdownDimensions = 3;

// One row of a breakdown: a payment method, cashier or order type and its
// sales, or the refunds.
struct BreakdownRow {
    QString label;
    // The sum of the sales' totals; for the refunds row, negative (what the
    // refunds take off).
    double total = 0;
    qint64 count = 0;
    // The row's total as a fraction of the total of all sales (refunds left
    // out), so the sales rows add up to 1 and the refunds row is negative;
    // 0 for every row when the sales add up to nothing or less.
    double share = 0;
    bool refunds = false;
    // The Sales screen's order-type filter that lists this row's sales;
    // nothing when no filter or search lists them.
    std::optional<QString> orderTypeFilter;

    bool operator==(const BreakdownRow &) const = default;
};

// The three breakdowns of one list. In each, the sales rows come largest
// total first (then more sales first, then by label), and the refunds row,
// when there are refunds, comes last: a refund is never counted inside a
// sales row.
struct SalesBreakdown {
    std::array<std::vector<BreakdownRow>, kBreakdownDimensions> rows;
    // The total of all sales, refunds left out: what the shares are of.
    double salesTotal = 0;

    const std::vector<BreakdownRow> &by(BreakdownBy dimension) const { return rows[size_t(dimension)]; }
};

// A sale without a payment method or cashier is counted under "No payment
// method" or "No cashier"; one without an order type under "Sale", as the
// Sales screen's order-type filter names it. Methods and cashiers are
// trimmed, with "_" as blanks and runs of blanks as one, and grouped
// whatever their case; a text in one case throughout has its words
// capitalised, but for short words in capitals ("CREDIT_CARD" → "Credit
// Card", "UPI"), and one in mixed case is kept as sent ("MasterCard"). The
// newest spelling in the list (which is newest first) names its row. Order
// types are named as the Sales screen names them. One walk over the list.
SalesBreakdown breakDownSales(const std::vector<sales::Sale> &sales);

} // namespace tarnvale::dashboard
