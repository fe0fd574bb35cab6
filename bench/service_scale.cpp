// The reference service at the demo's real settings (two years of history,
// the real password hash): seeding time, and the largest demo answers over
// the application's widest window (five years, so every sale the demo holds)
// timed to the last byte on a plain HTTP/1.1 connection, with the bytes that
// actually arrived, the service's resident memory while it sends, and how
// long a small request waits meanwhile. The reader is lean (one fixed
// buffer, a plain body counted as it passes) so that it keeps pace with the
// socket and the figures are the service's. Each figure is the median of
// several runs; given a second binary (the service before a change), both
// are measured side by side, their runs taken in turn.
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
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Resident {
    double all = -1; // VmRSS: with pages of files the service maps (its database)
    double anon = -1; // RssAnon: the service's own memory
};

Resident residentMb(qint64 pid)
{
    Resident r;
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return r;
    for (const QByteArray &line : status.readAll().split('\n')) {
        const auto mb
            = [&line](int at) { return line.mid(at).trimmed().split(' ').front().toDouble() / 1024.0; };
        if (line.startsWith("VmRSS:"))
            r.all = mb(6);
        else if (line.startsWith("RssAnon:"))
            r.anon = mb(8);
    }
    return r;
}

// Counts the sales in a sales answer as it streams past, by the one key
// each till generation writes once a sale (and nowhere else): found in the
// first bytes, then counted across piece boundaries.
class RecordCounter {
public:
    void feed(const char *data, size_t size)
    {
        if (m_key.empty()) {
            if (m_none)
                return;
            m_head.append(data, size);
            for (std::string_view key : {"\"serial_number\":", "\"externalId\":", "\"service_fee\":"})
                if (m_head.find(key) != std::string::npos)
                    m_key = key;
            if (m_key.empty()) {
                m_none = m_head.size() >= 64 * 1024; // no sale starts that late: none at all
                return;
            }
            data = m_head.data();
            size = m_head.size();
        }
        // A key split over the last piece's end and this one's start.
        std::string joint = m_tail + std::string(data, std::min(size, m_key.size() - 1));
        for (size_t at = joint.find(m_key); at != std::string::npos && at < m_tail.size();
             at = joint.find(m_key, at + 1))
            ++m_count;
        const char *end = data + size;
        for (const char *at = data;
             (at = static_cast<const char *>(memmem(at, size_t(end - at), m_key.data(), m_key.size())));
             at += m_key.size())
            ++m_count;
        const size_t keep = std::min(size, m_key.size() - 1);
        m_tail.assign(end - keep, keep);
        if (!m_head.empty())
            m_head = std::string(); // scanned once
    }
    qint64 count() const { return m_count; }

private:
    std::string_view m_key;
    std::string m_head, m_tail;
    qint64 m_count = 0;
    bool m_none = false;
};

// One HTTP/1.1 exchange read as it arrives, through one fixed buffer: the
// headers, then a body of a known length or in chunks, its framing undone
// as the bytes come. A plain sales body is counted as it passes (never held
// whole, so the reader keeps pace with the socket); a gzip body is kept as
// it came and undone after the last byte, outside the timed window.
class Exchange {
public:
    Exchange(quint16 port, const QByteArray &request, bool streamed = false)
        : m_request(request), m_streamed(streamed), m_piece(256 * 1024)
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
    bool complete() const { return m_complete; }
    double ms() const { return m_ms; }
    qint64 wireBytes() const { return m_wire; }
    int status() const { return m_status; }
    // The body as JSON (gzip undone); empty when it was only counted.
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
    // Bytes and sales of the JSON body.
    std::pair<qint64, qint64> jsonSizeAndRecords() const
    {
        if (!m_gzip && m_streamed)
            return {m_bodyBytes, m_records.count()};
        const QByteArray json = body();
        RecordCounter records;
        records.feed(json.constData(), size_t(json.size()));
        return {json.size(), records.count()};
    }

private:
    void read()
    {
        for (;;) {
            const qint64 got = m_socket.read(m_piece.data(), qint64(m_piece.size()));
            if (got <= 0)
                return;
            m_wire += got;
            take(m_piece.data(), got);
        }
    }

    void take(const char *data, qint64 size)
    {
        while (size > 0 && !m_complete) {
            if (m_status == 0) {
                m_head.append(data, size);
                const qsizetype end = m_head.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                const QByteArray head = m_head.left(end).toLower();
                const QByteArray rest = m_head.mid(end + 4);
                m_status = head.mid(9, 3).toInt();
                m_chunked = head.contains("transfer-encoding: chunked");
                m_gzip = head.contains("content-encoding: gzip");
                const qsizetype at = head.indexOf("content-length:");
                if (at >= 0)
                    m_length = head.mid(at + 15, head.indexOf('\r', at) - at - 15).trimmed().toLongLong();
                m_head.clear();
                if (!m_chunked && m_length <= 0)
                    return finish();
                return take(rest.constData(), rest.size());
            }
            if (!m_chunked) {
                const qint64 n = std::min(size, m_length - m_bodyBytes);
                keep(data, n);
                if (m_bodyBytes >= m_length)
                    finish();
                return;
            }
            if (m_chunkLeft > 0) { // inside a chunk's data
                const qint64 n = std::min(size, m_chunkLeft);
                keep(data, n);
                m_chunkLeft -= n;
                data += n;
                size -= n;
                continue;
            }
            // A chunk's size line, or the line ending a chunk's data.
            const char c = *data++;
            --size;
            if (c != '\n') {
                m_line += c;
                continue;
            }
            const QByteArray line = m_line.trimmed();
            m_line.clear();
            if (line.isEmpty()) {
                if (m_lastChunk)
                    finish(); // the empty line after the last chunk
                continue;
            }
            bool ok = false;
            m_chunkLeft = line.split(';').front().toLongLong(&ok, 16);
            if (!ok)
                return finish(); // not HTTP as this reader knows it
            m_lastChunk = m_chunkLeft == 0;
        }
    }

    void keep(const char *data, qint64 size)
    {
        m_bodyBytes += size;
        if (m_streamed && !m_gzip)
            m_records.feed(data, size_t(size));
        else
            m_body.append(data, size);
    }

    void finish()
    {
        m_ms = double(m_clock.nsecsElapsed()) / 1e6;
        m_complete = m_done = true;
        m_socket.disconnectFromHost();
    }

    QTcpSocket m_socket;
    QByteArray m_request;
    bool m_streamed;
    std::vector<char> m_piece;
    QElapsedTimer m_clock;
    QByteArray m_head, m_line, m_body;
    RecordCounter m_records;
    qint64 m_wire = 0, m_length = -1, m_bodyBytes = 0, m_chunkLeft = 0;
    int m_status = 0;
    bool m_chunked = false, m_gzip = false, m_lastChunk = false, m_done = false, m_complete = false;
    double m_ms = 0;
};

struct Service {
    QProcess process;
    quint16 port = 0;
    QByteArray token;
    double seedSeconds = 0;
};

// Runs the event loop until every exchange is done (or a minute has gone),
// sampling the service's resident memory; returns the highest samples.
Resident runAll(const std::vector<Exchange *> &exchanges, qint64 pid)
{
    Resident peak = residentMb(pid);
    QEventLoop loop;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, &loop, [&] {
        const Resident now = residentMb(pid);
        peak = {std::max(peak.all, now.all), std::max(peak.anon, now.anon)};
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
    double ms = 0, wireMb = 0, jsonMb = 0, growthMb = 0, anonGrowthMb = 0, smallMs = 0;
    qint64 records = 0;
    int incomplete = 0; // answers cut short or refused
};

const char *const kBranches[] = {"br_quay", "br_market", "br_airport", "br_bakery"};

// `branches` sales answers over the five-year window at once, and one small
// request sent just after them.
Figures measure(Service &s, const QByteArray &window, int branches, bool gzip)
{
    Figures f;
    const Resident before = residentMb(s.process.processId());
    std::vector<std::unique_ptr<Exchange>> sales;
    std::vector<Exchange *> all;
    for (int i = 0; i < branches; ++i) {
        sales.push_back(std::make_unique<Exchange>(
            s.port, get(s, "/sales/branch/" + QByteArray(kBranches[i]) + window, gzip), true));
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
    const Resident peak = runAll(all, s.process.processId());
    for (const auto &e : sales) {
        f.ms = std::max(f.ms, e->ms());
        f.wireMb += double(e->wireBytes()) / 1e6;
        const auto [bytes, records] = e->jsonSizeAndRecords();
        f.jsonMb += double(bytes) / 1e6;
        f.records += records;
        f.incomplete += e->complete() && e->status() == 200 ? 0 : 1;
    }
    f.growthMb = peak.all - before.all;
    f.anonGrowthMb = peak.anon - before.anon;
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
    std::printf("median of %d runs each; MB = 10^6 bytes; 'wire' is what arrived on the socket\n", runs);
    std::printf("ms: from the connection being made to the last byte of the last answer's body\n\n");
    std::printf("%-7s %-30s %8s %8s %8s %8s %9s %9s %8s %8s %8s\n", "service", "answer", "records", "wire MB",
                "JSON MB", "ms", "wire MB/s", "JSON MB/s", "RSS +MB", "anon +MB", "small ms");
    struct Case {
        const char *name;
        int branches;
        bool gzip;
    };
    const Case cases[] = {{"Quay Street sales", 1, false},
                          {"Quay Street sales, gzip", 1, true},
                          {"all four tills at once", 4, false},
                          {"all four tills at once, gzip", 4, true}};
    std::map<std::pair<std::string, std::string>, double> times; // (service, answer) → ms
    // Every service is started (and seeded) alone first; then each run of
    // each answer is measured on one service after the other, so that both
    // see the machine as it is at that moment.
    std::vector<std::unique_ptr<Service>> services;
    for (const auto &[label, binary] : binaries) {
        services.push_back(std::make_unique<Service>());
        Service &s = *services.back();
        if (!start(s, binary)) {
            std::fprintf(stderr, "%s: the service did not start or sign-in failed\n", label);
            return 1;
        }
        const Resident seeded = residentMb(s.process.processId());
        std::printf("%-7s seeding two years of demo history: %.2f s, resident %.1f MB (own %.1f MB)\n", label,
                    s.seedSeconds, seeded.all, seeded.anon);
    }
    std::map<std::pair<size_t, int>, std::vector<Figures>> got; // (service, answer) → runs
    for (int c = 0; c < int(std::size(cases)); ++c)
        for (int r = 0; r < runs; ++r)
            for (size_t i = 0; i < services.size(); ++i)
                got[{i, c}].push_back(measure(*services[i], window, cases[c].branches, cases[c].gzip));
    for (size_t i = 0; i < services.size(); ++i) {
        const char *label = binaries[i].first;
        for (int c = 0; c < int(std::size(cases)); ++c) {
            const std::vector<Figures> &runsOf = got[{i, c}];
            const auto med = [&runsOf](double Figures::*field) {
                std::vector<double> v;
                for (const Figures &f : runsOf)
                    v.push_back(f.*field);
                return median(v);
            };
            const auto top = [&runsOf](double Figures::*field) {
                double most = 0;
                for (const Figures &f : runsOf)
                    most = std::max(most, f.*field);
                return most;
            };
            int incomplete = 0;
            for (const Figures &f : runsOf)
                incomplete += f.incomplete;
            const double ms = med(&Figures::ms);
            times[{label, cases[c].name}] = ms;
            std::printf("%-7s %-30s %8lld %8.1f %8.1f %8.1f %9.1f %9.1f %8.1f %8.1f %8.1f\n", label,
                        cases[c].name, (long long)runsOf.front().records, med(&Figures::wireMb),
                        med(&Figures::jsonMb), ms, med(&Figures::wireMb) / (ms / 1000.0),
                        med(&Figures::jsonMb) / (ms / 1000.0), top(&Figures::growthMb),
                        top(&Figures::anonGrowthMb), med(&Figures::smallMs));
            if (incomplete > 0)
                std::printf(
                    "        ^ %d answers did not arrive whole (status other than 200, or cut short)\n",
                    incomplete);
        }
    }
    for (const auto &s : services) {
        s->process.terminate();
        s->process.waitForFinished(10000);
    }
    if (binaries.size() == 2) {
        std::printf("\nto the last byte, before / after:");
        for (const Case &c : cases)
            std::printf("%s %s %.1fx", &c == cases ? "" : ";", c.name,
                        times[{"before", c.name}] / times[{"after", c.name}]);
        std::printf("\n");
    }
    std::printf(
        "\nRSS +MB: the service's highest resident memory while answering, above what it held before\n"
        "  (the highest over the runs; the other figures are medians);\n"
        "  it counts the pages of the database file the service maps, which stay in the page cache.\n"
        "anon +MB: the same for the service's own memory (RssAnon) alone.\n"
        "small ms: a companies request sent 20 ms after the sales requests, to its last byte.\n");
    return 0;
}
