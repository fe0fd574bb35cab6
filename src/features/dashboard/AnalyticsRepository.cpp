/*
 * Loads sales figures for a scope of branches and combines the answers of several branches into
 * one result. A load request is first reduced to a BranchScope; a scope without ids gives an empty
 * result with no request sent, a single branch is asked directly, and for all branches the
 * requests are started together, awaited in branch order and then summed or merged. The client is
 * held by reference across every suspension, so it must outlive the returned tasks, while ids and
 * windows are taken by value and live in the coroutine itself.
 */
#include "features/dashboard/AnalyticsRepository.h"

#include <exception>

namespace tarnvale::dashboard {

namespace {

// Awaits tasks that are already running, in order; the first failure is
// thrown only once every task has finished.
template <typename T> QCoro::Task<std::vector<T>> awaitAll(std::vector<QCoro::Task<T>> tasks)
{
    std::vector<T> results;
    results.reserve(tasks.size());
    std::exception_ptr failure;
    for (auto &task : tasks) {
        try {
            // A task that throws adds nothing here, so results line up with tasks only when none
            // failed, which is also the only case in which they are returned.
            results.push_back(co_await task);
        } catch (...) {
            // The loop goes on after a failure so that no request is still running when the caller
            // sees the exception. Later failures are dropped: if the second and third tasks fail,
            // the second's exception is thrown, even if the third failed earlier in time.
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    co_return results;
}

QCoro::Task<std::vector<TopProduct>> mergedTopProducts(api::ApiClient &client, QStringList branchIds,
                                                       std::optional<settings::ReportWindow> window)
{
    // The tasks start as they are created, so collecting them all before the first await makes the
    // requests overlap instead of running one after another.
    std::vector<QCoro::Task<std::vector<TopProduct>>> requests;
    for (const QString &id : branchIds)
        requests.push_back(fetchTopProducts(client, id, window, kTopProductsPerBranch));
    const std::vector<std::vector<TopProduct>> lists = co_await awaitAll(std::move(requests));
    std::vector<TopProduct> joined;
    // Joined by branch position, not by arrival, so the input of the merge does not depend on
    // which answer came first. Three branches give at most 150 entries here.
    for (const auto &list : lists)
        joined.insert(joined.end(), list.begin(), list.end());
    co_return mergeTopProducts(joined);
}

} // namespace

QCoro::Task<SalesSummary> fetchSummary(api::ApiClient &client, QString branchId,
                                       settings::ReportWindow window)
{
    const api::ApiClient::Query query{{QStringLiteral("start"), settings::toWireTime(window.start)},
                                      {QStringLiteral("end"), settings::toWireTime(window.end)}};
    const api::ApiResponse r = co_await api::guarded(
        client.get(QStringLiteral("/analytics/summary/branch/") + api::ApiClient::segment(branchId), query));
    co_return readSalesSummary(r.json);
}

QCoro::Task<std::vector<TopProduct>> fetchTopProducts(api::ApiClient &client, QString branchId,
                                                      std::optional<settings::ReportWindow> window, int limit)
{
    api::ApiClient::Query query;
    // Without a window neither bound is sent, and the answer then covers all time.
    if (window) {
        query.append({QStringLiteral("start"), settings::toWireTime(window->start)});
        query.append({QStringLiteral("end"), settings::toWireTime(window->end)});
    }
    query.append({QStringLiteral("limit"), QString::number(limit)});
    const api::ApiResponse r = co_await api::guarded(client.get(
        QStringLiteral("/analytics/top-products/branch/") + api::ApiClient::segment(branchId), query));
    // The limit is applied again to the answer, whatever its length. A negative one counts as 0
    // here; cast directly to size_t it would become a huge number.
    co_return readTopProducts(r.json, size_t(std::max(limit, 0)));
}

BranchScope BranchScope::of(const company::ScopeTarget &target)
{
    QStringList ids;
    for (const company::Branch &b : target.branches)
        ids << b.id;
    // Tested before the ids are, so a company without branches keeps allBranches set with an empty
    // list. The loads therefore test the list first, not the flag.
    if (target.allBranches)
        return all(std::move(ids));
    return ids.isEmpty() ? none() : one(ids.front());
}

QCoro::Task<SalesSummary> loadSummary(api::ApiClient &client, data::LoadRequest request)
{
    // Not a coroutine itself: the scope and window are copied into the inner task before this
    // returns, so the request need not outlive the call.
    return loadSummary(client, BranchScope::of(request.target), request.window);
}

QCoro::Task<TopProducts> loadTopProducts(api::ApiClient &client, data::LoadRequest request)
{
    return loadTopProducts(client, BranchScope::of(request.target), request.window);
}

QCoro::Task<SalesSummary> loadSummary(api::ApiClient &client, BranchScope scope,
                                      settings::ReportWindow window)
{
    // Awaited into a local first: g++ 12 mishandles the temporaries of a co_await expression.
    ScopeSummary summary = co_await loadScopeSummary(client, std::move(scope), window);
    // The branch rows are dropped; taking the total from the same load keeps one way of computing
    // it.
    co_return summary.total;
}

QCoro::Task<ScopeSummary> loadScopeSummary(api::ApiClient &client, data::LoadRequest request)
{
    return loadScopeSummary(client, BranchScope::of(request.target), request.window);
}

QCoro::Task<ScopeSummary> loadScopeSummary(api::ApiClient &client, BranchScope scope,
                                           settings::ReportWindow window)
{
    // Must come before the single-branch case, which takes the first id without checking that
    // there is one.
    if (scope.branchIds.isEmpty())
        co_return ScopeSummary{};
    ScopeSummary out;
    if (!scope.allBranches) {
        SalesSummary one = co_await fetchSummary(client, scope.branchIds.first(), window);
        // Copied into the total before the row below moves from it; the other way round the total
        // would be read from a moved-from value.
        out.total = one;
        out.branches.push_back({scope.branchIds.first(), std::move(one)});
        co_return out;
    }
    std::vector<QCoro::Task<SalesSummary>> requests;
    for (const QString &id : scope.branchIds)
        requests.push_back(fetchSummary(client, id, window));
    std::vector<SalesSummary> answers = co_await awaitAll(std::move(requests));
    out.total = sumSummaries(answers);
    // Answer i belongs to branch i because awaitAll keeps the order of the requests and throws if
    // one failed, so there are no partial totals or rows.
    for (qsizetype i = 0; i < scope.branchIds.size(); ++i)
        out.branches.push_back({scope.branchIds[i], answers[size_t(i)]});
    co_return out;
}

QCoro::Task<TopProducts> loadTopProducts(api::ApiClient &client, BranchScope scope, settings::ReportWindow window)
{
    if (scope.branchIds.isEmpty())
        co_return TopProducts{};
    if (!scope.allBranches) {
        const QString id = scope.branchIds.first();
        std::vector<TopProduct> inWindow = co_await fetchTopProducts(client, id, window);
        // The second member tells the caller that the list is of all time, not of the window. The
        // all-time request is sent only after an empty answer, so this path waits for two requests
        // in turn.
        if (!inWindow.empty())
            co_return TopProducts{std::move(inWindow), false};
        // Awaited apart: g++ 12 mishandles a co_await inside a braced initialiser.
        std::vector<TopProduct> allTime = co_await fetchTopProducts(client, id, std::nullopt);
        co_return TopProducts{std::move(allTime), true};
    }
    // The fallback is decided on the merged list: one product sold at one branch in the window is
    // enough to keep every branch's all-time figures out.
    std::vector<TopProduct> inWindow = co_await mergedTopProducts(client, scope.branchIds, window);
    if (!inWindow.empty())
        co_return TopProducts{std::move(inWindow), false};
    std::vector<TopProduct> allTime = co_await mergedTopProducts(client, scope.branchIds, std::nullopt);
    co_return TopProducts{std::move(allTime), true};
}

} // namespace tarnvale::dashboard
