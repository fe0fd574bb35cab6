/*
 * Builds the branches table from a scope's summary and puts its rows in order. Rows are made in
 * two passes, since a share needs the sum of all net sales, which is known only after the first.
 * Figures that cannot be computed stay unset, and sorting relies on that to keep such rows last in
 * both directions.
 */
#include "features/dashboard/BranchFigures.h"

#include <algorithm>
#include <cmath>

namespace tarnvale::dashboard {

std::vector<BranchFigureRow> branchFigureRows(const ScopeSummary &summary, const std::vector<company::Branch> &listed,
                                             const QDateTime &now)
{
    std::vector<BranchFigureRow> rows;
    rows.reserve(summary.branches.size());
    double total = 0;
    for (const BranchSummary &b : summary.branches) {
        BranchFigureRow row;
        row.branchId = b.branchId;
        // The id stands in as the name until the branch is found in the list; an unlisted branch
        // keeps it and counts as offline.
        row.name = b.branchId;
        const auto found
            = std::find_if(listed.begin(), listed.end(), [&](const company::Branch &l) { return l.id == b.branchId; });
        if (found != listed.end()) {
            row.listed = true;
            row.name = found->name;
            row.online = company::isBranchOnline(*found, now);
        }
        row.netSales = netTotal(b.summary);
        row.orders = b.summary.salesCount;
        // No orders leaves the average unset, which also avoids a division by zero.
        if (row.orders > 0)
            row.averageSale = row.netSales / double(row.orders);
        row.refunds = b.summary.totalRefund;
        total += row.netSales;
        rows.push_back(std::move(row));
    }
    // Net sales of 300 and 100 give shares of 0.75 and 0.25. A total that is zero, negative,
    // infinite or not a number leaves every share unset.
    if (total > 0 && std::isfinite(total))
        for (BranchFigureRow &row : rows)
            row.share = row.netSales / total;
    return rows;
}

namespace {

// -1, 0 or 1 as a is before, level with or after b in ascending order.
template <typename T> int order(const T &a, const T &b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Ascending order of `column`; rows without the figure are reported
// apart by `missing`.
int compareBy(BranchColumn column, const BranchFigureRow &a, const BranchFigureRow &b)
{
    switch (column) {
    case BranchColumn::name:
        return QString::compare(a.name, b.name, Qt::CaseInsensitive);
    case BranchColumn::netSales:
        return order(a.netSales, b.netSales);
    case BranchColumn::orders:
        return order(a.orders, b.orders);
    case BranchColumn::averageSale:
        // The 0 is never used when sorting, since rows without the figure are separated before
        // this is called.
        return order(a.averageSale.value_or(0), b.averageSale.value_or(0));
    case BranchColumn::refunds:
        return order(a.refunds, b.refunds);
    case BranchColumn::share:
        return order(a.share.value_or(0), b.share.value_or(0));
    case BranchColumn::online:
        return order(a.online, b.online);
    }
    return 0;
}

bool missing(BranchColumn column, const BranchFigureRow &row)
{
    return (column == BranchColumn::averageSale && !row.averageSale)
        || (column == BranchColumn::share && !row.share);
}

} // namespace

void sortBranchRows(std::vector<BranchFigureRow> &rows, BranchColumn column, bool descending)
{
    std::sort(rows.begin(), rows.end(), [&](const BranchFigureRow &a, const BranchFigureRow &b) {
        const bool aMissing = missing(column, a);
        const bool bMissing = missing(column, b);
        // Decided before the direction is looked at, so the row with a figure comes first whether
        // ascending or descending.
        if (aMissing != bMissing)
            return bMissing;
        if (!aMissing) {
            const int c = compareBy(column, a, b);
            // The direction flips the test, not the result: a tie must yield false both ways
            // round, as std::sort requires.
            if (c != 0)
                return descending ? c > 0 : c < 0;
        }
        // Reached by ties and by pairs that both lack the figure. When sorting by name this ties
        // again and the id decides.
        const int byName = QString::compare(a.name, b.name, Qt::CaseInsensitive);
        if (byName != 0)
            return byName < 0;
        return a.branchId < b.branchId;
    });
}

bool sortsDescendingFirst(BranchColumn column)
{
    return column != BranchColumn::name;
}

} // namespace tarnvale::dashboard
