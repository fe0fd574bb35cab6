// The reference service at the demo's full size: how long seeding takes,
// and the time and size of the largest answers (every sale of every branch
// over five years), with the service's peak memory before and after.
//   service_scale SERVICE_BINARY
#include "AppFixture.h"
#include "ServiceProcess.h"
#include "api/ApiException.h"
#include "features/settings/BusinessDay.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace tarnvale;

namespace {

// The service's peak resident memory, in MB.
double peakMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: service_scale SERVICE_BINARY\n");
        return 2;
    }
    qputenv("TARNVALE_SERVICE_BIN", argv[1]);

    QElapsedTimer clock;
    clock.start();
    test::ServiceProcess service({QStringLiteral("--demo")});
    if (!service.ok()) {
        std::fprintf(stderr, "the service did not start\n");
        return 1;
    }
    std::printf("seeding two years of demo history: %.2f s\n", double(clock.elapsed()) / 1000.0);
    std::printf("service peak memory after seeding: %.1f MB\n", peakMb(service.pid()));

    test::AppFixture f(service.baseUrl());
    tarnvale::awaitBlocking(f.context->auth().signIn(QStringLiteral("demo@tarnvale.example"),
                                                     QStringLiteral("tarnvale-demo"), false));
    const settings::ReportWindow window
        = settings::reportWindow(QDateTime::currentDateTime(), 6, settings::BusinessDayPeriod::fiveYears);
    const api::ApiClient::Query query{{QStringLiteral("start"), settings::toWireTime(window.start)},
                                      {QStringLiteral("end"), settings::toWireTime(window.end)}};

    std::printf("\nfive-year window, one request per branch (as the all-branches view makes them)\n");
    std::printf("%-34s %10s %10s %9s\n", "call", "ms", "MB", "records");
    qint64 totalSales = 0;
    for (const char *branch : {"br_quay", "br_market", "br_airport", "br_bakery"}) {
        for (const char *call :
             {"sales", "shifts", "expenses", "analytics/summary", "analytics/top-products"}) {
            const QString path
                = QStringLiteral("/%1/branch/%2").arg(QLatin1String(call), QLatin1String(branch));
            clock.restart();
            const api::ApiResponse r = tarnvale::awaitBlocking(api::guarded(f.client().get(path, query)));
            const double ms = double(clock.nsecsElapsed()) / 1e6;
            const api::JsonValue body = r.json;
            size_t records = 0;
            for (const char *list : {"sales", "data", "shifts", "expenses"})
                for (const api::JsonValue &v : {body[list], body["data"][list], body["data"]["sessions"],
                                                body["data"]["items"], body["data"]["products"]})
                    if (v.isArray())
                        records = std::max(records, v.items().size());
            if (body.isArray())
                records = body.items().size();
            if (QLatin1String(call) == QLatin1String("sales"))
                totalSales += qint64(records);
            std::printf("%-34s %10.1f %10.1f %9zu\n", qPrintable(path), ms,
                        double(r.json.toJson().size()) / 1e6, records);
        }
    }
    std::printf("\nsales over five years, all branches: %lld\n", (long long)totalSales);
    std::printf("service peak memory after answering: %.1f MB\n", peakMb(service.pid()));
    return 0;
}
