// Five years of every branch, as the owner meets them. The reference
// service with DAYS of demo history (nothing new arrives), the
// application's real holders and screens in a 1440×900 window, Harbour
// Foods with all branches and the five-year range. Prints:
//  - resident memory of a bare Qt Quick Material window and of the
//    application with Home and Sales loaded, the peak during that load, and
//    the resident memory once the range is one day again (after a load and
//    a release);
//  - the longest the UI thread went without turning its event loop during
//    the load, a range change and a tick (a key pressed waits that long);
//  - a range change (one year → five years) to Home's figures, its chart
//    and the sales list, and to the Sales screen's list;
//  - scrolling Sales with the mouse wheel: the window's own frame times
//    (median, 95th percentile, worst), beside a bare grid of 100,000 cards
//    built here and scrolled the same way; then the same over the frames
//    that show the view at a new place (a frame may draw again what the
//    one before showed);
//  - a live tick with nothing new: bytes received and time until every
//    holder is idle again;
//  - the chart of the period before switched on over one year: time to its
//    buckets, the longest stall, and resident memory before, at the peak
//    and after.
// Figures only; nothing is asserted. Run it under a display (xvfb-run -a)
// in the release build:
//   app_scale [days]         (default 1825)
//   app_scale --bare | --grid N   (the baselines, run as child processes)
// The service is TARNVALE_SERVICE_BIN, else the build's bin/tarnvale-service.
#include "AppFixture.h"
#include "ProcessMemory.h"
#include "ServiceProcess.h"

#include "app/Launch.h"
#include "app/QmlModules.h"
#include "app/WindowDriver.h"
#include "app/theme/Fonts.h"
#include "features/data/LoadState.h"
#include "features/sales/SalesRepository.h"
#include "features/sales/SalesUpdate.h"
#include "features/sales/LastingTexts.h"
#include "features/sales/Sale.h"
#include "features/sales/SalesFilter.h"
#include "features/sales/qml/SalesView.h"

#include <QApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QWheelEvent>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <sys/resource.h>

using namespace tarnvale;

namespace {

using bench::heapInUse;
using bench::peakMb;
using bench::resetPeak;
using bench::residentMb;

// The processor time the process has used, on all its threads.
double cpuMs()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// Waits until `done`; a wait of ten minutes ends the benchmark.
// One turn of the event loop, waiting for something to happen (at most
// about 5 ms): as an application's own loop waits, so that the processor
// time measured is the application's, not the benchmark's spinning.
void turn()
{
    static QTimer *const wake = [] {
        auto *t = new QTimer;
        t->setInterval(5);
        t->start();
        return t;
    }();
    Q_UNUSED(wake);
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

void waitFor(const std::function<bool()> &done, const char *what)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 600000) {
            std::fprintf(stderr, "app_scale: %s did not happen in ten minutes\n", what);
            std::exit(2);
        }
        turn();
    }
}

void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        turn();
}

// The longest the event loop went without a turn, from a 5 ms timer.
class StallMeter {
public:
    StallMeter()
    {
        m_timer.setInterval(5);
        m_timer.setTimerType(Qt::PreciseTimer);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            const qint64 gap = m_since.restart() - 5;
            if (gap > m_worst) {
                m_worst = gap;
                m_worstEnded = m_period.elapsed();
            }
        });
        m_timer.start();
        m_since.start();
        m_period.start();
    }
    qint64 take()
    {
        const qint64 worst = std::max(m_worst, m_since.elapsed() - 5);
        m_worst = 0;
        m_since.restart();
        m_period.restart();
        return worst;
    }
    // When the worst stall so far ended, from the last take().
    qint64 worstEnded() const { return m_worstEnded; }

private:
    QTimer m_timer;
    QElapsedTimer m_since;
    QElapsedTimer m_period;
    qint64 m_worst = 0;
    qint64 m_worstEnded = 0;
};

struct Frames {
    double median = 0;
    double p95 = 0;
    double worst = 0;
    double worstAt = 0; // when the worst frame ended, from the first notch
    int over100 = 0; // frames longer than 100 ms
    double moved = 0; // how far the view scrolled, in pixels
    // The same, counting only the frames that show the view at a new place:
    // a frame that draws the place of the one before shows nothing new,
    // and would halve the intervals without the scrolling being smoother.
    double newMedian = 0;
    double newP95 = 0;
    double newWorst = 0;
    int repeated = 0; // frames that showed the place of the one before
    int frames = 0;
};

struct Spread {
    double median = 0;
    double p95 = 0;
    double worst = 0;
};

Spread spreadOf(std::vector<double> intervals)
{
    if (intervals.empty())
        return {};
    std::sort(intervals.begin(), intervals.end());
    return {intervals[intervals.size() / 2], intervals[std::min(intervals.size() - 1, intervals.size() * 95 / 100)],
            intervals.back()};
}

// Scrolls `item` down with the mouse wheel, a notch every 16 ms for four
// seconds, and reads the window's frame intervals meanwhile.
Frames scroll(QQuickWindow *window, QQuickItem *item)
{
    std::mutex mutex;
    std::vector<double> intervals;
    std::vector<double> ends; // of each frame, from the first notch
    std::vector<double> newIntervals; // between frames that show a new place
    auto last = std::chrono::steady_clock::now();
    auto first = last;
    auto lastNew = last;
    bool counting = false;
    // The place each frame shows, read as it is synchronised: the UI thread
    // waits meanwhile, so the view is read safely from the render thread.
    double syncedY = item->property("contentY").toDouble();
    double shownY = syncedY;
    int repeated = 0;
    const QMetaObject::Connection synced = QObject::connect(
        window, &QQuickWindow::beforeSynchronizing, window,
        [&] {
            const double y = item->property("contentY").toDouble();
            const std::lock_guard lock(mutex);
            syncedY = y;
        },
        Qt::DirectConnection);
    const QMetaObject::Connection swapped = QObject::connect(
        window, &QQuickWindow::frameSwapped, window,
        [&] {
            const auto now = std::chrono::steady_clock::now();
            const std::lock_guard lock(mutex);
            if (counting) {
                intervals.push_back(std::chrono::duration<double, std::milli>(now - last).count());
                ends.push_back(std::chrono::duration<double, std::milli>(now - first).count());
                if (syncedY != shownY) {
                    newIntervals.push_back(std::chrono::duration<double, std::milli>(now - lastNew).count());
                    lastNew = now;
                } else {
                    ++repeated;
                }
            }
            shownY = syncedY;
            last = now;
        },
        Qt::DirectConnection);
    const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
    const double startY = item->property("contentY").toDouble();
    {
        const std::lock_guard lock(mutex);
        counting = true;
        last = first = lastNew = std::chrono::steady_clock::now();
    }
    for (int notch = 0; notch < 250; ++notch) {
        QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        // A wheel event as a mouse sends it: a view takes no more notches
        // of the same instant than the first.
        wheel.setTimestamp(ulong(QDateTime::currentMSecsSinceEpoch()));
        QCoreApplication::sendEvent(window, &wheel);
        settle(16);
    }
    settle(300);
    QObject::disconnect(swapped);
    QObject::disconnect(synced);
    const std::lock_guard lock(mutex);
    Frames f;
    f.moved = item->property("contentY").toDouble() - startY;
    if (intervals.empty())
        return f;
    const auto longest = std::max_element(intervals.begin(), intervals.end());
    f.worstAt = ends[size_t(longest - intervals.begin())];
    f.over100 = int(std::count_if(intervals.begin(), intervals.end(), [](double ms) { return ms > 100; }));
    f.frames = int(intervals.size());
    f.repeated = repeated;
    const Spread all = spreadOf(intervals);
    f.median = all.median;
    f.p95 = all.p95;
    f.worst = all.worst;
    const Spread shown = spreadOf(newIntervals);
    f.newMedian = shown.median;
    f.newP95 = shown.p95;
    f.newWorst = shown.worst;
    return f;
}

// A bare Material window: what any Qt Quick application costs.
int bareWindow()
{
    QQmlApplicationEngine engine;
    engine.loadData(R"(import QtQuick.Controls
ApplicationWindow { visible: true; width: 1440; height: 900; Label { text: "Tarnvale" } })");
    settle(1500);
    std::printf("%.1f\n", residentMb());
    return 0;
}

// A bare grid of `count` cards the size of the sales screen's, scrolled as
// the sales screen is.
int bareGrid(int count)
{
    QQmlApplicationEngine engine;
    engine.loadData(QByteArrayLiteral(R"(import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
ApplicationWindow {
    visible: true; width: 1440; height: 900
    GridView {
        objectName: "grid"; anchors.fill: parent; anchors.margins: 16
        cellWidth: width / 3; cellHeight: 172; model: )") + QByteArray::number(count) + R"(
        delegate: Pane {
            width: GridView.view.cellWidth - 12; height: 160
            Material.elevation: 1
            ColumnLayout {
                anchors.fill: parent
                RowLayout { Label { text: "SN-" + index; font.bold: true } Item { Layout.fillWidth: true } Label { text: "Paid" } }
                Label { text: "Rs " + (index * 7 % 5000) + ".00"; font.pixelSize: 20 }
                Label { text: "Cashier " + index % 9 + " · Card · Dine In" }
                Label { text: "3 items · 12 Mar 2024, 10:0" + index % 10 }
            }
        }
    }
})");
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 2;
    settle(1500);
    const Frames f = scroll(window, window->findChild<QQuickItem *>(QStringLiteral("grid")));
    std::printf("%.1f %.1f %.1f %.0f %.1f %.1f %.1f %d %d\n", f.median, f.p95, f.worst, f.moved, f.newMedian, f.newP95,
                f.newWorst, f.repeated, f.frames);
    return 0;
}

QString runChild(const QStringList &arguments)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), arguments);
    child.waitForFinished(120000);
    return QString::fromUtf8(child.readAllStandardOutput()).trimmed();
}

} // namespace

int main(int argc, char *argv[])
{
    sales::setUpAllocator(); // as the application does
    app::setUpSceneGraph();
    QApplication app(argc, argv);
    app::describeApplication();
    app::loadFonts();
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--bare"))
        return bareWindow();
    if (args.value(1) == QLatin1String("--grid"))
        return bareGrid(args.value(2).toInt());
    const int days = args.size() > 1 ? args[1].toInt() : 1825;
    if (qEnvironmentVariableIsEmpty("TARNVALE_SERVICE_BIN"))
        qputenv("TARNVALE_SERVICE_BIN",
                QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tarnvale-service")));

    std::printf("app_scale: baselines...\n");
    std::fflush(stdout);
    const QString bare = runChild({QStringLiteral("--bare")});
    const QStringList grid = runChild({QStringLiteral("--grid"), QStringLiteral("100000")}).split(' ');
    std::printf("app_scale: seeding %d days of demo history...\n", days);
    std::fflush(stdout);
    test::ServiceProcess service({QStringLiteral("--demo"), QStringLiteral("--history-days"), QString::number(days)});
    if (!service.ok()) {
        std::fprintf(stderr, "app_scale: the reference service did not start\n");
        return 2;
    }

    test::AppFixture fixture(service.baseUrl());
    app::AppContext &c = *fixture.context;
    awaitBlocking(c.auth().signIn(QStringLiteral("demo@tarnvale.example"), QStringLiteral("tarnvale-demo"), false));
    awaitBlocking(c.settings().saveCompanyId(QStringLiteral("cmp_harbour")));
    awaitBlocking(c.settings().saveBranchId(store::SettingsStore::kAllBranches));
    awaitBlocking(c.scope().loadCompanies());
    awaitBlocking(c.preferences().setAutoRefresh(false));
    awaitBlocking(c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::fiveYears));
    const double atStart = residentMb();

    QQmlApplicationEngine engine;
    app::prepareEngine(engine, c);
    resetPeak();
    StallMeter stalls;
    QElapsedTimer clock;
    clock.start();
    engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tarnvale/App/Main.qml")));
    const qint64 windowMade = clock.elapsed();
    auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().value(0));
    if (!window)
        return 2;
    window->resize(1440, 900);
    window->show();
    // Making the window (the types, the shell and Home, before it shows)
    // is one stall of its own; the load is what follows.
    const qint64 makingStall = stalls.take();
    app::WindowDriver driver(window);

    // A screen's load, found once: the views are the engine's singletons.
    // Looking for it through the whole window at every turn of the waits
    // would be the benchmark's own load on the UI thread, in the figures.
    std::map<std::string, QPointer<data::LoadState>> loads;
    const auto loadOf = [&](const char *screen, const char *view, const char *load) -> data::LoadState * {
        QPointer<data::LoadState> &found = loads[std::string(screen) + '/' + view + '/' + load];
        if (!found) {
            QQuickItem *item = driver.find(QString::fromLatin1(screen));
            QObject *v = item ? item->property(view).value<QObject *>() : nullptr;
            found = v ? v->property(load).value<data::LoadState *>() : nullptr;
        }
        return found;
    };
    const auto done = [](data::LoadState *load) {
        return load && !load->busy() && load->status() != data::LoadState::Status::Loading;
    };
    const auto holdersIdle = [&] {
        return !c.summary().isBusy() && !c.salesList().isBusy() && !c.topProducts().isBusy()
            && !c.summary().isLoading() && !c.salesList().isLoading();
    };
    // Times from now until Home's figures, its chart and the sales list are in.
    const auto homeTimes = [&](const std::function<void()> &change) {
        QElapsedTimer t;
        t.start();
        change();
        settle(0);
        qint64 figures = -1, chart = -1, list = -1;
        waitFor([&] {
            if (figures < 0 && done(loadOf("dashboardScreen", "view", "summaryLoad")))
                figures = t.elapsed();
            if (chart < 0 && done(loadOf("dashboardScreen", "view", "chartLoad")))
                chart = t.elapsed();
            if (list < 0 && !c.salesList().isBusy() && !c.salesList().isLoading())
                list = t.elapsed();
            return figures >= 0 && chart >= 0 && list >= 0;
        }, "Home's figures, chart and sales list");
        return std::array{figures, chart, list};
    };
    const auto salesShown = [&] {
        return done(loadOf("salesScreen", "sales", "load")) && driver.find(QStringLiteral("saleCard"));
    };

    waitFor([&] { return driver.find(QStringLiteral("dashboardScreen")) != nullptr; }, "Home showing");
    const auto firstHome = homeTimes([] { });
    c.router().navigate(QStringLiteral("/sales"));
    waitFor(salesShown, "the Sales screen's list");
    const qint64 firstSales = clock.elapsed();
    const qint64 loadStallEnded = stalls.worstEnded();
    const qint64 loadStall = stalls.take();
    settle(2000);
    const double loaded = residentMb();
    const double peak = peakMb();
    const size_t count = c.salesList().value() && *c.salesList().value() ? (*c.salesList().value())->size() : 0;
    const double heapLoaded = heapInUse();
    // What the records themselves take: the record, its identifier's
    // characters and its lines (texts and lines shared with other records
    // not counted).
    double lines = 0, lineBytes = 0, lastingLines = 0, idBytes = 0;
    if (count > 0)
        for (const sales::Sale &sale : **c.salesList().value()) {
            lines += double(sale.items.size());
            lineBytes += double(sale.items.ownBytes());
            lastingLines += double(sale.items.lastingCount());
            idBytes += double(sale.id.apartBytes());
        }
    // And what the Sales screen's search and filters index beside them:
    // one built here from the same list, as the screen built its own.
    double indexBytes = 0;
    if (count > 0) {
        const double before = heapInUse();
        const std::shared_ptr<const sales::SalesIndex> index = sales::SalesIndex::build(**c.salesList().value());
        indexBytes = heapInUse() - before;
    }

    // An idle window draws nothing: any frame now is an animation left
    // running, which costs the processor and sets the pace of every frame.
    int idleFrames = 0;
    {
        const QMetaObject::Connection counted =
            QObject::connect(window, &QQuickWindow::frameSwapped, window, [&] { ++idleFrames; }, Qt::DirectConnection);
        settle(1000);
        QObject::disconnect(counted);
    }
    const Frames frames = scroll(window, driver.find(QStringLiteral("salesGrid")));

    // What a tick that brings one new sale costs the worker: the newest part
    // read again with the new sale on top, merged into what is held.
    double mergeMs = 0, mergeHeapMb = 0, tickIndexMs = 0, tickPlanMs = 0;
    bool tickPlanKeeps = false;
    if (count > 0) {
        const std::vector<sales::Sale> &held = **c.salesList().value();
        const qint64 since = held.front().createdAtMs - 10 * 60 * 1000;
        std::vector<sales::Sale> fresh;
        for (const sales::Sale &s : held) {
            if (s.createdAtMs < since)
                break;
            fresh.push_back(s);
        }
        sales::Sale added = held.front();
        added.id = sales::SaleId(QStringLiteral("bench-new-sale"));
        added.createdAtMs += 1000;
        fresh.insert(fresh.begin(), added);
        const double heapBefore = heapInUse();
        QElapsedTimer t;
        t.start();
        std::optional<std::vector<sales::Sale>> merged = sales::mergeNewer(held, std::move(fresh), since);
        mergeMs = double(t.nsecsElapsed()) / 1e6;
        mergeHeapMb = (heapInUse() - heapBefore) / 1e6;
        // And what the Sales screen then works out on its worker: the index
        // of the new list, and the grid's change from what it showed.
        if (merged) {
            const auto list = std::make_shared<const std::vector<sales::Sale>>(std::move(*merged));
            sales::SalesModel grid;
            grid.setRows(*c.salesList().value());
            t.restart();
            const std::shared_ptr<const sales::SalesIndex> index = sales::SalesIndex::build(*list);
            tickIndexMs = double(t.nsecsElapsed()) / 1e6;
            t.restart();
            const sales::SalesModel::Plan plan
                = sales::SalesModel::plan(grid.shownNow(), list, std::nullopt, sales::SalesModel::placeKey);
            tickPlanMs = double(t.nsecsElapsed()) / 1e6;
            tickPlanKeeps = !plan.anew;
        }
    }

    // A range change, seen on Home and then on Sales.
    c.router().navigate(QStringLiteral("/dashboard"));
    waitFor([&] { return done(loadOf("dashboardScreen", "view", "chartLoad")); }, "Home's chart");
    homeTimes([&] { c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::oneYear); });
    stalls.take();
    const auto change = homeTimes([&] { c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::fiveYears); });
    const qint64 changeStall = stalls.take();
    c.router().navigate(QStringLiteral("/sales"));
    waitFor(salesShown, "the Sales screen's list");
    awaitBlocking(c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::oneYear));
    waitFor([&] { return holdersIdle() && salesShown(); }, "the holders and the Sales screen");
    QElapsedTimer t;
    t.start();
    c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::fiveYears);
    settle(0);
    waitFor([&] { return holdersIdle() && salesShown(); }, "the holders and the Sales screen");
    const qint64 salesChange = t.elapsed();
    stalls.take();

    // A tick with nothing new, on Sales, Sessions and Expenses: bytes
    // received, the wall time until every holder of the screen is idle
    // (the service's time included) and the processor time the application
    // spent meanwhile.
    struct Tick {
        double mb = 0;
        qint64 ms = 0;
        double cpu = 0;
        qint64 stall = 0;
    };
    const auto tick = [&](const std::function<bool()> &idle) {
        settle(500);
        const quint64 before = c.client().bytesReceived();
        stalls.take();
        const double cpuBefore = cpuMs();
        QElapsedTimer wall;
        wall.start();
        Q_EMIT c.preferences().refreshTick(1);
        settle(0);
        waitFor(idle, "the screen's holders after a tick");
        return Tick{double(c.client().bytesReceived() - before) / 1e6, wall.elapsed(), cpuMs() - cpuBefore,
                    stalls.take()};
    };
    const Tick salesTick = tick([&] { return holdersIdle() && salesShown(); });
    const qint64 tickStall = salesTick.stall;
    const auto screenShown = [&](const char *screen) {
        return [&, screen] {
            return done(loadOf(screen, "view", "load")) && !c.summary().isBusy() && !c.sessions().isBusy()
                && !c.expenses().isBusy();
        };
    };
    c.router().navigate(QStringLiteral("/sessions"));
    waitFor(screenShown("sessionsScreen"), "the Sessions screen");
    const Tick sessionsTick = tick(screenShown("sessionsScreen"));
    c.router().navigate(QStringLiteral("/expenses"));
    waitFor(screenShown("expensesScreen"), "the Expenses screen");
    const Tick expensesTick = tick(screenShown("expensesScreen"));
    c.router().navigate(QStringLiteral("/sales"));
    waitFor(salesShown, "the Sales screen's list");

    // The release: one day again.
    c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::oneDay);
    settle(0);
    waitFor([&] { return holdersIdle() && done(loadOf("salesScreen", "sales", "load")); }, "a day's sales");
    settle(3000);
    const double released = residentMb();
    const double heapReleased = heapInUse();
    const auto perSale = [count](double bytes) { return count > 0 ? bytes / double(count) : 0.0; };

    // The chart of the period before, switched on over one year: the year
    // before is read a branch at a time and kept as its buckets only.
    awaitBlocking(c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::oneYear));
    c.router().navigate(QStringLiteral("/dashboard"));
    settle(0);
    waitFor([&] { return holdersIdle() && done(loadOf("dashboardScreen", "view", "chartLoad")); }, "a year on Home");
    settle(3000);
    const double beforeOn = residentMb();
    resetPeak();
    stalls.take();
    t.restart();
    awaitBlocking(c.preferences().setChartPeriodBefore(true));
    waitFor([&] {
        return c.chartBefore().isWatched() && !c.chartBefore().isBusy() && c.chartBefore().value()
            && !c.chartBefore().value()->totals.isEmpty();
    }, "the chart of the period before");
    const qint64 earlierMs = t.elapsed();
    const qint64 earlierStall = stalls.take();
    const double earlierPeak = peakMb();
    settle(3000);
    const double afterOn = residentMb();
    awaitBlocking(c.preferences().setChartPeriodBefore(false));
    settle(0);
    waitFor([&] { return !c.chartBefore().isBusy(); }, "the chart of the period before let go");

    std::printf("\nHarbour Foods, all branches, five years: %zu sales (%d days of history)\n", count, days);
    std::printf("%-62s %s\n", "", "figure");
    std::printf("%-62s %.0f MB\n", "resident, a bare Qt Quick Material window", bare.toDouble());
    std::printf("%-62s %.0f MB\n", "resident, signed in, before any screen", atStart);
    std::printf("%-62s %.0f MB\n", "resident with Home and Sales loaded", loaded);
    std::printf("%-62s %.0f MB\n", "peak resident during the load", peak);
    std::printf("%-62s %.0f MB\n", "resident after the range is one day again", released);
    std::printf("%-62s %.0f / %.0f MB\n", "heap in use: loaded / one day again", heapLoaded / 1e6,
                heapReleased / 1e6);
    std::printf("%-62s %.0f bytes\n", "heap per loaded sale (five years' heap less one day's)",
                perSale(heapLoaded - heapReleased));
    std::printf("%-62s %zu + %.0f + %.0f bytes (%.2f lines, %.1f %% of them shared)\n",
                "  of which the record, its identifier, its lines", sizeof(sales::Sale), perSale(idBytes),
                perSale(lineBytes), perSale(lines), lines > 0 ? 100 * lastingLines / lines : 0.0);
    std::printf("%-62s %.0f bytes\n", "  and the index of the search and filters", perSale(indexBytes));
    std::printf("%-62s %lld ms (engine.load %lld ms)\n", "UI thread: making the window, before it shows",
                static_cast<long long>(makingStall), static_cast<long long>(windowMade));
    std::printf("%-62s %lld ms, ending %lld ms after the window showed\n",
                "longest UI-thread stall: first load", static_cast<long long>(loadStall),
                static_cast<long long>(loadStallEnded));
    std::printf("%-62s %lld ms\n", "longest UI-thread stall: range change", static_cast<long long>(changeStall));
    std::printf("%-62s %lld ms\n", "longest UI-thread stall: tick", static_cast<long long>(tickStall));
    std::printf("%-62s %lld / %lld / %lld ms\n", "first load to Home's figures / chart / sales list",
                static_cast<long long>(firstHome[0]), static_cast<long long>(firstHome[1]),
                static_cast<long long>(firstHome[2]));
    std::printf("%-62s %lld ms\n", "first load to the Sales screen's list", static_cast<long long>(firstSales));
    std::printf("%-62s %lld / %lld / %lld ms\n", "range change (1 y → 5 y) to Home's figures / chart / sales list",
                static_cast<long long>(change[0]), static_cast<long long>(change[1]),
                static_cast<long long>(change[2]));
    std::printf("%-62s %lld ms\n", "range change (1 y → 5 y) to the Sales screen's list",
                static_cast<long long>(salesChange));
    std::printf("%-62s %d\n", "frames drawn in a second of Sales left idle", idleFrames);
    std::printf("%-62s %.1f / %.1f / %.1f ms\n", "scrolling Sales: frame median / 95th percentile / worst",
                frames.median, frames.p95, frames.worst);
    std::printf("%-62s %d, the worst ending %.0f ms after the first notch\n", "scrolling Sales: frames over 100 ms",
                frames.over100, frames.worstAt);
    std::printf("%-62s %.0f / %s px\n", "scrolled by the wheel: Sales / the bare grid", frames.moved,
                qPrintable(grid.value(3)));
    std::printf("%-62s %s / %s / %s ms\n", "scrolling a bare grid of 100,000 cards: the same", qPrintable(grid.value(0)),
                qPrintable(grid.value(1)), qPrintable(grid.value(2)));
    std::printf("%-62s %d of %d / %s of %s\n", "frames that showed the place of the one before: Sales / grid",
                frames.repeated, frames.frames, qPrintable(grid.value(7)), qPrintable(grid.value(8)));
    std::printf("%-62s %.1f / %.1f / %.1f ms\n", "frames that show a new place, Sales: median / 95th / worst",
                frames.newMedian, frames.newP95, frames.newWorst);
    std::printf("%-62s %s / %s / %s ms\n", "frames that show a new place, the bare grid: the same",
                qPrintable(grid.value(4)), qPrintable(grid.value(5)), qPrintable(grid.value(6)));
    for (const auto &[where, t] : {std::pair{"Sales", salesTick}, std::pair{"Sessions", sessionsTick},
                                   std::pair{"Expenses", expensesTick}})
        std::printf("%-62s %.3f MB, %lld ms, %.0f ms of processor\n",
                    qPrintable(QStringLiteral("a live tick with nothing new, on %1").arg(QLatin1String(where))), t.mb,
                    static_cast<long long>(t.ms), t.cpu);
    std::printf("%-62s %lld ms, stall %lld ms\n", "the period before switched on (1 y): to its chart",
                static_cast<long long>(earlierMs), static_cast<long long>(earlierStall));
    std::printf("%-62s %.0f ms, %.0f MB more heap while both are held\n",
                "a tick with one new sale: the merge on the worker", mergeMs, mergeHeapMb);
    std::printf("%-62s %.0f / %.0f ms (%s)\n", "  then on the Sales screen's worker: the index / the grid's plan",
                tickIndexMs, tickPlanMs, tickPlanKeeps ? "the place kept" : "set anew");
    std::printf("%-62s %.0f / %.0f / %.0f MB\n", "the period before (1 y): resident before / peak / after",
                beforeOn, earlierPeak, afterOn);
    return 0;
}
