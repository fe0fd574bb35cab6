// Sales at scale: 100,000 sales over 10 branches. Prints
//  - bytes → windowed, newest-first records (decode of every branch answer
//    and the join) on one thread, as a ratio to simdjson's DOM merely
//    parsing the same bytes with one parser kept warm across answers, in
//    the same run (goal: at most 3×); a fresh parser per answer and the
//    answers decoded in parallel (as the loader does) are printed beside it.
//    Both sides parse the answers in place: each answer's buffer has the
//    parser's padding after its last byte (checked), so neither copies it;
//  - one search keystroke and one filter change over the list, each with
//    the model work that follows it: the list model reset to the new rows,
//    the summary texts, and the roles the first 30 cards read (no card is
//    made or laid out: this is the model's share of a screenful, not the
//    drawing of one) (goal: at most 5 ms each);
//  - the same keystrokes again with a grid of the real sale cards in an
//    offscreen window the size of a large screen's sales body, which makes
//    and lays out the cards that fit after each model reset: what a
//    screenful really costs, short of painting it;
//  - resident memory with the list loaded.
// Times are medians over the runs. Figures only; nothing is asserted.
// With BENCH_DECODE_ONLY set it prints the decoding figures alone, on one
// line, and stops; with BENCH_PROFILE_DECODE=N it only decodes and joins
// the answers N times (for profiling the decoder).
// Build it in the release preset.
#include "features/data/Formats.h"
#include "features/sales/SalesDecoder.h"
#include "features/sales/SalesFilter.h"
#include "features/sales/qml/SalesView.h"

#include "TempFolder.h"
#include "app/QmlModules.h"
#include "app/core/AppContext.h"

#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSemaphore>
#include <QtConcurrent/QtConcurrentMap>
#include <QtConcurrent/QtConcurrentRun>

#include <simdjson.h>

#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <random>

using namespace tarnvale;
using namespace tarnvale::sales;

namespace {

constexpr int kBranches = 10;
constexpr int kSalesPerBranch = 10'000;
constexpr int kRuns = 7;
// The rows whose roles are read after a reset: as many as a grid makes
// cards for on a large screen (3 columns of 10 rows, with the grid's
// look-ahead). Only the roles are read; no card is made.
constexpr int kScreenful = 30;

// A large screen's sales body (a 1920 × 1080 window less the side rail),
// and a grid of sale cards laid out in it as the sales screen lays them out.
constexpr QSize kBody(1920 - 278, 1080);
const char kCardGrid[] = R"(
import QtQuick
import Tarnvale.Sales
GridView {
    id: grid
    readonly property real inset: width >= 900 ? 24 : 16
    readonly property int columns: width >= 1180 ? 3 : width >= 760 ? 2 : 1
    readonly property real cardWidth: (width - 2 * inset - (columns - 1) * 12) / columns
    readonly property real cardHeight: columns === 1 ? 198 : 184
    cellWidth: cardWidth + 12
    cellHeight: cardHeight + 12
    currentIndex: -1
    delegate: Item {
        id: cell
        required property string invoice
        required property string serialLabel
        required property string paymentLabel
        required property string paymentTone
        required property string orderTypeLabel
        required property bool refund
        required property string dateTime
        required property string detailLine
        required property string totalText
        required property string countText
        width: grid.cellWidth
        height: grid.cellHeight
        SaleCard {
            x: grid.inset
            width: grid.cardWidth
            height: grid.cardHeight
            invoice: cell.invoice
            serialLabel: cell.serialLabel
            paymentLabel: cell.paymentLabel
            paymentTone: cell.paymentTone
            orderTypeLabel: cell.orderTypeLabel
            refund: cell.refund
            dateTime: cell.dateTime
            detailLine: cell.detailLine
            totalText: cell.totalText
            countText: cell.countText
        }
    }
}
)";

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

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The median time of `work`; `after` (not timed) runs after each.
template <typename F, typename G> double medianMs(int runs, F &&work, G &&after)
{
    std::vector<double> times;
    for (int r = 0; r < runs; ++r) {
        QElapsedTimer t;
        t.start();
        work();
        times.push_back(double(t.nsecsElapsed()) / 1e6);
        after();
    }
    return median(times);
}
template <typename F> double medianMs(int runs, F &&work)
{
    return medianMs(runs, std::forward<F>(work), [] {});
}

// The model's share of what the sales screen does after the view has
// refiltered: the model is reset to the filtered rows, the summary texts
// are read again, and the roles of the first screenful of rows are read as
// their cards would read them. The cards themselves are not made.
void showOnScreen(const SalesFilter &view, SalesModel &model, qsizetype &sink)
{
    const auto &filtered = view.filtered();
    model.setRows(view.salesList(), std::vector<int>(filtered.begin(), filtered.end()));
    sink += data::moneyText(view.filteredTotal()).size();
    sink += (QString::number(view.filteredCount()) + QStringLiteral(" of ")
             + QString::number(view.loadedCount()) + QStringLiteral(" orders"))
                .size();
    sink += view.paymentStatusEntries().size() + view.orderTypeEntries().size();
    const int rows = std::min(model.rowCount(), kScreenful);
    for (int r = 0; r < rows; ++r) {
        const QModelIndex index = model.index(r);
        for (int role = 0; role < 10; ++role) // invoice … countText, as a card reads them
            sink += model.data(index, data::ListModelBase::kFirstRole + role).toString().size();
    }
}

} // namespace

int main(int argc, char **argv)
{
    // The cards are made in a window of their own, off any screen.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    if (!qEnvironmentVariableIsSet("QT_QUICK_BACKEND"))
        qputenv("QT_QUICK_BACKEND", "software");
    QGuiApplication app(argc, argv);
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
    // Parsed in place on both sides: an answer without the parser's padding
    // after it would be copied by the decoder first, and the comparison
    // would no longer be like with like.
    for (const QByteArray &body : bodies) {
        if (body.capacity() - body.size() < qsizetype(simdjson::SIMDJSON_PADDING)) {
            std::fprintf(stderr, "an answer lacks the parser's padding: it would be copied before parsing\n");
            return 1;
        }
    }
    // The bare parse reads the answer where it lies, as the decoder does.
    const auto parseInPlace = [](simdjson::dom::parser &parser, const QByteArray &body) {
        simdjson::dom::element root;
        if (parser.parse(body.constData(), size_t(body.size()), false).get(root) != simdjson::SUCCESS)
            std::abort();
    };

    // The previous run's records are freed outside the timing. Decoding
    // runs on pool threads, as in the app, so that the parsers they keep
    // can be counted and then let go with the threads. The parse it is
    // compared with runs on the same thread, just before it (the cores of
    // a shared machine are not always equally fast).
    std::vector<Sale> loaded;
    const auto freeLoaded = [&] { std::vector<Sale>().swap(loaded); };
    // (Waiting on a future may run its task on the waiting thread instead:
    // a semaphore keeps the work on a pool thread, and the main thread free
    // of a parser of its own.)
    const auto onPool = [](auto work) {
        QSemaphore done;
        QThreadPool::globalInstance()->start([&] {
            work();
            done.release();
        });
        done.acquire();
    };
    // Each answer as the loader decodes it for a join: cut to the window,
    // in the answer's own order.
    const auto decodeOne
        = [&](const QByteArray &body) { return decodeSales(body, window, SaleOrder::asSent); };
    const auto decodeEach = [&] {
        std::vector<std::vector<Sale>> lists;
        for (const QByteArray &body : bodies)
            lists.push_back(decodeOne(body));
        return lists;
    };
    // One timed run into `loaded`: the answers decoded, then joined; with
    // the page faults each part took (a fault is dear on some virtual
    // machines).
    struct Run {
        double decodeMs;
        double joinMs;
        long decodeFaults;
        long joinFaults;
    };
    const auto decodeAndJoin = [&] {
        const auto faults = [] {
            rusage usage{};
            getrusage(RUSAGE_THREAD, &usage);
            return usage.ru_minflt + usage.ru_majflt;
        };
        QElapsedTimer t;
        const long f0 = faults();
        t.start();
        std::vector<std::vector<Sale>> lists = decodeEach();
        const qint64 decoded = t.nsecsElapsed();
        const long f1 = faults();
        loaded = joinNewestFirst(std::move(lists));
        const qint64 joined = t.nsecsElapsed();
        return Run{double(decoded) / 1e6, double(joined - decoded) / 1e6, f1 - f0, faults() - f1};
    };
    if (const int runs = qEnvironmentVariableIntValue("BENCH_PROFILE_DECODE"); runs > 0) {
        onPool([&] {
            for (int r = 0; r < runs; ++r) {
                const Run run = decodeAndJoin();
                freeLoaded();
                std::printf("decode %.1f ms (%ld faults), join %.1f ms (%ld faults)\n", run.decodeMs,
                            run.decodeFaults, run.joinMs, run.joinFaults);
            }
        });
        return 0;
    }
    simdjson::dom::parser reused;
    std::vector<double> parseTimes;
    std::vector<double> decodeTimes;
    std::vector<double> joinTimes;
    std::vector<double> ratios;
    double parseFresh = 0;
    double parseCopying = 0;
    onPool([&] {
        // The bare parse (simdjson's DOM with one parser kept warm across
        // the answers: the honest floor) and the decoding take turns, so
        // that each pair meets the machine in the same state; the ratio is
        // the median of the pairs' ratios.
        for (int r = 0; r < kRuns; ++r) {
            QElapsedTimer t;
            t.start();
            for (const QByteArray &body : bodies)
                parseInPlace(reused, body);
            parseTimes.push_back(double(t.nsecsElapsed()) / 1e6);
            const Run run = decodeAndJoin();
            decodeTimes.push_back(run.decodeMs + run.joinMs);
            joinTimes.push_back(run.joinMs);
            ratios.push_back(decodeTimes.back() / parseTimes.back());
            freeLoaded();
        }
        // A fresh parser per answer, measured last: its buffers come and go
        // in the heap, and would otherwise leave the decoding's records
        // placed differently from run to run of the benchmark.
        parseFresh = medianMs(kRuns, [&] {
            for (const QByteArray &body : bodies) {
                simdjson::dom::parser parser;
                parseInPlace(parser, body);
            }
        });
        // For comparison with earlier figures: the bare parse as it was
        // once measured, copying each answer into the parser's own buffer
        // first (the parser's default), which the decoder never does.
        parseCopying = medianMs(kRuns, [&] {
            for (const QByteArray &body : bodies) {
                simdjson::dom::element root;
                if (reused.parse(body.constData(), size_t(body.size())).get(root) != simdjson::SUCCESS)
                    std::abort();
            }
        });
    });
    const double parseReused = median(parseTimes);
    const double decode = median(decodeTimes);
    const double ratio = median(ratios);
    // The answers decoded in parallel, as the loader does: the thread that
    // waits takes part, so it is a pool thread too.
    double decodeParallel = 0;
    onPool([&] {
        decodeParallel = medianMs(
            kRuns,
            [&] {
                loaded = joinNewestFirst(
                    QtConcurrent::blockingMapped<std::vector<std::vector<Sale>>>(bodies, decodeOne));
            },
            freeLoaded);
    });
    onPool([&] { loaded = joinNewestFirst(decodeEach()); });
    if (qEnvironmentVariableIsSet("BENCH_DECODE_ONLY")) {
        std::printf("decode %.1f ms, parse %.1f ms (%.2fx), of which the join %.1f ms\n", decode, parseReused,
                    ratio, median(joinTimes));
        return 0;
    }
    std::printf("simdjson DOM parse only, in place (no copy of the answers): %.1f ms with one parser reused, "
                "%.1f ms with a fresh parser per answer\n",
                parseReused, parseFresh);
    std::printf(
        "bytes -> windowed, sorted records: %.1f ms for %zu sales on one thread; %.1f ms with the answers "
        "decoded in parallel (%d threads)\n",
        decode, loaded.size(), decodeParallel, QThreadPool::globalInstance()->maxThreadCount());
    std::printf("  of which the join of the branches' lists: %.1f ms\n", median(joinTimes));
    std::printf("ratio to parse only (reused parser, both in place): %.2fx; goal <= 3x (to a fresh parser: "
                "%.2fx)\n",
                ratio, decode / parseFresh);
    std::printf("  (against a bare parse that copies each answer first, as once measured: %.1f ms, %.2fx; "
                "not like with like)\n",
                parseCopying, decode / parseCopying);

    bodies.clear();
    bodies.shrink_to_fit();
    reused = simdjson::dom::parser();
    auto list = std::make_shared<const std::vector<Sale>>(std::move(loaded));
    SalesFilter view;
    QElapsedTimer indexTimer;
    indexTimer.start();
    view.setSales(list);
    const double indexMs = double(indexTimer.nsecsElapsed()) / 1e6;
    malloc_trim(0);
    const double rssWithParsers = residentMb();
    QThreadPool::globalInstance()->waitForDone(); // the pool's threads end, and their parsers with them
    malloc_trim(0);
    const double rssLoaded = residentMb();

    // One keystroke at a time, as typed; then the filters. Each is timed
    // with the screen's work that follows it.
    SalesModel model;
    qsizetype sink = 0;
    std::vector<double> keyTimes;
    const QString typed = QStringLiteral("sn-1 latte");
    std::vector<std::vector<double>> keyByLength(size_t(typed.size()));
    for (int round = 0; round < kRuns; ++round) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QElapsedTimer t;
            t.start();
            view.setSearchText(typed.left(n));
            showOnScreen(view, model, sink);
            keyTimes.push_back(double(t.nsecsElapsed()) / 1e6);
            keyByLength[size_t(n - 1)].push_back(keyTimes.back());
        }
        view.clearSearch();
        showOnScreen(view, model, sink);
    }
    view.setSearchText(QStringLiteral("latte"));
    const qsizetype latteCount = view.filteredCount();
    view.clearSearch();
    std::vector<double> filterTimes;
    for (int round = 0; round < kRuns; ++round) {
        for (const QString &option : view.paymentStatusOptions()) {
            QElapsedTimer t;
            t.start();
            view.setPaymentStatusFilter(option);
            showOnScreen(view, model, sink);
            filterTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        QElapsedTimer t;
        t.start();
        view.setOrderTypeFilter(view.orderTypeOptions().front());
        showOnScreen(view, model, sink);
        filterTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        view.clearAll();
        showOnScreen(view, model, sink);
    }
    // The slowest keystroke of the word as typed, each taken at its median
    // over the rounds (a single worst time on a busy machine is often a
    // moment the thread was not running).
    double slowestKey = 0;
    qsizetype slowestAt = 0;
    for (size_t k = 0; k < keyByLength.size(); ++k) {
        if (median(keyByLength[k]) > slowestKey) {
            slowestKey = median(keyByLength[k]);
            slowestAt = qsizetype(k) + 1;
        }
    }
    const double meanKey = std::accumulate(keyTimes.begin(), keyTimes.end(), 0.0) / double(keyTimes.size());
    const double meanFilter
        = std::accumulate(filterTimes.begin(), filterTimes.end(), 0.0) / double(filterTimes.size());
    std::printf("view index of the loaded list (once per load): %.1f ms\n", indexMs);
    std::printf(
        "search keystroke + model reset + roles of the first %d rows (no cards made) over %zu sales: mean "
        "%.2f ms, median %.2f ms, "
        "worst %.2f ms (\"latte\" finds %lld); goal <= 5 ms\n",
        kScreenful, list->size(), meanKey, median(keyTimes),
        *std::max_element(keyTimes.begin(), keyTimes.end()), qlonglong(latteCount));
    std::printf("  slowest keystroke (median over %d rounds): %.2f ms, typing \"%s\"\n", kRuns, slowestKey,
                qPrintable(typed.left(slowestAt)));
    std::printf("filter change + model reset + roles of the first %d rows (no cards made) over %zu sales: "
                "mean %.2f ms, median %.2f ms, worst %.2f ms; goal <= 5 ms\n",
                kScreenful, list->size(), meanFilter, median(filterTimes),
                *std::max_element(filterTimes.begin(), filterTimes.end()));

    // The same keystrokes with the real cards: after each model reset the
    // grid makes and lays out what fits (forceLayout does at once what the
    // next frame would). Painting is left out.
    test::TempFolder folder;
    app::AppContext context(folder.path(), std::make_unique<store::InMemoryCredentialStore>(),
                            QUrl(QStringLiteral("http://127.0.0.1:9/api/v1")));
    QQmlEngine engine;
    app::prepareEngine(engine, context);
    QQmlComponent component(&engine);
    component.setData(kCardGrid, QUrl());
    std::unique_ptr<QQuickItem> grid(qobject_cast<QQuickItem *>(component.create()));
    if (!grid) {
        std::fprintf(stderr, "the card grid: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow offscreen;
    offscreen.resize(kBody);
    grid->setParentItem(offscreen.contentItem());
    grid->setSize(QSizeF(kBody));
    offscreen.show();
    SalesModel shown;
    grid->setProperty("model", QVariant::fromValue<QObject *>(&shown));
    const auto layOut = [&] { QMetaObject::invokeMethod(grid.get(), "forceLayout"); };
    const auto cardsMade = [&] {
        int n = 0;
        for (const QQuickItem *child : grid->property("contentItem").value<QQuickItem *>()->childItems())
            n += child->isVisible() ? 1 : 0;
        return n;
    };
    view.clearAll();
    showOnScreen(view, shown, sink);
    layOut();
    const int cardsOnScreen = cardsMade();
    std::vector<double> cardKeyTimes;
    for (int round = 0; round < kRuns; ++round) {
        for (qsizetype n = 1; n <= typed.size(); ++n) {
            QElapsedTimer t;
            t.start();
            view.setSearchText(typed.left(n));
            showOnScreen(view, shown, sink);
            layOut();
            cardKeyTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        view.clearSearch();
        showOnScreen(view, shown, sink);
        layOut();
    }
    std::vector<double> cardFilterTimes;
    for (int round = 0; round < kRuns; ++round) {
        for (const QString &option : view.paymentStatusOptions()) {
            QElapsedTimer t;
            t.start();
            view.setPaymentStatusFilter(option);
            showOnScreen(view, shown, sink);
            layOut();
            cardFilterTimes.push_back(double(t.nsecsElapsed()) / 1e6);
        }
        view.clearAll();
        showOnScreen(view, shown, sink);
        layOut();
    }
    std::printf("with the real cards (%d made and laid out for an unfiltered list in %d x %d, no painting): "
                "search keystroke median %.2f ms, worst %.2f ms; filter change median %.2f ms, worst %.2f ms; "
                "goal <= 5 ms\n",
                cardsOnScreen, kBody.width(), kBody.height(), median(cardKeyTimes),
                *std::max_element(cardKeyTimes.begin(), cardKeyTimes.end()), median(cardFilterTimes),
                *std::max_element(cardFilterTimes.begin(), cardFilterTimes.end()));

    std::printf(
        "resident memory: %.1f MB at start, %.1f MB with %zu sales loaded and indexed (%.0f bytes a sale)\n",
        rssStart, rssLoaded, list->size(), (rssLoaded - rssStart) * 1024 * 1024 / double(list->size()));
    std::printf(
        "  the decoding threads' kept parsers add %.1f MB until those threads end (an idle pool thread "
        "ends after 30 s)\n",
        rssWithParsers - rssLoaded);
    return sink == 42 ? 1 : 0; // keeps the screen's work from being optimised away
}
