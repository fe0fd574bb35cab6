// A long soak of the application's five data holders against the reference
// service's live tills: all branches of a company of many tills, auto
// refresh on, for hundreds of ticks. Prints resident memory at the start,
// after 60 ticks and at the end, requests per tick, loads published out of
// order (an older answer over a newer one) and requests left hanging.
//   soak [ticks] [tills] [tick ms]      (defaults: 360 ticks, 24 tills, 1000 ms)
// The service is TARNVALE_SERVICE_BIN, else the build's bin/tarnvale-service.
#include "AppFixture.h"
#include "ServiceProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>
#include <unistd.h>

using namespace tarnvale;

namespace {

// Measures the soak's own process, where the data holders live, not the service. Gives 0 when
// statm cannot be opened or has fewer than two fields, which is why the growth sum in main checks
// its divisor.
double residentMiB()
{
    QFile statm(QStringLiteral("/proc/self/statm"));
    if (!statm.open(QIODevice::ReadOnly))
        return 0;
    const QList<QByteArray> fields = statm.readAll().split(' ');
    // The second field of statm is the resident size in pages, so 25600 pages of 4096 bytes come
    // out as 100 MiB.
    return fields.size() > 1 ? fields[1].toDouble() * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0) : 0;
}

// Waits in the event loop until `done` or `ms` have passed.
bool waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer clock;
    clock.start();
    // The condition is tested before each pass, so one that already holds returns without handling
    // any events.
    while (!done() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // Asked once more, so that a condition met during the last pass counts even when the time has
    // run out.
    return done();
}

// What one holder published, and whether a publication ever went back in
// time (a figure that only grows while the tills sell, seen smaller).
struct Watch {
    const char *name;
    data::ScopedDataBase *holder;
    std::function<qint64()> growing; // -1 while there is no value
    int published = 0;
    int failures = 0;
    int backwards = 0;
    // The highest figure seen so far, not the latest; starting at -1, it cannot make a first value
    // look like a step back.
    qint64 last = -1;
};

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int ticks = args.size() > 1 ? args[1].toInt() : 360;
    const int tills = args.size() > 2 ? args[2].toInt() : 24;
    const int tickMs = args.size() > 3 ? args[3].toInt() : 1000;
    if (qEnvironmentVariableIsEmpty("TARNVALE_SERVICE_BIN"))
        qputenv("TARNVALE_SERVICE_BIN",
                QFile::encodeName(QCoreApplication::applicationDirPath() + QStringLiteral("/../bin/tarnvale-service")));

    test::ServiceProcess service({QStringLiteral("--demo"), QStringLiteral("--live"), QStringLiteral("--history-days"),
                                  QStringLiteral("3"), QStringLiteral("--fleet"), QString::number(tills)});
    if (!service.ok()) {
        std::fprintf(stderr, "soak: the reference service did not start\n");
        return 2;
    }
    // Declared after the service and so destroyed before it: the application side is gone before
    // the service object is.
    test::AppFixture fixture(service.baseUrl());
    app::AppContext &c = *fixture.context;
    awaitBlocking(c.auth().signIn(QStringLiteral("demo@tarnvale.example"), QStringLiteral("tarnvale-demo"), false));
    if (c.auth().state().status != auth::AuthStatus::authenticated) {
        std::fprintf(stderr, "soak: the demo owner could not sign in\n");
        return 2;
    }
    awaitBlocking(c.settings().saveCompanyId(QStringLiteral("cmp_fleet")));
    awaitBlocking(c.settings().saveBranchId(QString()));
    awaitBlocking(c.scope().loadCompanies());
    // Held off during setup, so that ticks start only once the first loads have settled and the
    // starting figures are taken.
    awaitBlocking(c.preferences().setAutoRefresh(false));

    // Filled once and never resized: the handlers below keep references to its elements, which a
    // reallocation would leave dangling. Top products gives a constant 0, so it counts
    // publications and failures but can never go back in time.
    std::vector<Watch> watches{
        {"summary", &c.summary(), [&c] { return c.summary().value() ? c.summary().value()->total.salesCount : -1; }},
        {"top products", &c.topProducts(), [] { return qint64(0); }},
        {"sales", &c.salesList(),
         [&c] {
             const auto &v = c.salesList().value();
             if (!v || !*v)
                 return qint64(-1);
             // An empty list gives 0, not -1, so a list that empties after showing sales counts as
             // a step back.
             qint64 newest = 0;
             for (const sales::Sale &s : **v)
                 newest = std::max(newest, s.createdAtMs);
             return newest;
         }},
        {"sessions", &c.sessions(), [&c] { return c.sessions().value() ? qint64(c.sessions().value()->shifts.size()) : -1; }},
        {"expenses", &c.expenses(), [&c] { return c.expenses().value() ? qint64(c.expenses().value()->size()) : -1; }},
    };
    for (Watch &w : watches) {
        // Connected before watch() is called, so that no change signalled by the first load is
        // missed.
        QObject::connect(w.holder, &data::ScopedDataBase::changed, w.holder, [&w] {
            // A change signalled while the holder is still busy is not an outcome yet; only a
            // finished load is counted, as failed or as published.
            if (w.holder->isBusy())
                return;
            if (w.holder->status() == data::LoadStatus::failed) {
                ++w.failures;
                return;
            }
            if (w.holder->status() != data::LoadStatus::ready)
                return;
            ++w.published;
            const qint64 now = w.growing();
            if (now >= 0 && now < w.last)
                ++w.backwards;
            // Keeps the maximum: after 120, a 118 counts as a step back and a following 119 counts
            // as another.
            w.last = std::max(w.last, now);
        });
        w.holder->watch();
    }
    // A failed load counts as settled too. The same test serves for the first loads and for the
    // wind-down after the last tick.
    const auto settled = [&watches] {
        return std::all_of(watches.begin(), watches.end(),
                           [](const Watch &w) { return !w.holder->isBusy() && w.holder->status() != data::LoadStatus::loading; });
    };
    if (!waitFor(settled, 120000)) {
        std::fprintf(stderr, "soak: the first loads did not finish in two minutes\n");
        return 1;
    }

    const double startMiB = residentMiB();
    const quint64 startRequests = c.client().requestsSent();
    // Starts from the opening figures, so a run of fewer than 60 ticks reports its growth from the
    // start.
    double at60MiB = startMiB;
    quint64 at60Requests = startRequests;
    int tick = 0;
    QObject::connect(&c.preferences(), &settings::Preferences::refreshTick, &app, [&](int) {
        ++tick;
        if (tick == 60) {
            at60MiB = residentMiB();
            at60Requests = c.client().requestsSent();
        }
    });
    c.preferences().setTickInterval(std::chrono::milliseconds(tickMs));
    QElapsedTimer clock;
    clock.start();
    awaitBlocking(c.preferences().setAutoRefresh(true));
    // Allows four times the nominal length plus a minute: 360 ticks of 1000 ms get 1,500,000 ms,
    // or 25 minutes. The report prints the tick count actually reached.
    waitFor([&] { return tick >= ticks; }, ticks * tickMs * 4 + 60000);
    // Switched off before the waits below, as further ticks would keep starting loads while the
    // requests drain.
    awaitBlocking(c.preferences().setAutoRefresh(false));
    // Taken before those waits, so the seconds printed cover the ticking alone.
    const qint64 elapsedMs = clock.elapsed();
    waitFor(settled, 60000);
    // Whatever is still in flight after this minute is reported as left hanging and fails the run.
    waitFor([&c] { return c.client().requestsInFlight() == 0; }, 60000);
    const double endMiB = residentMiB();
    const quint64 endRequests = c.client().requestsSent();

    // Measured from the tick 60 sample, which leaves the early warm-up out: 80 MiB growing to 83
    // is 3.75 %, within the 5 % limit below.
    const double growth = at60MiB > 0 ? (endMiB - at60MiB) / at60MiB * 100.0 : 0;
    std::printf("soak: %d ticks of %d ms (%.1f s), %d tills of one company, all branches\n", tick, tickMs,
                double(elapsedMs) / 1000.0, tills);
    std::printf("resident memory: start %.1f MiB, after 60 ticks %.1f MiB, end %.1f MiB (growth after 60 ticks %.2f %%)\n",
                startMiB, at60MiB, endMiB, growth);
    std::printf("requests: %llu in all, %.1f per tick (%.1f per tick after the first 60), %d left in flight\n",
                static_cast<unsigned long long>(endRequests - startRequests),
                tick > 0 ? double(endRequests - startRequests) / tick : 0.0,
                tick > 60 ? double(endRequests - at60Requests) / (tick - 60) : 0.0, c.client().requestsInFlight());
    int backwards = 0;
    for (const Watch &w : watches) {
        std::printf("  %-13s published %4d, failed %3d, went back in time %d\n", w.name, w.published, w.failures,
                    w.backwards);
        backwards += w.backwards;
    }
    // Failed loads are printed for each holder but do not enter the verdict.
    const bool ok = growth < 5.0 && backwards == 0 && c.client().requestsInFlight() == 0;
    std::printf("%s\n", ok ? "soak: ok" : "soak: FAILED");
    // Exit code 1 means a failed soak or first loads that never finished; 2 means the service or
    // the sign-in failed before anything was measured.
    return ok ? 0 : 1;
}
