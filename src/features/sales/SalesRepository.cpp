#include "features/sales/SalesRepository.h"

#include "features/sales/SalesDecoder.h"
#include "features/sales/SalesUpdate.h"

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <exception>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

namespace tarnvale::sales {

namespace {

// Runs `work` on the global thread pool; the future finishes with it.
template <typename Work> QFuture<void> onWorker(Work work)
{
    auto promise = std::make_shared<QPromise<void>>();
    QFuture<void> future = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([promise, work = std::move(work)]() mutable {
        work();
        promise->finish();
    });
    return future;
}

// An answer this large leaves freed pages the allocator would otherwise
// keep for itself once it is decoded.
constexpr qsizetype kLargeAnswer = qsizetype(16) << 20;

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

} // namespace

QCoro::Task<std::vector<Sale>>
SalesRepository::fetchBranchSales(QString branchId, std::optional<settings::ReportWindow> window)
{
    co_return co_await fetchDecoded(std::move(branchId), std::move(window), std::nullopt);
}

QCoro::Task<std::vector<Sale>> SalesRepository::fetchDecoded(QString branchId,
                                                               std::optional<settings::ReportWindow> query,
                                                               std::optional<settings::ReportWindow> cut,
                                                               SaleOrder order)
{
    api::ApiClient::Query params;
    if (query && query->start.isValid())
        params.append({QStringLiteral("start"), settings::toWireTime(query->start)});
    if (query && query->end.isValid())
        params.append({QStringLiteral("end"), settings::toWireTime(query->end)});
    params.append({QStringLiteral("_"), QString::number(QDateTime::currentMSecsSinceEpoch())});
    api::ApiResponse response = co_await api::guarded(
        m_client.getRaw(QStringLiteral("/sales/branch/") + api::ApiClient::segment(branchId), params));
    // Whatever type the answer declares, the decoder takes JSON and fails
    // anything else: a page in place of the list is no empty day.

    struct Outcome {
        std::vector<Sale> sales;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    // The future is made in a statement of its own: g++ 12 destroys a
    // lambda made inside a co_await expression twice.
    const QFuture<void> decoded = onWorker([outcome, body = std::move(response.body), cut, order,
                                            branchId]() mutable {
        try {
            const bool large = body.size() > kLargeAnswer;
            outcome->sales = decodeSales(std::move(body), cut, order);
            if (large)
                giveBackFreedMemory();
            // Every sale of a branch's answer is that branch's, under the
            // identifier the owner knows it by, whatever the till wrote
            // (its desktop number, nothing at all).
            for (Sale &sale : outcome->sales)
                if (sale.branchId != branchId)
                    sale.branchId = branchId;
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    co_await qCoro(decoded).waitForFinished();
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    co_return std::move(outcome->sales);
}

QCoro::Task<std::vector<Sale>> SalesRepository::loadSalesForScope(std::vector<QString> branchIds,
                                                                    settings::ReportWindow window)
{
    if (branchIds.empty())
        co_return std::vector<Sale>{};
    if (branchIds.size() == 1)
        co_return co_await fetchDecoded(branchIds.front(), window, window);

    // Every request is started before any is awaited; failures are kept
    // in the order they happened.
    struct Shared {
        int failures = 0;
        std::exception_ptr first;
    };
    auto shared = std::make_shared<Shared>();
    auto guardedFetch = [this, window, shared](QString id) -> QCoro::Task<std::vector<Sale>> {
        try {
            // Sorted once, with the other branches' lists.
            co_return co_await fetchDecoded(std::move(id), window, window, SaleOrder::asSent);
        } catch (...) {
            if (shared->failures++ == 0)
                shared->first = std::current_exception();
        }
        co_return std::vector<Sale>{};
    };
    std::vector<QCoro::Task<std::vector<Sale>>> pending;
    pending.reserve(branchIds.size());
    for (const QString &id : branchIds)
        pending.push_back(guardedFetch(id));
    std::vector<std::vector<Sale>> lists;
    lists.reserve(pending.size());
    for (auto &task : pending)
        lists.push_back(co_await task);
    if (shared->first)
        std::rethrow_exception(shared->first);

    auto joined = std::make_shared<std::vector<Sale>>();
    const QFuture<void> sorted = onWorker(
        [joined, lists = std::move(lists)]() mutable { *joined = joinNewestFirst(std::move(lists)); });
    co_await qCoro(sorted).waitForFinished();
    co_return std::move(*joined);
}

QCoro::Task<std::shared_ptr<const std::vector<Sale>>>
SalesRepository::loadNewerSales(std::vector<QString> branchIds, settings::ReportWindow window,
                                  std::shared_ptr<const std::vector<Sale>> held, qint64 nowMs)
{
    const settings::ReportWindow part = tickWindow(*held, window, nowMs);
    std::vector<Sale> fresh = co_await loadSalesForScope(std::move(branchIds), part);
    auto merged = std::make_shared<std::optional<std::vector<Sale>>>();
    const QFuture<void> merging
        = onWorker([merged, held, fresh = std::move(fresh), since = part.start.toMSecsSinceEpoch()]() mutable {
              *merged = mergeNewer(*held, std::move(fresh), since);
          });
    co_await qCoro(merging).waitForFinished();
    if (!*merged)
        co_return held;
    co_return std::make_shared<const std::vector<Sale>>(std::move(**merged));
}

QCoro::Task<SalesRepository::SalesList> SalesRepository::loadSales(data::LoadRequest request,
                                                                       std::optional<SalesList> shown)
{
    std::vector<QString> ids = request.target.ids();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (request.reason == data::LoadReason::tick && shown && *shown && m_wholeRead && m_wholeRead->branchIds == ids
        && m_wholeRead->window == request.window && now - m_wholeRead->atMs < kWholeWindowEveryMs)
        co_return co_await loadNewerSales(std::move(ids), request.window, *shown, now);
    std::vector<Sale> list = co_await loadSalesForScope(ids, request.window);
    m_wholeRead = WholeRead{std::move(ids), request.window, now};
    co_return std::make_shared<const std::vector<Sale>>(std::move(list));
}

} // namespace tarnvale::sales
