#include "features/sales/SalesRepository.h"

#include "features/sales/SalesDecoder.h"
#include "features/sales/SalesUpdate.h"

#include <QDateTime>
#include <QFuture>
#include <QPromise>
#include <QThreadPool>

#include <qcoro/qcorofuture.h>

#include <deque>
#include <exception>
#include <mutex>
#ifdef __GLIBC__
#include <malloc.h>
#endif
#include <memory>

namespace tarnvale::sales {

void giveBackFreedMemory()
{
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

void setUpAllocator()
{
#ifdef __GLIBC__
    const QByteArray tunables = qgetenv("GLIBC_TUNABLES");
    if (!qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") && !tunables.contains("arena_max"))
        mallopt(M_ARENA_MAX, 2);
    if (!qEnvironmentVariableIsSet("MALLOC_MMAP_THRESHOLD_") && !tunables.contains("mmap_threshold"))
        mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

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


// Decodes an answer on pool threads while it arrives: the pieces the UI
// thread receives, compressed as they came, are gathered to a useful size
// and handed over in order, one worker at a time, which inflates and
// decodes them; so neither the UI thread nor memory ever holds the whole
// answer, and the UI thread does not inflate it either.
class StreamedDecode {
public:
    StreamedDecode(QString branchId, std::optional<settings::ReportWindow> cut)
        : m_branchId(std::move(branchId)), m_decoder(cut)
    {
        m_done.start();
    }

    // UI thread, before the first piece: how the pieces are coded.
    void open(api::Inflater inflater) { m_inflater = std::move(inflater); }

    // UI thread: a piece of the answer.
    static void take(const std::shared_ptr<StreamedDecode> &self, QByteArray piece)
    {
        self->m_gathered.append(piece);
        if (self->m_gathered.size() >= kHandOverBytes)
            post(self, std::exchange(self->m_gathered, QByteArray()));
    }

    // UI thread, once the whole answer has come: the sales it holds.
    static QFuture<void> finish(const std::shared_ptr<StreamedDecode> &self)
    {
        if (!self->m_gathered.isEmpty())
            post(self, std::exchange(self->m_gathered, QByteArray()));
        post(self, QByteArray()); // the end
        return self->m_done.future();
    }

    // UI thread: the request failed; what came of it is not decoded.
    void abandon()
    {
        const std::lock_guard lock(m_mutex);
        m_abandoned = true;
    }

    std::vector<std::vector<Sale>> result()
    {
        if (m_error)
            std::rethrow_exception(m_error);
        return std::move(m_parts);
    }

private:
    static constexpr qsizetype kHandOverBytes = qsizetype(1) << 20;

    // A worker takes one piece at a time and hands the next to the pool's
    // queue, so that the answers of several branches take turns on the
    // pool's threads rather than the first ones holding them to the end.
    static void post(const std::shared_ptr<StreamedDecode> &self, QByteArray piece)
    {
        const std::lock_guard lock(self->m_mutex);
        self->m_queue.push_back(std::move(piece));
        if (!std::exchange(self->m_draining, true))
            QThreadPool::globalInstance()->start([self] { step(self); });
    }

    static void step(const std::shared_ptr<StreamedDecode> &self)
    {
        QByteArray piece;
        {
            const std::lock_guard lock(self->m_mutex);
            piece = std::move(self->m_queue.front());
            self->m_queue.pop_front();
        }
        if (piece.isEmpty()) {
            if (!self->m_error)
                self->run([&] { self->end(); });
            self->m_done.finish();
        } else if (!self->m_error && !self->abandoned()) {
            self->run([&] {
                self->m_inflater.feed(piece, [&](QByteArrayView bytes) { self->m_decoder.feed(bytes); });
            });
        }
        const std::lock_guard lock(self->m_mutex);
        if (self->m_queue.empty())
            self->m_draining = false;
        else
            QThreadPool::globalInstance()->start([self] { step(self); });
    }

    bool abandoned()
    {
        const std::lock_guard lock(m_mutex);
        return m_abandoned;
    }

    void end()
    {
        m_inflater.finish();
        m_parts = m_decoder.finish();
        // Every sale of a branch's answer is that branch's, under the
        // identifier the owner knows it by, whatever the till wrote (its
        // desktop number, nothing at all).
        LabelKeeper kept;
        for (std::vector<Sale> &part : m_parts)
            for (Sale &sale : part)
                if (sale.branchId() != m_branchId) {
                    SaleLabels labels = sale.labels.get();
                    labels.branchId = m_branchId;
                    sale.labels = kept.keep(std::move(labels));
                }
        if (m_inflater.produced() > kLargeAnswer)
            giveBackFreedMemory();
    }

    template <typename Step> void run(Step step)
    {
        try {
            step();
        } catch (...) {
            m_error = std::current_exception();
        }
    }

    const QString m_branchId;
    api::Inflater m_inflater; // worker side once the first piece is posted
    SalesStreamDecoder m_decoder; // worker side, one step at a time
    std::vector<std::vector<Sale>> m_parts;
    std::exception_ptr m_error;
    QPromise<void> m_done;
    std::mutex m_mutex;
    std::deque<QByteArray> m_queue; // an empty piece is the end
    bool m_draining = false;
    bool m_abandoned = false;
    QByteArray m_gathered; // UI thread
};

SalesRepository::SalesList shared(std::vector<Sale> sales)
{
    if (sales.size() < kLargeList)
        return std::make_shared<const std::vector<Sale>>(std::move(sales));
    return SalesRepository::SalesList(new std::vector<Sale>(std::move(sales)), [](const std::vector<Sale> *list) {
        QThreadPool *pool = QThreadPool::globalInstance();
        if (!pool) { // the program is ending
            delete list;
            return;
        }
        pool->start([list] {
            delete list;
            giveBackFreedMemory();
        });
    });
}

// The parts of several answers joined newest first, on a worker; the
// parts' memory goes back to the system when they were large.
QCoro::Task<std::vector<Sale>> joinedOnWorker(std::vector<std::vector<Sale>> parts)
{
    auto joined = std::make_shared<std::vector<Sale>>();
    const QFuture<void> sorted = onWorker([joined, parts = std::move(parts)]() mutable {
        *joined = joinNewestFirst(std::move(parts));
        if (joined->size() >= kLargeList)
            giveBackFreedMemory();
    });
    co_await qCoro(sorted).waitForFinished();
    co_return std::move(*joined);
}

} // namespace

QCoro::Task<std::vector<Sale>>
SalesRepository::fetchBranchSales(QString branchId, std::optional<settings::ReportWindow> window)
{
    co_return co_await joinedOnWorker(co_await fetchDecoded(std::move(branchId), std::move(window), std::nullopt));
}

QCoro::Task<std::vector<std::vector<Sale>>>
SalesRepository::fetchDecoded(QString branchId, std::optional<settings::ReportWindow> query,
                              std::optional<settings::ReportWindow> cut)
{
    api::ApiClient::Query params;
    if (query && query->start.isValid())
        params.append({QStringLiteral("start"), settings::toWireTime(query->start)});
    if (query && query->end.isValid())
        params.append({QStringLiteral("end"), settings::toWireTime(query->end)});
    params.append({QStringLiteral("_"), QString::number(QDateTime::currentMSecsSinceEpoch())});
    // Whatever type the answer declares, the decoder takes JSON and fails
    // anything else: a page in place of the list is no empty day.
    // The sink and the future are made in statements of their own: g++ 12
    // destroys a lambda made inside a co_await expression twice.
    auto decode = std::make_shared<StreamedDecode>(branchId, cut);
    api::ApiClient::Sink sink{[decode](api::Inflater inflater) { decode->open(std::move(inflater)); },
                              [decode](QByteArray piece) { StreamedDecode::take(decode, std::move(piece)); }};
    try {
        co_await api::guarded(m_client.getStreamed(
            QStringLiteral("/sales/branch/") + api::ApiClient::segment(branchId), params, std::move(sink)));
    } catch (...) {
        decode->abandon();
        throw;
    }
    const QFuture<void> decoded = StreamedDecode::finish(decode);
    co_await qCoro(decoded).waitForFinished();
    co_return decode->result();
}

QCoro::Task<std::vector<Sale>> SalesRepository::loadSalesForScope(std::vector<QString> branchIds,
                                                                    settings::ReportWindow window)
{
    if (branchIds.empty())
        co_return std::vector<Sale>{};
    if (branchIds.size() == 1)
        co_return co_await joinedOnWorker(co_await fetchDecoded(branchIds.front(), window, window));

    // Every request is started before any is awaited; failures are kept
    // in the order they happened.
    struct Shared {
        int failures = 0;
        std::exception_ptr first;
    };
    auto shared = std::make_shared<Shared>();
    auto guardedFetch = [this, window, shared](QString id) -> QCoro::Task<std::vector<std::vector<Sale>>> {
        try {
            co_return co_await fetchDecoded(std::move(id), window, window);
        } catch (...) {
            if (shared->failures++ == 0)
                shared->first = std::current_exception();
        }
        co_return std::vector<std::vector<Sale>>{};
    };
    std::vector<QCoro::Task<std::vector<std::vector<Sale>>>> pending;
    pending.reserve(branchIds.size());
    for (const QString &id : branchIds)
        pending.push_back(guardedFetch(id));
    // Every branch's parts in the branches' order: the join keeps the
    // order of sales made at the same time.
    std::vector<std::vector<Sale>> parts;
    for (auto &task : pending)
        for (std::vector<Sale> &part : co_await task)
            parts.push_back(std::move(part));
    if (shared->first)
        std::rethrow_exception(shared->first);
    co_return co_await joinedOnWorker(std::move(parts));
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
    co_return shared(std::move(**merged));
}

QCoro::Task<SalesRepository::SalesList> SalesRepository::loadSales(data::LoadRequest request,
                                                                       std::optional<SalesList> shown)
{
    std::vector<QString> ids = request.target.ids();
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    if (m_wholeReads.mayReadNewest(request, shown && *shown, now))
        co_return co_await loadNewerSales(std::move(ids), request.window, *shown, now);
    std::vector<Sale> list = co_await loadSalesForScope(std::move(ids), request.window);
    m_wholeReads.readWhole(request, now);
    co_return shared(std::move(list));
}

} // namespace tarnvale::sales
