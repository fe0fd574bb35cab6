#pragma once

#include "features/company/Records.h"
#include "features/dashboard/Records.h"

#include <QDateTime>
#include <QString>

#include <optional>
#include <vector>

namespace tarnvale::dashboard {

// One branch's summary, as its own answer stated it.
struct BranchSummary {
    QString branchId;
    SalesSummary summary;

    bool operator==(const BranchSummary &) const = default;
};

// The summary of a scope: the total shown on Home, and the answers it was
// summed from, one per branch asked, in the order asked. Both come from the
// same load, so the rows always add up to the total beside them.
struct ScopeSummary {
    SalesSummary total;
    std::vector<BranchSummary> branches;

    bool operator==(const ScopeSummary &) const = default;
};

// One row of the branches table.
struct BranchFigureRow {
    QString branchId;
    QString name; // the listed name; the id when the branch is no longer listed
    bool listed = false; // in the company's branch list, so it can be chosen
    bool online = false; // its till, at the moment the rows were built
    double netSales = 0;
    qint64 orders = 0;
    std::optional<double> averageSale; // none without orders
    double refunds = 0;
    std::optional<double> share; // of the scope's net sales, 0..1; none when that is 0 or less

    bool operator==(const BranchFigureRow &) const = default;
};

// The rows of `summary`, one per branch answer in its order, named and
// marked online from `listed` (the company's branches) at `now`. The share
// is each branch's net sales over the sum of the rows' net sales.
std::vector<BranchFigureRow> branchFigureRows(const ScopeSummary &summary, const std::vector<company::Branch> &listed,
                                             const QDateTime &now);

// What the table can be sorted by; in the order of its columns.
enum class BranchColumn { name, netSales, orders, averageSale, refunds, share, online };

// Sorts by `column`, ascending or descending. Rows without a figure (no
// average, no share) go last either way; rows that tie are ordered by name
// (A to Z, ignoring case), then by id, whatever the direction, so the order
// never depends on the order of the answers. Online sorts before offline
// when descending.
void sortBranchRows(std::vector<BranchFigureRow> &rows, BranchColumn column, bool descending);

// The direction a column first sorts in when chosen: names A to Z, every
// figure largest first, online first.
bool sortsDescendingFirst(BranchColumn column);

} // namespace tarnvale::dashboard
