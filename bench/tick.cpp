// A live tick with years of sales in scope. The reference service with
// DAYS of demo history (no live tills: nothing new arrives; with "live",
// the service's tills sell as they go), Harbour Foods with all branches
// and the five-year range. Prints, for the sales list, the first (whole)
// read, TICKS refresh ticks and one explicit refresh: bytes of answers
// received, time until published, whether the list shown was replaced
// (which makes the screens work again), and the resident memory after the
// first read and its peak over the ticks.
//   tick [days] [ticks] [live]      (defaults: 1825 days, 10 ticks)
// The service is TARNVALE_SERVICE_BIN, else the build's bin/tarnvale-service.
#include "AppFixture.h"
#include "ProcessMemory.h"
#include "ServiceProcess.h"
#include "features/sales/SalesRepository.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace tarnvale;

namespace {

bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

} // namespace

int main(int argc, char *argv[])
{
    sales::setUpAllocator(); // as the application does
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int days = args.size() > 1 ? args[1].toInt() : 1825;
    const int ticks = args.size() > 2 ? args[2].toInt() : 10;
    const bool live = args.value(3) == QLatin1String("live");
    if (qEnvironmentVariableIsEmpty("TARNVALE_SERVICE_BIN"))
        qputenv("TARNVALE_SERVICE_BIN",
                QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tarnvale-service")));

    std::printf("tick: seeding %d days of demo history...\n", days);
    std::fflush(stdout);
    QStringList serviceArgs{QStringLiteral("--demo"), QStringLiteral("--history-days"), QString::number(days)};
    if (live)
        serviceArgs << QStringLiteral("--live");
    test::ServiceProcess service(serviceArgs);
    if (!service.ok()) {
        std::fprintf(stderr, "tick: the reference service did not start\n");
        return 2;
    }
    test::AppFixture fixture(service.baseUrl());
    app::AppContext &c = *fixture.context;
    awaitBlocking(c.auth().signIn(QStringLiteral("demo@tarnvale.example"), QStringLiteral("tarnvale-demo"), false));
    if (c.auth().state().status != auth::AuthStatus::authenticated) {
        std::fprintf(stderr, "tick: the demo owner could not sign in\n");
        return 2;
    }
    awaitBlocking(c.settings().saveCompanyId(QStringLiteral("cmp_harbour")));
    awaitBlocking(c.settings().saveBranchId(store::SettingsStore::kAllBranches));
    awaitBlocking(c.scope().loadCompanies());
    awaitBlocking(c.preferences().setAutoRefresh(false));
    awaitBlocking(c.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::fiveYears));

    data::ScopedData<app::AppContext::SalesList> &sales = c.salesList();
    const auto load = [&](const char *what, const std::function<void()> &start) {
        const quint64 bytes = c.client().bytesReceived();
        const app::AppContext::SalesList before = sales.value().value_or(nullptr);
        QElapsedTimer clock;
        clock.start();
        start();
        if (!waitFor([&] { return !sales.isBusy() && sales.status() != data::LoadStatus::loading; }, 600000)) {
            std::fprintf(stderr, "tick: %s did not finish in ten minutes\n", what);
            std::exit(1);
        }
        const qint64 ms = clock.elapsed();
        const app::AppContext::SalesList after = sales.value().value_or(nullptr);
        std::printf("  %-16s %9.3f MB received, %6lld ms, %7zu sales, list %s\n", what,
                    double(c.client().bytesReceived() - bytes) / 1e6, static_cast<long long>(ms),
                    after ? after->size() : size_t(0), after == before ? "kept" : "replaced");
        return std::pair(double(c.client().bytesReceived() - bytes), ms);
    };

    std::printf("sales list of Harbour Foods, all branches, five years:\n");
    load("first read", [&] { sales.watch(); });
    const double afterFirst = bench::residentMb();
    bench::resetPeak();
    double tickBytes = 0;
    qint64 tickMs = 0;
    for (int i = 0; i < ticks; ++i) {
        if (live)
            waitFor([] { return false; }, 4000); // a live till sells every few seconds
        const auto [bytes, ms] = load("tick", [&] { Q_EMIT c.preferences().refreshTick(i + 1); });
        tickBytes += bytes;
        tickMs += ms;
    }
    const double tickPeak = bench::peakMb();
    load("explicit refresh", [&] { sales.reload(); });
    if (ticks > 0)
        std::printf("a tick: %.3f MB and %.0f ms on average\n", tickBytes / ticks / 1e6, double(tickMs) / ticks);
    std::printf("resident after the first read %.0f MB, peak over the ticks %.0f MB\n", afterFirst, tickPeak);
    return 0;
}
