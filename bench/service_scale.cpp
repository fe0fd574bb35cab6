// The reference service at the demo's real settings (two years of history,
// the real password hash): seeding time, and the largest demo answers over
// the application's widest window (five years, so every sale the demo holds)
// timed to the last byte on a plain HTTP/1.1 connection, with the bytes that
// actually arrived, the service's resident memory while it sends, and how
// long a small request waits meanwhile. Each figure is the median of
// several runs; given a second binary (the service before a change), both
// are measured side by side.
//   service_scale SERVICE_BINARY [BASELINE_BINARY] [RUNS]
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTcpSocket>
#include <QTimer>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

double residentMb(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').front().toDouble() / 1024.0;
    return -1;
}

// One HTTP/1.1 exchange read as it arrives: headers, then a body of a known
// length or in chunks; gzip is undone after the last byte.
class Exchange {
public:
    Exchange(quint16 port, const QByteArray &request) : m_request(request)
    {
        QObject::connect(&m_socket, &QTcpSocket::readyRead, &m_socket, [this] { read(); });
        QObject::connect(&m_socket, &QTcpSocket::connected, &m_socket, [this] {
            m_clock.start();
            m_socket.write(m_request);
        });
        QObject::connect(&m_socket, &QTcpSocket::disconnected, &m_socket, [this] { m_done = true; });
        m_socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    }

    bool done() const { return m_done; }
    double ms() const { return m_ms; }
    qint64 wireBytes() const { return m_wire; }
    int status() const { return m_status; }
    QByteArray body() const
    {
        if (!m_gzip)
            return m_body;
        QByteArray out;
        z_stream z{};
        inflateInit2(&z, 15 + 16);
        z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(m_body.constData()));
        z.avail_in = uInt(m_body.size());
        char buffer[1 << 16];
        int rc = Z_OK;
        while (rc == Z_OK) {
            z.next_out = reinterpret_cast<Bytef *>(buffer);
            z.avail_out = sizeof buffer;
            rc = inflate(&z, Z_NO_FLUSH);
            out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
        }
        inflateEnd(&z);
        return out;
    }

private:
    void read()
    {
        const QByteArray got = m_socket.readAll();
        m_wire += got.size();
        m_buffer += got;
        if (m_status == 0) {
            const qsizetype end = m_buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            const QByteArray head = m_buffer.left(end).toLower();
            m_status = head.mid(9, 3).toInt();
            m_chunked = head.contains("transfer-encoding: chunked");
            m_gzip = head.contains("content-encoding: gzip");
            const qsizetype at = head.indexOf("content-length:");
            if (at >= 0)
                m_length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
            m_buffer.remove(0, end + 4);
        }
        if (!m_chunked) {
            m_body += m_buffer;
            m_buffer.clear();
            if (m_body.size() >= m_length)
                finish();
            return;
        }
        for (;;) {
            const qsizetype line = m_buffer.indexOf("\r\n");
            if (line < 0)
                return;
            bool ok = false;
            const qint64 size = m_buffer.left(line).toLongLong(&ok, 16);
            if (m_buffer.size() < line + 2 + size + 2)
                return;
            if (size == 0)
                return finish();
            m_body += m_buffer.mid(line + 2, size);
            m_buffer.remove(0, line + 2 + size + 2);
        }
    }
    void finish()
    {
        m_ms = double(m_clock.nsecsElapsed()) / 1e6;
        m_done = true;
        m_socket.disconnectFromHost();
    }

    QTcpSocket m_socket;
    QByteArray m_request;
    QElapsedTimer m_clock;
    QByteArray m_buffer, m_body;
    qint64 m_wire = 0, m_length = -1;
    int m_status = 0;
    bool m_chunked = false, m_gzip = false, m_done = false;
    double m_ms = 0;
};

struct Service {
    QProcess process;
    quint16 port = 0;
    QByteArray token;
    double seedSeconds = 0;
};

// Runs the event loop until every exchange is done (or a minute has gone),
// sampling the service's resident memory; returns the highest sample.
double runAll(const std::vector<Exchange *> &exchanges, qint64 pid)
{
    double peak = residentMb(pid);
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        peak = std::max(peak, residentMb(pid));
        if (std::all_of(exchanges.begin(), exchanges.end(), [](Exchange *e) { return e->done(); }))
            loop.quit();
    });
    sample.start(2);
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    return peak;
}

QByteArray get(const Service &s, const QByteArray &path, bool gzip)
{
    return "GET /api/v1" + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + s.token + "\r\n"
        + (gzip ? "Accept-Encoding: gzip\r\n" : "") + "\r\n";
}

bool start(Service &s, const QString &binary)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("TARNVALE_SERVICE_FAST_HASH")); // the real hash
    s.process.setProcessEnvironment(env);
    s.process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer clock;
    clock.start();
    s.process.start(binary, {QStringLiteral("--demo")}); // the demo's own history length
    if (!s.process.waitForReadyRead(300000))
        return false;
    s.seedSeconds = double(clock.elapsed()) / 1000.0;
    s.port = quint16(QUrl(QString::fromUtf8(s.process.readLine()).trimmed()).port());
    const QByteArray body = R"({"email":"demo@tarnvale.example","password":"tarnvale-demo"})";
    Exchange login(s.port,
                   "POST /api/v1/auth/login HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/json\r\n"
                   "Content-Length: "
                       + QByteArray::number(body.size()) + "\r\n\r\n" + body);
    runAll({&login}, s.process.processId());
    s.token
        = QJsonDocument::fromJson(login.body()).object().value(QLatin1String("token")).toString().toLatin1();
    return !s.token.isEmpty();
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Figures {
    double ms = 0, wireMb = 0, jsonMb = 0, growthMb = 0, smallMs = 0;
    qint64 records = 0;
};

const char *const kBranches[] = {"br_quay", "br_market", "br_airport", "br_bakery"};

qint64 recordsIn(const QByteArray &json)
{
    qint64 n = 0;
    for (const char *key : {"\"serial_number\":", "\"externalId\":", "\"saleStatus\":"})
        n += json.count(key);
    return n;
}

// `branches` sales answers over the five-year window at once, and one small
// request sent just after them.
Figures measure(Service &s, const QByteArray &window, int branches, bool gzip)
{
    Figures f;
    const double before = residentMb(s.process.processId());
    std::vector<std::unique_ptr<Exchange>> sales;
    std::vector<Exchange *> all;
    for (int i = 0; i < branches; ++i) {
        sales.push_back(std::make_unique<Exchange>(
            s.port, get(s, "/sales/branch/" + QByteArray(kBranches[i]) + window, gzip)));
        all.push_back(sales.back().get());
    }
    std::unique_ptr<Exchange> small;
    QTimer::singleShot(20, [&] {
        small = std::make_unique<Exchange>(s.port, get(s, "/mobile/companies", false));
        all.push_back(small.get());
    });
    QEventLoop settle;
    QTimer::singleShot(25, &settle, &QEventLoop::quit);
    settle.exec();
    const double peak = runAll(all, s.process.processId());
    for (const auto &e : sales) {
        f.ms = std::max(f.ms, e->ms());
        f.wireMb += double(e->wireBytes()) / 1e6;
        const QByteArray json = e->body();
        f.jsonMb += double(json.size()) / 1e6;
        f.records += recordsIn(json);
    }
    f.growthMb = peak - before;
    f.smallMs = small ? small->ms() : -1;
    return f;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: service_scale SERVICE_BINARY [BASELINE_BINARY] [RUNS]\n");
        return 2;
    }
    const int runs = argc > 3 ? std::max(1, atoi(argv[3])) : 5;
    std::vector<std::pair<const char *, QString>> binaries{{"after", QString::fromLocal8Bit(argv[1])}};
    if (argc > 2 && argv[2][0])
        binaries.insert(binaries.begin(), {"before", QString::fromLocal8Bit(argv[2])});

    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QByteArray window = "?start=" + now.addYears(-5).toString(Qt::ISODateWithMs).toLatin1()
        + "&end=" + now.addDays(1).toString(Qt::ISODateWithMs).toLatin1();
    std::printf("window: the five years to %s (the demo holds two years of history, so every sale)\n",
                qPrintable(now.addDays(1).toString(Qt::ISODate)));
    std::printf("median of %d runs each; MB = 10^6 bytes; 'wire' is what arrived on the socket\n\n", runs);
    std::printf("%-7s %-34s %9s %9s %9s %9s %9s %10s %10s\n", "service", "answer", "records", "wire MB",
                "JSON MB", "ms", "MB/s", "RSS +MB", "small ms");
    for (const auto &[label, binary] : binaries) {
        Service s;
        if (!start(s, binary)) {
            std::fprintf(stderr, "%s: the service did not start or sign-in failed\n", label);
            return 1;
        }
        std::printf("%-7s seeding two years of demo history: %.2f s, resident %.1f MB\n", label,
                    s.seedSeconds, residentMb(s.process.processId()));
        struct Case {
            const char *name;
            int branches;
            bool gzip;
        };
        for (const Case &c :
             {Case{"Quay Street sales", 1, false}, Case{"Quay Street sales, gzip", 1, true},
              Case{"all four tills at once", 4, false}, Case{"all four tills at once, gzip", 4, true}}) {
            std::vector<Figures> got;
            for (int r = 0; r < runs; ++r)
                got.push_back(measure(s, window, c.branches, c.gzip));
            const auto med = [&got](double Figures::*field) {
                std::vector<double> v;
                for (const Figures &f : got)
                    v.push_back(f.*field);
                return median(v);
            };
            const double ms = med(&Figures::ms);
            std::printf("%-7s %-34s %9lld %9.1f %9.1f %9.1f %9.1f %10.1f %10.1f\n", label, c.name,
                        (long long)got.front().records, med(&Figures::wireMb), med(&Figures::jsonMb), ms,
                        med(&Figures::wireMb) / (ms / 1000.0), med(&Figures::growthMb),
                        med(&Figures::smallMs));
        }
        s.process.terminate();
        s.process.waitForFinished(10000);
    }
    std::printf(
        "\nRSS +MB: the service's highest resident memory while answering, above what it held before.\n"
        "small ms: a companies request sent 20 ms after the sales requests, to its last byte.\n");
    return 0;
}
