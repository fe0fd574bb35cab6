// tarnvale-service: the reference central service.
//   --listen HOST:PORT   where to listen (default 127.0.0.1:0, a free port)
//   --db PATH            the SQLite database (default: a fresh temporary file)
//   --demo               seed the demo data and the tills' history up to now
//   --history-days N     how far back the demo history reaches (default 730)
//   --live               simulate tills: heartbeats, and their sales as they happen
//   --fleet N            with --demo: a further company of N kiosk tills (load and soak runs)
//   --tls-cert FILE --tls-key FILE   serve HTTPS
// The first line on stdout is the base URL.
#include "Accounts.h"
#include "Api.h"
#include "DemoData.h"
#include "History.h"
#include "LiveEvents.h"
#include "Store.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QHttpServer>
#include <QSslKey>
#include <QTemporaryDir>
#include <QTimer>

#include <QSocketNotifier>

#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <unistd.h>

using namespace tarnvale::service;

namespace {

// SIGINT and SIGTERM end the event loop, so the database closes cleanly:
// the handler only writes a byte that a notifier reads on the main thread.
int signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(signalPipe[1], &byte, 1);
}

void quitOnSignals(QCoreApplication &app)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, signalPipe) != 0)
        return;
    auto *notifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read, &app);
    QObject::connect(notifier, &QSocketNotifier::activated, &app, [] { QCoreApplication::quit(); });
    struct sigaction action { };
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

int fail(const QString &why)
{
    std::fprintf(stderr, "tarnvale-service: %s\n", qUtf8Printable(why));
    return 2;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("tarnvale-service"));
    QCoreApplication::setApplicationVersion(QStringLiteral(TARNVALE_VERSION));
    quitOnSignals(app);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The Tarnvale central service (reference implementation)."));
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption listenOption(QStringLiteral("listen"), QStringLiteral("Address and port."),
                                          QStringLiteral("host:port"), QStringLiteral("127.0.0.1:0"));
    const QCommandLineOption dbOption(QStringLiteral("db"), QStringLiteral("SQLite database file."),
                                      QStringLiteral("path"));
    const QCommandLineOption demoOption(QStringLiteral("demo"), QStringLiteral("Seed the demo data."));
    const QCommandLineOption historyOption(QStringLiteral("history-days"),
                                           QStringLiteral("Days of demo history (default 730)."),
                                           QStringLiteral("days"), QString::number(DemoData::kHistoryDays));
    const QCommandLineOption liveOption(QStringLiteral("live"), QStringLiteral("Simulate tills."));
    const QCommandLineOption fleetOption(QStringLiteral("fleet"),
                                         QStringLiteral("With --demo, a company of N more tills."),
                                         QStringLiteral("N"), QStringLiteral("0"));
    const QCommandLineOption certOption(QStringLiteral("tls-cert"),
                                        QStringLiteral("PEM certificate for HTTPS."), QStringLiteral("file"));
    const QCommandLineOption keyOption(QStringLiteral("tls-key"),
                                       QStringLiteral("PEM private key for HTTPS."), QStringLiteral("file"));
    parser.addOptions({listenOption, dbOption, demoOption, historyOption, liveOption, fleetOption, certOption, keyOption});
    parser.process(app);

    const QString listen = parser.value(listenOption);
    const qsizetype colon = listen.lastIndexOf(QLatin1Char(':'));
    bool portOk = false;
    const uint port = colon > 0 ? listen.mid(colon + 1).toUInt(&portOk) : 0;
    QString host = colon > 0 ? listen.left(colon) : QString();
    if (host.startsWith(QLatin1Char('[')) && host.endsWith(QLatin1Char(']')))
        host = host.mid(1, host.size() - 2);
    const QHostAddress address(host == QLatin1String("localhost") ? QStringLiteral("127.0.0.1") : host);
    if (colon <= 0 || !portOk || port > 65535 || address.isNull())
        return fail(
            QStringLiteral("--listen takes HOST:PORT with a numeric address, for example 127.0.0.1:8080"));
    bool daysOk = false;
    const int historyDays = parser.value(historyOption).toInt(&daysOk);
    if (!daysOk || historyDays < 1 || historyDays > 3660)
        return fail(QStringLiteral("--history-days takes a number of days from 1 to 3660"));
    bool fleetOk = false;
    const int fleet = parser.value(fleetOption).toInt(&fleetOk);
    if (!fleetOk || fleet < 0 || fleet > DemoData::kMaxFleet)
        return fail(QStringLiteral("--fleet takes a number of tills from 0 to %1").arg(DemoData::kMaxFleet));
    if (parser.isSet(certOption) != parser.isSet(keyOption))
        return fail(QStringLiteral("--tls-cert and --tls-key go together"));

    QTemporaryDir scratch;
    const QString dbPath
        = parser.isSet(dbOption) ? parser.value(dbOption) : scratch.filePath(QStringLiteral("service.db"));

    try {
        Store store(dbPath);
        Accounts accounts(store, qEnvironmentVariableIsSet("TARNVALE_SERVICE_FAST_HASH"));
        const bool demo = parser.isSet(demoOption);
        const QDate firstDay = QDate::currentDate().addDays(-historyDays);
        if (demo)
            DemoData::seed(store, accounts, QDateTime::currentMSecsSinceEpoch(), fleet);
        History history(store, demo ? DemoData::tills(store) : std::vector<TillProfile>{});
        // Before anyone can ask: the history since the last run (all of it
        // on a new database) written in one go.
        store.writeInBulk([&] { history.catchUp(QDateTime::currentMSecsSinceEpoch(), firstDay); });

        QHttpServer server;
        Api api(store, accounts);
        api.install(server);

        QString scheme = QStringLiteral("http");
        if (parser.isSet(certOption)) {
            QFile certFile(parser.value(certOption));
            QFile keyFile(parser.value(keyOption));
            if (!certFile.open(QIODevice::ReadOnly) || !keyFile.open(QIODevice::ReadOnly))
                return fail(QStringLiteral("cannot read the TLS certificate or key"));
            const QSslCertificate cert(&certFile);
            const QSslKey key(&keyFile, QSsl::Rsa);
            if (cert.isNull() || key.isNull())
                return fail(QStringLiteral("the TLS certificate or key is not valid PEM"));
            server.sslSetup(cert, key);
            scheme = QStringLiteral("https");
        }

        const quint16 bound = server.listen(address, quint16(port));
        if (bound == 0)
            return fail(QStringLiteral("cannot listen on %1").arg(listen));
        const QString shownHost = address.protocol() == QAbstractSocket::IPv6Protocol
            ? QStringLiteral("[%1]").arg(host)
            : address.toString();
        std::printf("%s://%s:%u/api/v1\n", qPrintable(scheme), qPrintable(shownHost), unsigned(bound));
        std::fflush(stdout);

        // The live tills: heartbeats, and the history written up to now, so
        // sales, refunds, pay-outs and shifts come in at each till's own pace.
        QTimer live;
        // With the demo, a till that goes quiet, a large refund and a shift
        // closed short, a few minutes into the run.
        LiveEvents events(QDateTime::currentMSecsSinceEpoch());
        if (parser.isSet(liveOption)) {
            QObject::connect(&live, &QTimer::timeout, &live, [&] {
                const qint64 now = QDateTime::currentMSecsSinceEpoch();
                try {
                    if (demo)
                        events.step(store, now);
                    DemoData::heartbeat(store, now,
                                        [&](const QString &id) { return demo && events.isSilent(id, now); });
                    history.catchUp(now, firstDay);
                } catch (const StoreError &e) {
                    std::fprintf(stderr, "tarnvale-service: %s\n", e.what());
                }
            });
            live.start(4000);
        }
        return app.exec();
    } catch (const std::exception &e) {
        return fail(QString::fromUtf8(e.what()));
    }
}
