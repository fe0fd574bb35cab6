#pragma once

#include "api/ApiClient.h"
#include "features/dashboard/BranchFigures.h"
#include "features/dashboard/Records.h"
#include "features/data/ScopedData.h"
#include "features/settings/BusinessDay.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tarnvale::dashboard {

// How many products each branch is asked for when all branches are in
// scope: more than are shown, so that a product sold by several branches
// but not among any one branch's best few still reaches the merge.
inline constexpr int kTopProductsPerBranch = 50;

// The branches a dashboard load asks.
struct BranchScope {
    QStringList branchIds; // empty: no company or branch chosen, nothing is asked
    bool allBranches = false; // the answers of every branch are combined

    static BranchScope none() { return {}; }
    static BranchScope one(QString branchId) { return {{std::move(branchId)}, false}; }
    // A company's branches; no branches ask nothing.
    static BranchScope all(QStringList branchIds) { return {std::move(branchIds), true}; }
    static BranchScope of(const company::ScopeTarget &target);
};

// Every call fails with ApiException when the request fails and with
// api::ReadError when the answer has the wrong shape.

// GET /analytics/summary/branch/<id>?start=…&end=…
QCoro::Task<SalesSummary> fetchSummary(api::ApiClient &client, QString branchId,
                                       settings::ReportWindow window);

// GET /analytics/top-products/branch/<id>?[start=…&end=…&]limit=…, in the order sent.
QCoro::Task<std::vector<TopProduct>> fetchTopProducts(api::ApiClient &client, QString branchId,
                                                      std::optional<settings::ReportWindow> window,
                                                      int limit = kTopProductsShown);

// The summary of a scope: empty without a branch; one branch's; or every
// branch's asked at once and summed in branch order once all have
// finished (the first failure in branch order is thrown then).
QCoro::Task<SalesSummary> loadSummary(api::ApiClient &client, BranchScope scope,
                                      settings::ReportWindow window);

// The same load, keeping each branch's answer beside the total: no rows
// without a branch, one row for one branch, every branch's row in branch
// order for all branches (failures as above).
QCoro::Task<ScopeSummary> loadScopeSummary(api::ApiClient &client, BranchScope scope,
                                           settings::ReportWindow window);

// The best sellers of a scope in the window, or of all time when the
// window has none: empty without a branch; one branch's list as sent; or
// every branch asked at once for kTopProductsPerBranch, joined in branch
// order and merged down to five.
QCoro::Task<TopProducts> loadTopProducts(api::ApiClient &client, BranchScope scope, settings::ReportWindow window);

// The home screen holders' loads: the scope and window of one load.
QCoro::Task<SalesSummary> loadSummary(api::ApiClient &client, data::LoadRequest request);
QCoro::Task<TopProducts> loadTopProducts(api::ApiClient &client, data::LoadRequest request);
QCoro::Task<ScopeSummary> loadScopeSummary(api::ApiClient &client, data::LoadRequest request);

} // namespace tarnvale::dashboard
