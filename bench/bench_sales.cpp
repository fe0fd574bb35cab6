// Sales at scale: 100,000 sales over 10 branches. Prints
//  - bytes → windowed, newest-first records (decode of every branch answer
//    and the join), as a ratio to simdjson's DOM merely parsing the same
//    bytes in the same run (goal: at most 3×);
//  - one search keystroke and one filter change over the list (goal: at
//    most 5 ms each);
//  - resident memory with the list loaded.
// Figures only; nothing is asserted. Build it in the release preset.
#include "features/sales/SalesDecoder.h"
#include "features/sales/SalesView.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <simdjson.h>

#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <random>

using namespace tarnvale;
using namespace tarnvale::sales;

namespace {

constexpr int kBranches = 10;
constexpr int kSalesPerBranch = 10'000;
constexpr int kRuns = 5;

double residentMb()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return -1;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    return fields.value(1).toDouble() * 4096.0 / (1024.0 * 1024.0);
}

// One branch's answer over the 30 days before `end`, in the spelling of
// one till generation (three generations take turns).
QByteArray branchAnswer(int branch, const QDateTime &end, std::mt19937 &rng)
{
    static const char *const products[] = {
        "Iced Latte",    "Flat White",   "Cappuccino",      "Blueberry Muffin", "Croissant", "Chai Tea",
        "Club Sandwich", "Chicken Wrap", "Sparkling Water", "Brownie",          "Bagel",     "Orange Juice"};
    static const char *const payments[] = {"paid", "PAID", "unpaid", "partially_paid", "pending", "Paid "};
    static const char *const orders[] = {"dine_in", "take_away", "delivery", "DINE IN"};
    static const char *const cashiers[] = {"Ann", "Ben", "Chloe", "Dev"};
    const int generation = branch % 3;
    std::uniform_int_distribution<int> seconds(0, 30 * 86400 - 1);
    std::uniform_int_distribution<int> pick(0, 1 << 20);
    QByteArray out;
    out.reserve(kSalesPerBranch * 520);
    out += generation == 0 ? "[" : generation == 1 ? R"({"sales":[)" : R"({"data":{"sales":[)";
    for (int i = 0; i < kSalesPerBranch; ++i) {
        const QDateTime at = end.addSecs(-1 - seconds(rng));
        const bool refund = pick(rng) % 50 == 0;
        const int lines = 1 + pick(rng) % 4;
        double subtotal = 0;
        QByteArray items = "[";
        for (int l = 0; l < lines; ++l) {
            const int qty = 1 + pick(rng) % 3;
            const double price = 50 + (pick(rng) % 400) * 2.5;
            subtotal += qty * price;
            if (l)
                items += ',';
            items += R"({"name":")" + QByteArray(products[pick(rng) % 12]) + R"(","quantity":)"
                + QByteArray::number(qty) + R"(,"price":)" + QByteArray::number(price) + R"(,"total":)"
                + QByteArray::number(qty * price) + "}";
        }
        items += "]";
        const double gst = subtotal * 0.16;
        const QByteArray id = refund
            ? "REFUND-" + QByteArray::number(branch * 100000 + i)
            : QByteArray::number(quint64(pick(rng)) * 1000003ULL + quint64(i), 16).rightJustified(24, '0');
        if (i)
            out += ',';
        const QByteArray time = at.toUTC().toString(Qt::ISODateWithMs).toLatin1();
        if (generation == 0) {
            out += R"({"_id":")" + id + R"(","serial_number":)" + QByteArray::number(i + 1)
                + R"(,"branchId":"branch-)" + QByteArray::number(branch) + R"(","total":)"
                + QByteArray::number(subtotal + gst, 'f', 2) + R"(,"subtotal":)"
                + QByteArray::number(subtotal) + R"(,"gst_amount":)" + QByteArray::number(gst, 'f', 2)
                + R"(,"discount_amount":0,"service_charge":0,"total_refund":0)" + R"(,"created_at":")" + time
                + R"(","cashier_name":")" + cashiers[i % 4] + R"(","payment_method":"cash")"
                + R"(,"payment_status":")" + payments[pick(rng) % 6] + R"(","order_type":")"
                + orders[pick(rng) % 4] + R"(","sale_status":")" + (refund ? "refunded" : "completed")
                + R"(","items":)" + items + "}";
        } else if (generation == 1) {
            out += R"({"id":")" + id + R"(","serialNumber":")" + QByteArray::number(i + 1)
                + R"(","branchId":{"_id":"branch-)" + QByteArray::number(branch) + R"("},"total":")"
                + QByteArray::number(subtotal + gst, 'f', 2) + R"(","subtotal":)"
                + QByteArray::number(subtotal) + R"(,"gstAmount":)" + QByteArray::number(gst, 'f', 2)
                + R"(,"discountAmount":null,"serviceCharges":5,"totalRefund":0)" + R"(,"createdAt":")" + time
                + R"(","cashierName":")" + cashiers[i % 4] + R"(","paymentMethod":"card")"
                + R"(,"paymentStatus":")" + payments[pick(rng) % 6] + R"(","orderType":")"
                + orders[pick(rng) % 4] + R"(","saleStatus":")" + (refund ? "refunded" : "completed")
                + R"(","itemsCount":)" + QByteArray::number(lines) + R"(,"items":)" + items + "}";
        } else {
            out += R"({"externalId":")" + id + R"(","sn":)" + QByteArray::number(i + 1)
                + R"(,"branchId":"branch-)" + QByteArray::number(branch) + R"(","total":)"
                + QByteArray::number(subtotal + gst, 'f', 2) + R"(,"subtotal":)"
                + QByteArray::number(subtotal) + R"(,"gst_amount":)" + QByteArray::number(gst, 'f', 2)
                + R"(,"service_fee":2.5,"delivery_charges":0)" + R"(,"saleCreatedAt":")" + time
                + R"(","cashier_name":")" + cashiers[i % 4]
                + R"(","payment_method":"wallet","payment_status":")" + payments[pick(rng) % 6]
                + R"(","type":")" + orders[pick(rng) % 4] + R"(","items":)" + items + "}";
        }
    }
    out += generation == 0 ? "]" : generation == 1 ? "]}" : "]}}";
    return out;
}

template <typename F> double bestMs(int runs, F &&work)
{
    double best = 1e300;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        best = std::min(best, double(t.nsecsElapsed()) / 1e6);
    }
    return best;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const double rssStart = residentMb();

    const QDateTime end = QDateTime::currentDateTimeUtc();
    const settings::ReportWindow window{end.addDays(-29), end};
    std::mt19937 rng(20261216);
    std::vector<QByteArray> bodies;
    qsizetype bytes = 0;
    for (int b = 0; b < kBranches; ++b) {
        bodies.push_back(branchAnswer(b, end, rng));
        bytes += bodies.back().size();
    }
    std::printf("sales: %d over %d branches, %.1f MB of JSON\n", kBranches * kSalesPerBranch, kBranches,
                double(bytes) / 1e6);

    // simdjson's DOM, parsing only: a fresh parser per answer (as the
    // decoder does), and one parser reused (its best case).
    const double parseFresh = bestMs(kRuns, [&] {
        for (const QByteArray &body : bodies) {
            simdjson::dom::parser parser;
            simdjson::dom::element root;
            if (parser.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS)
                std::abort();
        }
    });
    simdjson::dom::parser reused;
    const double parseReused = bestMs(kRuns, [&] {
        for (const QByteArray &body : bodies) {
            simdjson::dom::element root;
            if (reused.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS)
                std::abort();
        }
    });

    std::vector<Sale> loaded;
    const double decode = bestMs(kRuns, [&] {
        std::vector<std::vector<Sale>> lists;
        for (const QByteArray &body : bodies)
            lists.push_back(decodeSales(body, window));
        loaded = joinNewestFirst(std::move(lists));
    });
    std::printf("simdjson DOM parse only: %.1f ms (fresh parser), %.1f ms (reused parser)\n", parseFresh,
                parseReused);
    std::printf("bytes -> windowed, sorted records: %.1f ms for %zu sales, one thread\n", decode,
                loaded.size());
    std::printf("ratio to parse only: %.2fx (fresh parser), %.2fx (reused parser); goal <= 3x\n",
                decode / parseFresh, decode / parseReused);

    bodies.clear();
    bodies.shrink_to_fit();
    reused = simdjson::dom::parser();
    auto list = std::make_shared<const std::vector<Sale>>(std::move(loaded));
    SalesView view;
    QElapsedTimer indexTimer;
    indexTimer.start();
    view.setSales(list);
    const double indexMs = double(indexTimer.nsecsElapsed()) / 1e6;
    malloc_trim(0);
    const double rssLoaded = residentMb();

    // One keystroke at a time, as typed; then the filters.
    double worstKey = 0;
    double sumKey = 0;
    const QString typed = QStringLiteral("sn-1 latte");
    int keys = 0;
    for (int round = 0; round < kRuns; ++round) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QElapsedTimer t;
            t.start();
            view.setSearchText(typed.left(n));
            const double ms = double(t.nsecsElapsed()) / 1e6;
            worstKey = std::max(worstKey, ms);
            sumKey += ms;
            ++keys;
        }
        view.clearSearch();
    }
    view.setSearchText(QStringLiteral("latte"));
    const qsizetype latteCount = view.filteredCount();
    view.clearSearch();
    double worstFilter = 0;
    double sumFilter = 0;
    int changes = 0;
    for (int round = 0; round < kRuns; ++round) {
        for (const QString &option : view.paymentStatusOptions()) {
            QElapsedTimer t;
            t.start();
            view.setPaymentStatusFilter(option);
            const double ms = double(t.nsecsElapsed()) / 1e6;
            worstFilter = std::max(worstFilter, ms);
            sumFilter += ms;
            ++changes;
        }
        QElapsedTimer t;
        t.start();
        view.setOrderTypeFilter(view.orderTypeOptions().front());
        const double ms = double(t.nsecsElapsed()) / 1e6;
        worstFilter = std::max(worstFilter, ms);
        sumFilter += ms;
        ++changes;
        view.clearAll();
    }
    std::printf("view index of the loaded list (once per load): %.1f ms\n", indexMs);
    std::printf(
        "search keystroke over %zu sales: mean %.2f ms, worst %.2f ms (\"latte\" finds %lld); goal <= 5 ms\n",
        list->size(), sumKey / keys, worstKey, qlonglong(latteCount));
    std::printf("filter change over %zu sales: mean %.2f ms, worst %.2f ms; goal <= 5 ms\n", list->size(),
                sumFilter / changes, worstFilter);
    std::printf(
        "resident memory: %.1f MB at start, %.1f MB with %zu sales loaded and indexed (%.0f bytes a sale)\n",
        rssStart, rssLoaded, list->size(), (rssLoaded - rssStart) * 1024 * 1024 / double(list->size()));
    return 0;
}
