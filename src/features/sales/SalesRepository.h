#pragma once

#include "api/ApiClient.h"
#include "api/Json.h"
#include "features/data/ScopedData.h"
#include "features/data/TickRead.h"
#include "features/sales/Sale.h"
#include "features/sales/SalesDecoder.h"
#include "features/settings/BusinessDay.h"

#include <qcoro/qcorotask.h>

#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

namespace tarnvale::sales {

// Loads reports from the service. Every input comes as an argument; the
// only state kept is when the sales list was last read whole. Failures:
// ApiException for the service (as mapped by the client), api::ReadError
// for an answer it cannot read.
class SalesRepository {
public:
    explicit SalesRepository(api::ApiClient &client) : m_client(client) { }

    // GET /sales/branch/<branchId> with "start" and "end" (when the window
    // gives them) and "_" (the time now, so no cache answers): the
    // branch's sales, newest first, all that were sent (not cut to the
    // window).
    QCoro::Task<std::vector<Sale>> fetchBranchSales(QString branchId,
                                                    std::optional<settings::ReportWindow> window);

    // The sales of the given branches (one, or every branch of the company)
    // inside `window` (start ≤ createdAt < end), newest first. Several
    // branches are asked at the same time; when any request fails the
    // whole load fails, once every request has finished, with the failure
    // that came first. No branches: an empty list without a request.
    // Answers are decoded on worker threads while they arrive.
    QCoro::Task<std::vector<Sale>> loadSalesForScope(std::vector<QString> branchIds,
                                                     settings::ReportWindow window);

    // What a live tick reads: the newest part of `window` (tickWindow in
    // SalesUpdate.h) merged into `held` on a worker thread. `held` itself
    // when that part is as it was, so nothing downstream works again.
    QCoro::Task<std::shared_ptr<const std::vector<Sale>>>
    loadNewerSales(std::vector<QString> branchIds, settings::ReportWindow window,
                   std::shared_ptr<const std::vector<Sale>> held, qint64 nowMs);

    using SalesList = std::shared_ptr<const std::vector<Sale>>;
    // The sales list holder's load. A tick reads only the newest part of
    // the window (loadNewerSales) while data::WholeReads allows it; every
    // other load reads the whole window.
    QCoro::Task<SalesList> loadSales(data::LoadRequest request, std::optional<SalesList> shown);

private:
    // The branch's answer decoded as it arrives, cut to `cut`, in parts in
    // the answer's order.
    QCoro::Task<std::vector<std::vector<Sale>>> fetchDecoded(QString branchId,
                                                             std::optional<settings::ReportWindow> query,
                                                             std::optional<settings::ReportWindow> cut);

    api::ApiClient &m_client;
    data::WholeReads m_wholeReads;
};

// A list of this many sales is freed on a worker, and the memory it held
// given back to the system: freeing each sale's texts and lines is work
// for the UI thread to skip, and the allocator would keep the pages.
inline constexpr size_t kLargeList = 20000;

// Gives the pages freed since to the system (where the allocator can).
void giveBackFreedMemory();

// Sets the allocator up for lists of years of sales, first thing, before
// any thread starts; what the user set (MALLOC_ARENA_MAX,
// MALLOC_MMAP_THRESHOLD_ or their tunables) holds.
// - Two pools of memory for all threads rather than one a thread: the
//   decoding threads free into pools of their own, whose pages the system
//   seldom gets back (measured: 348 MB resident after five years of sales
//   were let go, 261 MB with two pools, no slower).
// - A block of 1 MB or more in a mapping of its own, always. By default the
//   allocator raises that bound up to 32 MB as such blocks are freed, and
//   then serves the batches, buffers and lists of a load from its pools,
//   where what is freed stays resident: with five years loaded, 302 MB
//   resident against 284 MB with the bound kept, and no slower.
void setUpAllocator();

} // namespace tarnvale::sales
