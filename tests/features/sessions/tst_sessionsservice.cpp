// Shift sessions read from the reference service's demo tills, one in
// each till generation's spelling: every shift listed, with the figures the
// service sent for it, open and closed shifts told apart; and the sessions
// screen showing what the service sent. What is expected is read off the
// service's own answers, as bytes parsed here, not through the decoders,
// windows or texts under test.
#include "DemoSession.h"
#include "RawAnswers.h"
#include "features/sessions/SessionsRepository.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QtTest>

#include <algorithm>

using namespace tarnvale;
using namespace tarnvale::sessions;
using tarnvale::awaitBlocking;
using namespace tarnvale::test;
using test::DemoSession;

namespace {

// Where one till generation keeps a shift's fields: a path of keys into a
// listed shift ("summary:" first: into the shift's own summary answer).
struct Spelling {
    QString branch;
    QString name;
    QString id;
    QString cashier;
    QString openedAt; // an ISO time, or seconds or milliseconds since 1970
    QString open; // a field whose value says open
    QString openWord;
    QString netSales;
    QString salesCount;
    QString openingCash;
};

const std::vector<Spelling> &spellings()
{
    static const std::vector<Spelling> all{
        {"br_quay", "Quay Street", "id", "cashierName", "openedAt", "status", "open",
         "summary:data/sales/net_sales", "summary:data/sales/sale_count", "openingCash"},
        {"br_market", "Market Hall", "_id", "cashier_name", "opened_at", "state", "OPEN", "total_sales",
         "orders_count", "opening_cash"},
        {"br_airport", "Airport Kiosk", "sessionId", "userName", "startTime", "status", "Active",
         "summary/netSales", "summary/salesCount", "startCash"},
    };
    return all;
}

const Spelling &spellingOf(const QString &branch)
{
    for (const Spelling &s : spellings())
        if (s.branch == branch)
            return s;
    qFatal("no spelling for %s", qPrintable(branch));
}

QJsonValue at(QJsonValue value, const QString &path)
{
    for (const QString &key : path.split(QLatin1Char('/')))
        value = value.toObject().value(key);
    return value;
}

// A figure, whether the till sent it as a number or as text.
double number(const QJsonValue &value)
{
    return value.isString() ? value.toString().toDouble() : value.toDouble();
}

QString idText(const QJsonValue &value)
{
    return value.isString() ? value.toString() : QString::number(value.toInteger());
}

// The window query as the service reads it.
api::ApiClient::Query windowQuery(const settings::ReportWindow &w)
{
    return {{QStringLiteral("start"), w.start.toUTC().toString(Qt::ISODateWithMs)},
            {QStringLiteral("end"), w.end.toUTC().toString(Qt::ISODateWithMs)}};
}

// One shift as the service sent it, with its summary where the figures live there.
struct RawShift {
    QString id;
    QString cashier;
    std::optional<QDateTime> openedAt;
    bool open = false;
    double netSales = 0;
    qint64 salesCount = 0;
    double openingCash = 0;
};

std::vector<RawShift> rawShifts(api::ApiClient &client, const Spelling &sp, const settings::ReportWindow &w)
{
    std::vector<RawShift> out;
    const QJsonArray list = listIn(rawAnswer(client, QStringLiteral("/shifts/branch/") + sp.branch, windowQuery(w)));
    for (const QJsonValue &entry : list) {
        RawShift r;
        r.id = idText(entry[sp.id]);
        r.cashier = entry[sp.cashier].toString();
        const QJsonValue opened = entry[sp.openedAt];
        if (opened.isString())
            r.openedAt = QDateTime::fromString(opened.toString(), Qt::ISODateWithMs);
        else if (opened.isDouble()) // seconds from the oldest tills, milliseconds from the newest
            r.openedAt = QDateTime::fromMSecsSinceEpoch(opened.toInteger() * (sp.openedAt == "opened_at" ? 1000 : 1));
        r.open = entry[sp.open].toString() == sp.openWord;
        std::optional<QJsonValue> summary; // asked for once, when a figure lives there
        const auto figure = [&](const QString &path) {
            if (!path.startsWith(QLatin1String("summary:")))
                return at(entry, path);
            if (!summary)
                summary = rawAnswer(client, QStringLiteral("/shifts/branch/%1/%2/summary").arg(sp.branch, r.id));
            return at(*summary, path.mid(8));
        };
        r.netSales = number(figure(sp.netSales));
        r.salesCount = qint64(number(figure(sp.salesCount)));
        r.openingCash = number(at(entry, sp.openingCash));
        out.push_back(r);
    }
    return out;
}

} // namespace

class TestSessionsService : public QObject {
    Q_OBJECT

    std::unique_ptr<DemoSession> m_demo;
    settings::ReportWindow m_window;

private Q_SLOTS:
    void initTestCase()
    {
        m_demo = std::make_unique<DemoSession>();
        QVERIFY2(m_demo->ok(), "set TARNVALE_SERVICE_BIN to the reference service");
        m_window = businessDays(7, 6);
    }

    void everySpelling_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("name");
        QTest::newRow("current") << "br_quay"
                                 << "Quay Street";
        QTest::newRow("legacy") << "br_market"
                                << "Market Hall";
        QTest::newRow("mixed") << "br_airport"
                               << "Airport Kiosk";
    }

    void everySpelling()
    {
        QFETCH(QString, branch);
        QFETCH(QString, name);
        SessionsRepository repo(m_demo->client());
        const ShiftList loaded = awaitBlocking(repo.loadSessionsForScope({{branch, name}}, m_window));
        const std::vector<ShiftSession> &list = loaded.shifts;
        QVERIFY(!list.empty());
        // The service lists every shift open during the window; those that
        // opened before it are left out, and counted.
        const std::vector<RawShift> sent = rawShifts(m_demo->client(), spellingOf(branch), m_window);
        const auto before = std::count_if(sent.begin(), sent.end(), [this](const RawShift &r) {
            return r.openedAt && *r.openedAt < m_window.start;
        });
        QCOMPARE(qsizetype(loaded.openedBefore.size()), qsizetype(before));
        QCOMPARE(list.size() + loaded.openedBefore.size(), sent.size());
        bool someSales = false;
        for (size_t i = 0; i < list.size(); ++i) {
            const ShiftSession &s = list[i];
            QVERIFY(!s.id.isEmpty());
            const auto raw = std::find_if(sent.begin(), sent.end(), [&](const RawShift &r) { return r.id == s.id; });
            QVERIFY2(raw != sent.end(), qPrintable(s.id));
            QCOMPARE(s.branchId, std::optional(branch));
            QCOMPARE(s.branchName, std::optional(name));
            QVERIFY(s.cashierName);
            // A till may leave out when a shift opened; the rest are in the window, newest first.
            if (s.openedAt)
                QVERIFY(*s.openedAt >= m_window.start && *s.openedAt < m_window.end);
            if (i > 0 && s.openedAt && list[i - 1].openedAt)
                QVERIFY(*list[i - 1].openedAt >= *s.openedAt);
            QVERIFY2(s.hasTotals, qPrintable(s.id)); // every summary was read
            // The figures the service sent for this shift.
            QCOMPARE(s.cashierName, std::optional(raw->cashier));
            QCOMPARE(s.openedAt.has_value(), raw->openedAt.has_value());
            if (s.openedAt)
                QCOMPARE(s.openedAt->toMSecsSinceEpoch(), raw->openedAt->toMSecsSinceEpoch());
            QVERIFY(raw->openingCash > 0);
            QCOMPARE(s.openingCash, raw->openingCash);
            QCOMPARE(s.totalSales, raw->netSales);
            QCOMPARE(s.ordersCount, raw->salesCount);
            QCOMPARE(isOpen(s), raw->open);
            someSales = someSales || raw->netSales > 0;
            // A closed shift has a cash variance, an open one none yet.
            const ShiftSummary summary = awaitBlocking(repo.loadShiftSummary(branch, s.id));
            QCOMPARE(cashVariance(s, summary).has_value(), !raw->open);
            const auto duration = sessionDuration(s, QDateTime::currentDateTime());
            QCOMPARE(duration.has_value(), s.openedAt.has_value());
            if (duration)
                QVERIFY(duration->count() > 0);
        }
        QVERIFY(someSales);
    }

    void theOfflineTillsLastShiftNeverClosed()
    {
        SessionsRepository repo(m_demo->client());
        const auto list
            = awaitBlocking(repo.loadSessionsForScope({{"br_airport", std::nullopt}}, m_window)).shifts;
        QVERIFY(!list.empty());
        QVERIFY(isOpen(list.front()));
        QVERIFY(!list.front().closedAt);
        for (size_t i = 1; i < list.size(); ++i)
            QVERIFY(!isOpen(list[i]));
    }

    void allBranchesTogether()
    {
        SessionsRepository repo(m_demo->client());
        size_t each = 0;
        for (const char *b : {"br_quay", "br_market", "br_airport"})
            each += awaitBlocking(repo.loadBranchSessions(QString::fromLatin1(b), m_window, std::nullopt))
                        .shifts.size();
        const auto all = awaitBlocking(repo.loadSessionsForScope(
            {{"br_quay", "Quay Street"}, {"br_market", "Market Hall"}, {"br_airport", "Airport Kiosk"}},
            m_window)).shifts;
        QCOMPARE(all.size(), each);
        for (size_t i = 1; i < all.size(); ++i) {
            if (all[i - 1].openedAt && all[i].openedAt)
                QVERIFY(*all[i - 1].openedAt >= *all[i].openedAt);
        }
    }

    // The sessions screen over the demo data: one card per shift the service
    // lists for the scope, in its order, and counters that add them up.
    void theScreenShowsTheServicesShifts_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<std::vector<BranchRef>>("branches");
        QTest::newRow("one branch") << "br_quay" << std::vector<BranchRef>{{"br_quay", "Quay Street"}};
        QTest::newRow("all branches")
            << store::SettingsStore::kAllBranches
            << std::vector<BranchRef>{
                   {"br_quay", "Quay Street"}, {"br_market", "Market Hall"}, {"br_airport", "Airport Kiosk"}};
    }

    void theScreenShowsTheServicesShifts()
    {
        QFETCH(QString, branch);
        QFETCH(std::vector<BranchRef>, branches);
        app::AppContext &app = m_demo->context();
        m_demo->chooseScope(branch, settings::BusinessDayPeriod::sevenDays);

        // One card under the other (a body narrower than 900 px).
        test::ScreenWindow window(app, "Tarnvale.Sessions", "SessionsScreen", {800, 900});
        QObject *view = window.reloadedView();
        QVERIFY(view);

        // What the service sends for the screen's seven business days.
        const settings::ReportWindow days = businessDays(7, app.preferences().businessDayStartHour());
        QStringList expected; // one line per card: what it shows
        int open = 0;
        qint64 orders = 0;
        double sales = 0;
        int leftOut = 0; // sent, but opened before the window
        for (const BranchRef &b : branches) {
            const Spelling &sp = spellingOf(b.id);
            for (const RawShift &r : rawShifts(m_demo->client(), sp, days)) {
                if (r.openedAt && *r.openedAt < days.start) {
                    ++leftOut;
                    continue;
                }
                open += r.open ? 1 : 0;
                orders += r.salesCount;
                sales += r.netSales;
                const QString start = r.openedAt ? QLocale(QLocale::English, QLocale::UnitedStates)
                                                       .toString(r.openedAt->toLocalTime(), "MMM dd, yyyy hh:mm AP")
                                                 : QStringLiteral("Start time unavailable");
                expected << QStringList{sp.name, r.cashier, r.open ? "Open" : "Closed", money(r.netSales),
                                        QString::number(r.salesCount), start}
                                .join(QLatin1String(" | "));
            }
        }
        QVERIFY(expected.size() > 3);
        const auto counter = [&](const char *name) {
            return window.text(QStringLiteral("counterValue"), window.item(QString::fromLatin1(name)));
        };
        QCOMPARE(counter("openCounter"), QString::number(open));
        QCOMPARE(counter("sessionsCounter"), QString::number(expected.size()));
        QCOMPARE(counter("ordersCounter"), QString::number(orders));
        QCOMPARE(counter("salesCounter"), money(sales));
        // The line under the header says how many were left out, if any.
        const QString line = window.text(QStringLiteral("leftOutText"));
        if (leftOut == 0)
            QCOMPARE(line, QString());
        else if (leftOut == 1)
            QCOMPARE(line, QStringLiteral("1 shift that opened before this window is left out; its sales count on Home."));
        else
            QCOMPARE(line, QStringLiteral("%1 shifts that opened before this window are left out; their sales count "
                                          "on Home.").arg(leftOut));

        QQuickItem *list = window.item(QStringLiteral("sessionsColumn"));
        QVERIFY(list);
        QCOMPARE(list->property("count").toInt(), int(expected.size()));
        QStringList shown;
        std::optional<QDateTime> previous;
        for (int i = 0; i < int(expected.size()); ++i) {
            QQuickItem *card = window.row(list, i);
            QVERIFY(card);
            const QString start = window.text(QStringLiteral("startText"), card);
            shown << QStringList{window.text(QStringLiteral("sessionTitle"), card),
                                 window.text(QStringLiteral("sessionCashier"), card),
                                 window.text(QStringLiteral("statusText"), card),
                                 window.text(QStringLiteral("metricValue"),
                                             window.item(QStringLiteral("salesMetric"), card)),
                                 window.text(QStringLiteral("metricValue"),
                                             window.item(QStringLiteral("ordersMetric"), card)),
                                 start}
                         .join(QLatin1String(" | "));
            // Newest first, where both cards know their start.
            const QDateTime at
                = QLocale(QLocale::English, QLocale::UnitedStates).toDateTime(start, "MMM dd, yyyy hh:mm AP");
            if (at.isValid()) {
                if (previous)
                    QVERIFY2(*previous >= at, qPrintable(start));
                previous = at;
            }
        }
        // Every shift sent, each on a card of its own.
        expected.sort();
        shown.sort();
        QCOMPARE(shown, expected);
    }
};

QTEST_MAIN(TestSessionsService)
#include "tst_sessionsservice.moc"
