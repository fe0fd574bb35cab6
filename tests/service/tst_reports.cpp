// The branches' figures as the reference service answers them over real
// HTTP on loopback: each till generation's spelling, windows, analytics that
// agree with the sales, shift summaries, access rules and determinism.
#include "Accounts.h"
#include "AppFixture.h"
#include "ServiceProcess.h"
#include "Store.h"
#include "TempFolder.h"
#include "TestCertificate.h"
#include "api/ApiException.h"
#include "api/JsonRead.h"
#include "features/company/Records.h"
#include "features/settings/BusinessDay.h"

#include <QtTest>

#include <algorithm>

using namespace tarnvale;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ServiceProcess;
using test::thrownBy;

namespace {

// The value at a dotted path ("data.sales"); "" is the value itself.
api::JsonValue at(const api::JsonValue &root, const QString &path)
{
    // An empty path splits into no keys at all, so the loop is skipped and the root itself comes
    // back; "data.sales" takes two steps, first "data", then "sales".
    api::JsonValue v = root;
    for (const QString &key : path.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        v = v[key.toStdString()];
    return v;
}

// Turns milliseconds since the epoch into the text the application itself puts on the wire, so
// that the cases test the service against the application's own spelling of an instant and not one
// made up here.
QString wire(qint64 ms)
{
    return settings::toWireTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

// The range is half open: a record at exactly `from` belongs to it, one at exactly `to` does not.
// salesStayInsideTheWindow holds the service to that, and the other cases rely on it.
api::ApiClient::Query window(qint64 from, qint64 to)
{
    return {{QStringLiteral("start"), wire(from)}, {QStringLiteral("end"), wire(to)}};
}

// Whole days before today (local), which every service started today has
// written in full.
api::ApiClient::Query daysBeforeToday(int days)
{
    // Local midnight is the exclusive end, so nothing written today gets in. The start moves back
    // by calendar days, not by 24 hours each, so it stays at midnight when the clocks change in
    // between.
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    return window(today.addDays(-days).toMSecsSinceEpoch(), today.toMSecsSinceEpoch());
}

// Seven whole days, worked out anew at each call from the current date. A case that compares two
// answers can keep the result in a variable so that both requests carry the same bounds.
api::ApiClient::Query lastWeek()
{
    return daysBeforeToday(7);
}

// Twice the span of lastWeek, for a case that waits for something rare, such as a refund among the
// legacy sales.
api::ApiClient::Query lastTwoWeeks()
{
    return daysBeforeToday(14);
}

// 20240501T010000Z
qint64 basicTime(const QString &text)
{
    // The quoted T and Z are matched as plain letters, so the Z does not make the parsed value UTC
    // by itself. Setting the time spec afterwards keeps the clock reading and relabels it: 01:00
    // stays 01:00, now in UTC, instead of being shifted by the local offset.
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

// Reads an amount sent as a number or as text into whole cents, so that sums and comparisons are
// exact. Rounding is needed because the product can fall just short: 4.35 * 100 is
// 434.99999999999994 in binary floating point, which a plain cast would turn into 434 instead of
// 435.
qint64 cents(const api::JsonValue &v)
{
    return v.isString() ? qRound64(v.toString().toDouble() * 100) : qRound64(v.toDouble() * 100);
}

// Signs the fixture in to the demo account and waits until that is done. The data requests made
// afterwards through the same fixture depend on it: without a sign-in they are refused with 401,
// as everyDataCallNeedsAToken shows.
void signIn(AppFixture &f)
{
    awaitBlocking(f.context->auth().signIn(QStringLiteral("demo@tarnvale.example"),
                                           QStringLiteral("tarnvale-demo"), false));
    QCOMPARE(f.context->auth().state().status, auth::AuthStatus::authenticated);
}

// One sale of the current till as plain numbers, with the time in milliseconds since the epoch and
// the amounts in cents. quaySales fills it by position, so a change in the order of the fields has
// to be made there too; the amounts share one type and the compiler would not notice a swap.
struct CurrentSale {
    qint64 createdMs;
    bool refund;
    qint64 subtotal, gst, service, discount, delivery, other, refunded;
};

} // namespace

// One demo service and one signed-in fixture are started before the first case and shared by the
// cases, which merely read from them and so do not depend on each other's order. A case that needs
// other data, other options or no sign-in starts a service or a fixture of its own.
class TestReports : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_service;
    // Declared after the service so that it is destroyed before it: the client is gone by the time
    // the process it talks to is.
    std::unique_ptr<AppFixture> m_app;

    // Waits for one answer of the shared service and hands back its JSON. The request goes through
    // api::guarded, by which a refusal surfaces as an ApiException; cases that expect a refusal
    // call the client themselves and catch it with thrownBy. Without a query the request has no
    // window.
    api::JsonValue get(const QString &path, const api::ApiClient::Query &query = {})
    {
        const api::ApiResponse r = awaitBlocking(api::guarded(m_app->client().get(path, query)));
        return r.json;
    }

    // The current till's sales of a window, read back into plain numbers.
    std::vector<CurrentSale> quaySales(const api::ApiClient::Query &query)
    {
        // The sales keep the order of the answer, which salesStayInsideTheWindow checks to be
        // newest first.
        std::vector<CurrentSale> out;
        for (const api::JsonValue &s : get(QStringLiteral("/sales/branch/br_quay"), query)["sales"].items()) {
            const QDateTime created = QDateTime::fromString(s["created_at"].toString(), Qt::ISODateWithMs);
            // The current till marks a refund in its status word, so any status that contains
            // "refund" counts as one. The values follow the field order of CurrentSale.
            out.push_back({created.toMSecsSinceEpoch(), s["sale_status"].toString().contains(u"refund"),
                           cents(s["subtotal"]), cents(s["gst_amount"]), cents(s["service_charge"]),
                           cents(s["discount_amount"]), cents(s["delivery_charges"]),
                           cents(s["other_charges"]), cents(s["total_refund"])});
        }
        return out;
    }

private Q_SLOTS:
    // Runs once, before the first case. The service has to be up before its base URL is used, and
    // the fixture has to exist before the sign-in.
    void initTestCase()
    {
        m_service = std::make_unique<ServiceProcess>();
        QVERIFY(m_service->ok());
        m_app = std::make_unique<AppFixture>(m_service->baseUrl());
        signIn(*m_app);
    }

    // Each branch answers in its till generation's envelope and spelling.
    void spellings_data()
    {
        // `list` is a dotted path for at(), where "" means that the body is the list itself, and
        // `keys` are names that tell one generation's spelling from another's.
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QString>("textAmount"); // a key whose amount is sent as text, if any

        QTest::newRow("sales, current")
            << "/sales/branch/br_quay"
            << "sales" << QStringList{"_id",         "serial_number",  "created_at",
                                      "items_count", "service_charge", "payment_status",
                                      "items"}
            << "";
        // The legacy till answers with a bare array, so there is no path to follow, and sends its
        // subtotal as text.
        QTest::newRow("sales, legacy")
            << "/sales/branch/br_market"
            << ""
            << QStringList{"externalId", "serialNumber", "saleCreatedAt", "itemsCount", "serviceCharges"}
            << "subtotal";
        QTest::newRow("sales, mixed") << "/sales/branch/br_airport"
                                      << "data.sales" << QStringList{"id", "created_at", "service_fee"} << "";
        QTest::newRow("sales, compact")
            << "/sales/branch/br_bakery"
            << "items" << QStringList{"_id", "serial_number", "created_at", "items_count", "items"} << "";
        QTest::newRow("shifts, current")
            << "/shifts/branch/br_quay"
            << "shifts" << QStringList{"id", "openedAt", "closedAt", "openingCash", "status"} << "";
        // Within the legacy generation the endpoints differ: shifts come with underscores, while
        // sales and expenses come in camel case. Each endpoint therefore has a row of its own.
        QTest::newRow("shifts, legacy")
            << "/shifts/branch/br_market"
            << "" << QStringList{"_id", "branch", "opened_at", "total_sales", "state"} << "opening_cash";
        QTest::newRow("shifts, mixed")
            << "/shifts/branch/br_airport"
            << "data.sessions" << QStringList{"sessionId", "startTime", "userName", "summary"} << "";
        QTest::newRow("expenses, current")
            << "/expenses/branch/br_quay"
            << "expenses" << QStringList{"expense_by", "cashier_username", "created_at", "total_amount"}
            << "";
        QTest::newRow("expenses, legacy")
            << "/expenses/branch/br_market"
            << "data" << QStringList{"expenseBy", "cashierUsername", "expenseCreatedAt"} << "totalAmount";
        QTest::newRow("expenses, mixed")
            << "/expenses/branch/br_airport"
            << "data.items" << QStringList{"expense_by", "cashierUsername", "createdAt"} << "";
    }

    // Runs once for each row of spellings_data: it fetches the list, follows the row's path to it
    // and looks for the row's keys in the records.
    void spellings()
    {
        QFETCH(QString, path);
        QFETCH(QString, list);
        QFETCH(QStringList, keys);
        QFETCH(QString, textAmount);
        // Unlike lastTwoWeeks, this window runs to the coming midnight and so takes in what was
        // written today.
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        const api::JsonValue items = at(
            get(path, window(today.addDays(-14).toMSecsSinceEpoch(), today.addDays(1).toMSecsSinceEpoch())),
            list);
        // A wrong envelope shows up here, because the path then leads to something that is not an
        // array. The check for an empty list keeps the counts below from passing on no records.
        QVERIFY(items.isArray());
        const std::vector<api::JsonValue> all = items.items();
        QVERIFY(!all.empty());
        // The demo sends a few odd records on purpose (a sale without lines,
        // a shift without its opening time), at any place in the list: each
        // key is in at least two records of three (another spelling would
        // have it in none).
        for (const QString &key : keys) {
            // Counts the records without the key. A key that is present with a null value is not
            // missing and so is not counted here.
            const auto missing = std::count_if(all.begin(), all.end(), [&](const api::JsonValue &v) {
                return v[key.toStdString()].isMissing();
            });
            // Whole-number form of "at most a third". Of 30 records 10 may lack the key, as 10 * 3
            // is 30; with 11 the product is 33 and the row fails, naming the key and both counts.
            QVERIFY2(
                missing * 3 <= qsizetype(all.size()),
                qPrintable(QStringLiteral("%1 missing in %2 of %3").arg(key).arg(missing).arg(all.size())));
        }
        if (!textAmount.isEmpty()) {
            // The first record may be one of the odd ones without the amount, so the first that
            // has it is looked up and its type is checked.
            const auto withAmount = std::find_if(all.begin(), all.end(), [&](const api::JsonValue &v) {
                return !v[textAmount.toStdString()].isMissing();
            });
            // Has to come before the iterator is read: with no such record it points past the end.
            QVERIFY(withAmount != all.end());
            QVERIFY((*withAmount)[textAmount.toStdString()].isString());
        }
    }

    void legacySalesEmbedTheirBranchAndTellRefundsByTheirId()
    {
        // Shows at the end that the refund branch of the loop was taken at least once; otherwise
        // its checks could pass without having run.
        bool refundSeen = false;
        for (const api::JsonValue &s :
             get(QStringLiteral("/sales/branch/br_market"), lastTwoWeeks()).items()) {
            // The branch comes in two forms, as the till's own number or as an embedded object
            // with an "_id", and each sale is checked against the form it has.
            if (s["branchId"].isInteger())
                QCOMPARE(s["branchId"].toInteger(), 40213); // the till's number
            else
                QCOMPARE(s["branchId"]["_id"].toString(), QStringLiteral("br_market"));
            const QString id = s["externalId"].toString();
            if (id.startsWith(u"REFUND-")) {
                refundSeen = true;
                // A legacy refund carries its total as negative text. The text is trimmed first
                // because amounts of this till can have blanks around them.
                QVERIFY(s["total"].toString().trimmed().startsWith(u'-'));
                // The identifier of a refund starts with a word and not with a clock reading, so
                // the checks below do not apply to it.
                continue;
            }
            // A clock reading in milliseconds, then letters.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{13}[A-Z]{3}$")).match(id).hasMatch(),
                     qPrintable(id));
            // Some sales carry a time that can't be read, on purpose; these are left out of the
            // comparison, while the form of their identifier has already been checked.
            const QDateTime created = QDateTime::fromString(s["saleCreatedAt"].toString(), Qt::ISODate);
            // The written time has whole seconds and the identifier has milliseconds, so the last
            // three digits are cleared by integer division before the two are compared:
            // 1714525200123 becomes 1714525200000.
            if (created.isValid())
                QCOMPARE(created.toMSecsSinceEpoch(), id.left(13).toLongLong() / 1000 * 1000);
        }
        QVERIFY(refundSeen); // about 2 % of the sales
    }

    // start <= created < end, with the application's own wire form.
    void salesStayInsideTheWindow()
    {
        // The size check makes sure that the middle element taken below exists and has plenty of
        // sales on both sides of it.
        const std::vector<CurrentSale> week = quaySales(lastWeek());
        QVERIFY(week.size() > 100);
        // Starts at the second sale to compare each with the one before it. Two sales in the same
        // millisecond are allowed, hence >= and not >.
        for (size_t i = 1; i < week.size(); ++i)
            QVERIFY(week[i - 1].createdMs >= week[i].createdMs); // newest first
        // The time of a real sale from the middle of the week serves as the edge of the windows
        // that follow, so that both ends are tried exactly on a record.
        const qint64 t = week[week.size() / 2].createdMs;
        // A window one millisecond wide holds a single possible time, t. The sale at t must be in
        // it, which shows that the start is inclusive.
        const std::vector<CurrentSale> atStart = quaySales(window(t, t + 1));
        QVERIFY(!atStart.empty());
        for (const CurrentSale &s : atStart)
            QCOMPARE(s.createdMs, t);
        // The same sale now sits on the end of the window and must be gone. An answer without any
        // sales passes as well, since there need not be one a millisecond earlier.
        for (const CurrentSale &s : quaySales(window(t - 1, t)))
            QCOMPARE(s.createdMs, t - 1); // a sale at the end is left out
        // An hour before the sale, 3600000 milliseconds, checks both edges at once on a window
        // wide enough to hold other sales.
        for (const CurrentSale &s : quaySales(window(t - 3600000, t)))
            QVERIFY(s.createdMs >= t - 3600000 && s.createdMs < t);
    }

    void windowsMustBeInstants()
    {
        // A word in place of an instant must be refused and not ignored; if it were ignored, the
        // answer would silently cover another range than the one asked for. The message has to
        // name the parameter at fault.
        const auto e = thrownBy<api::ApiException>(
            api::guarded(m_app->client().get(QStringLiteral("/sales/branch/br_quay"),
                                             {{QStringLiteral("start"), QStringLiteral("yesterday")}})));
        QVERIFY(e && e->statusCode() == 400);
        QVERIFY(e->message().contains(u"start"));
    }

    // The analytics summary is the sum of the window's sales.
    void summaryAgreesWithTheSales()
    {
        // Kept in one variable so that the sales and the summary are asked for with the same
        // bounds.
        const api::ApiClient::Query query = lastWeek();
        // Value initialization sets every amount to zero. The struct serves merely as a set of
        // totals here, and its time and refund flag stay unused.
        CurrentSale sum{};
        qint64 sales = 0;
        for (const CurrentSale &s : quaySales(query)) {
            // A refund adds its refunded amount and nothing else: it goes neither into the other
            // totals nor into the number of sales. Adding its subtotal as well would make the sums
            // differ from the service's.
            if (s.refund) {
                sum.refunded += s.refunded;
                continue;
            }
            ++sales;
            sum.subtotal += s.subtotal;
            sum.gst += s.gst;
            sum.service += s.service;
            sum.discount += s.discount;
            sum.delivery += s.delivery;
            sum.other += s.other;
        }
        // The service's amounts are turned into cents by the same helper as the sales, so the
        // comparisons are between whole numbers and no rounding drift from adding fractions can
        // make them fail.
        const api::JsonValue data = get(QStringLiteral("/analytics/summary/branch/br_quay"), query)["data"];
        const api::JsonValue f = data["financials"];
        QCOMPARE(cents(f["subtotal"]), sum.subtotal);
        QCOMPARE(cents(f["gst_amount"]), sum.gst);
        QCOMPARE(cents(f["service_charge"]), sum.service);
        QCOMPARE(cents(f["discount_amount"]), sum.discount);
        QCOMPARE(cents(f["delivery_charges"]), sum.delivery);
        QCOMPARE(cents(f["other_charges"]), sum.other);
        QCOMPARE(cents(f["total_refund"]), sum.refunded);
        // The count has to be sent as a JSON integer; a count in text form fails here before the
        // values are compared.
        QVERIFY(data["stats"]["sales_count"].isInteger());
        QCOMPARE(data["stats"]["sales_count"].toInteger(), sales);

        // The older analytics spell the service charge in the plural.
        const api::JsonValue legacy = get(QStringLiteral("/analytics/summary/branch/br_market"), query);
        // Both checks are needed: the first finds the plural key, and the second rules out an
        // answer that carries both spellings.
        QVERIFY(legacy["data"]["financials"]["service_charges"].isNumber());
        QVERIFY(legacy["data"]["financials"]["service_charge"].isMissing());
    }

    // Checks the ranking in three ways: the number and order of the products, the first one's
    // revenue worked out again from the sales, and the answers with no window and with a limit
    // that is out of range.
    void topProductsAreRankedByRevenue()
    {
        api::ApiClient::Query query = lastWeek();
        query.append({QStringLiteral("limit"), QStringLiteral("5")});
        const std::vector<api::JsonValue> products
            = get(QStringLiteral("/analytics/top-products/branch/br_bakery"), query)["data"]["products"]
                  .items();
        QCOMPARE(products.size(), size_t(5));
        // Products with the same revenue may come in either order, so each needs only to be no
        // larger than the one before it.
        for (size_t i = 1; i < products.size(); ++i)
            QVERIFY(cents(products[i - 1]["revenue"]) >= cents(products[i]["revenue"]));

        // The best seller's revenue is what its lines in the window's sales add up to.
        const QString best = products.front()["name"].toString();
        // Rebuilt in cents from the line totals. Lines are matched by name and not by identifier,
        // because among this branch's best sellers there is a product that comes without one.
        qint64 revenue = 0;
        for (const api::JsonValue &s :
             get(QStringLiteral("/sales/branch/br_bakery"), lastWeek())["items"].items()) {
            if (s["sale_status"].toString().contains(u"refund"))
                continue;
            for (const api::JsonValue &line : s["items"].items())
                if (line["name"].toString() == best)
                    revenue += cents(line["total"]);
        }
        // Shows that the name was found in the lines at all; the comparison that follows is then
        // between two real sums.
        QVERIFY(revenue > 0);
        QCOMPARE(cents(products.front()["revenue"]), revenue);

        // Without a window: all time. The legacy branch names the key "_id".
        const auto allTime = get(QStringLiteral("/analytics/top-products/branch/br_market"),
                                 {{QStringLiteral("limit"), QStringLiteral("3")}})["data"]["products"]
                                 .items();
        QCOMPARE(allTime.size(), size_t(3));
        QVERIFY(allTime.front()["_id"].isString());

        // A limit of 0 is refused with 400 and not answered with an empty list.
        const auto e = thrownBy<api::ApiException>(
            api::guarded(m_app->client().get(QStringLiteral("/analytics/top-products/branch/br_quay"),
                                             {{QStringLiteral("limit"), QStringLiteral("0")}})));
        QVERIFY(e && e->statusCode() == 400);
    }

    // Revenue, cost and profit of each product, from a fixture small enough
    // to work out by hand: tea 3.00 (cost 1.20), cake 4.50 (cost 2.00); one
    // sale of two teas and a cake, one of a cake, and that cake refunded
    // (refunds do not count).
    void topProductsFromASmallFixture()
    {
        // The folder holds the database for the whole case, so it is declared outside the block
        // and outlives the service that reads the file.
        test::TempFolder dir;
        const QString db = dir.file(QStringLiteral("small.db"));
        {
            // The inner block closes the store before the service process opens the same file, so
            // the two do not hold it at the same time.
            service::Store store(db);
            // The owner's password is stored as the hash that the service's own code makes, so
            // that the sign-in over HTTP below can succeed with the plain one.
            service::Accounts accounts(store, true);
            store.addOwner({QStringLiteral("o1"), QStringLiteral("o@x.io"), QStringLiteral("O"), QString(),
                            accounts.hashPassword(QStringLiteral("secret1"))});
            store.addCompany({QStringLiteral("c1"), QStringLiteral("o1"), QStringLiteral("Cafe"),
                              QStringLiteral("AAAAAAAA")});
            store.addBranch({QStringLiteral("b1"), QStringLiteral("c1"), QStringLiteral("Till"),
                             QStringLiteral("D1"), QString(), 0, service::Dialect::Current});
            // The last two numbers are price and cost in cents: 300 and 120 stand for 3.00 and
            // 1.20.
            store.addProduct({QStringLiteral("p1"), QStringLiteral("c1"), QStringLiteral("Tea"), 300, 120});
            store.addProduct({QStringLiteral("p2"), QStringLiteral("c1"), QStringLiteral("Cake"), 450, 200});
            // Sets the fields that the ranking needs and leaves the others of the sale at their
            // defaults.
            const auto sale = [&](qint64 at, bool refund, std::vector<service::SaleLine> lines) {
                service::Sale s;
                s.branchId = QStringLiteral("b1");
                s.createdMs = at;
                s.refund = refund;
                s.lines = std::move(lines);
                store.addSale(s);
            };
            // A line is product, quantity, price and cost, with both amounts for a single piece:
            // the tea line is two teas at 3.00 each, not 3.00 for both.
            const service::SaleLine tea{QStringLiteral("p1"), 2, 300, 120},
                cake{QStringLiteral("p2"), 1, 450, 200};
            // The three sales are a minute apart at fixed times in January 2027. The request below
            // has no window, so they count whatever the date is when the case runs.
            sale(1'800'000'000'000, false, {tea, cake});
            sale(1'800'000'060'000, false, {cake});
            sale(1'800'000'120'000, true, {cake});
        }
        // Started on the prepared file and without the demo option, so the answer is made from
        // these few records.
        ServiceProcess small({QStringLiteral("--db"), db});
        QVERIFY(small.ok());
        AppFixture f(small.baseUrl());
        awaitBlocking(f.context->auth().signIn(QStringLiteral("o@x.io"), QStringLiteral("secret1"), false));
        const auto products
            = awaitBlocking(f.client().get(QStringLiteral("/analytics/top-products/branch/b1")))
                  .json["data"]["products"];
        // Cake: one piece from each of the first two sales, so 2 * 4.50 = 9.00 in revenue, 2 *
        // 2.00 = 4.00 in cost and 5.00 in profit. Tea: 2 * 3.00 = 6.00, 2 * 1.20 = 2.40 and 3.60.
        // Cake leads by revenue. The comparison is of the exact bytes, so key order and the way
        // numbers are written count too.
        QCOMPARE(
            products.toJson(),
            QByteArray(R"([{"id":"p2","name":"Cake","quantity":2,"revenue":9.0,"cost":4.0,"profit":5.0},)"
                       R"({"id":"p1","name":"Tea","quantity":2,"revenue":6.0,"cost":2.4,"profit":3.6}])"));
    }

    // Each shift's summary agrees with that shift's own sales, read from the
    // sales answer of the shift's hours in the till's spelling.
    void shiftSummariesAddUp_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::newRow("current") << "br_quay";
        QTest::newRow("legacy") << "br_market";
        QTest::newRow("mixed") << "br_airport";
    }

    // For each shift of the last ten days, the sales between its opening and its closing are
    // fetched and added up, and the result is compared with the summary that the service gives for
    // that shift. The three rows run the same steps with different envelopes and key names.
    void shiftSummariesAddUp()
    {
        QFETCH(QString, branch);
        namespace read = api::read;
        // With neither flag set the branch is the current till, which is the last choice in the
        // conditional expressions below.
        const bool legacy = branch == u"br_market", mixed = branch == u"br_airport";
        // Read once, so that the window of the list and the end given to a running shift come from
        // the same moment.
        const QDateTime now = QDateTime::currentDateTime();
        const auto recent = window(now.addDays(-10).toMSecsSinceEpoch(), now.toMSecsSinceEpoch());
        const api::JsonValue list = get(QStringLiteral("/shifts/branch/") + branch, recent);
        const std::vector<api::JsonValue> shifts = (legacy      ? list
                                                        : mixed ? list["data"]["sessions"]
                                                                : list["shifts"])
                                                       .items();
        QVERIFY(shifts.size() >= 5);
        int checked = 0;
        for (const api::JsonValue &shift : shifts) {
            // read::first is given the spellings of all three generations, so one line reads the
            // opening time whichever till sent it.
            const auto opened = read::instant(read::first(shift, {"openedAt", "opened_at", "startTime"}));
            if (!opened)
                continue; // a till that lost its clock at opening
            const auto closed = read::instant(read::first(shift, {"closedAt", "closed_at", "endTime"}));
            // A shift without a closing time is still running. Its end is set to a day from now,
            // so that all of its sales so far fall within the window.
            const qint64 end = closed ? closed->toMSecsSinceEpoch() : now.addDays(1).toMSecsSinceEpoch();

            // The shift's sales, as the branch lists them.
            const api::JsonValue body
                = get(QStringLiteral("/sales/branch/") + branch, window(opened->toMSecsSinceEpoch(), end));
            // Sums in cents and counts, started afresh for each shift.
            qint64 gross = 0, gst = 0, refunded = 0, salesCount = 0, refundCount = 0;
            for (const api::JsonValue &s : (legacy      ? body
                                                : mixed ? body["data"]["sales"]
                                                        : body["sales"])
                                               .items()) {
                // The tills mark refunds differently: the legacy one in the identifier, "REFUND-"
                // at its start, the current one in the status word. Both are read, and an absent
                // one becomes an empty text that matches nothing.
                const QString id
                    = read::textForm(read::first(s, {"_id", "externalId", "id"})).value_or(QString());
                const QString status
                    = read::textForm(read::first(s, {"sale_status", "saleStatus"})).value_or(QString());
                // Either mark is enough, and letter case does not matter.
                const bool refund = id.contains(u"refund", Qt::CaseInsensitive)
                    || status.contains(u"refund", Qt::CaseInsensitive);
                // Takes the first of the given keys that the sale has and turns its amount, text
                // or number, into rounded cents.
                const auto centsOf = [&s](std::initializer_list<std::string_view> keys) {
                    return qRound64(read::amount(read::first(s, keys)) * 100);
                };
                // As in the branch summary, a refund counts toward the refunded amount and the
                // number of refunds, and stays out of gross sales and tax.
                if (refund) {
                    ++refundCount;
                    refunded += centsOf({"total_refund", "totalRefund"});
                    continue;
                }
                ++salesCount;
                gross += centsOf({"subtotal"});
                gst += centsOf({"gst_amount", "gstAmount"});
            }

            // The identifier goes into a path, so it is read as text in either form: the mixed
            // till sends its sessionId as a number.
            const QString id
                = read::textForm(read::first(shift, {"id", "_id", "sessionId"})).value_or(QString());
            const api::JsonValue summary
                = get(QStringLiteral("/shifts/branch/%1/%2/summary").arg(branch, id));
            // The figures sit at a different place for each till: two levels down for the legacy
            // and current ones, at the top of the body for the mixed one.
            const api::JsonValue figures = legacy ? summary["summary"]["financials"]
                : mixed                           ? summary
                                                  : summary["data"]["sales"];
            // The legacy summary keeps its counts in an object beside the amounts; the other two
            // have both in the same object.
            const api::JsonValue counts = legacy ? summary["summary"]["stats"] : figures;
            // Hides the file's cents() inside this loop: it looks the amount up in the summary
            // under several spellings, where the other takes a value already found.
            const auto cents = [&figures](std::initializer_list<std::string_view> keys) {
                return qRound64(read::amount(read::first(figures, keys)) * 100);
            };
            // The summary must agree with the sales in all five respects: gross sales, tax,
            // refunds and the two counts. Each list of keys holds the names that the different
            // tills use for that figure.
            QCOMPARE(cents({"gross_sales", "grossSales"}), gross);
            QCOMPARE(cents({"gst_amount", "gstAmount", "tax"}), gst);
            QCOMPARE(cents({"total_refund", "totalRefund", "refunds"}), refunded);
            QCOMPARE(read::wholeNumber(read::first(counts, {"sale_count", "saleCount", "salesCount"})),
                     salesCount);
            QCOMPARE(read::wholeNumber(read::first(counts, {"refund_count", "refundCount"})), refundCount);
            ++checked;
        }
        // Shifts without an opening time were skipped above, so this makes sure that enough of
        // them were really compared.
        QVERIFY(checked >= 4);
    }

    void runningAndOfflineTills()
    {
        // The airport till went offline days ago in the middle of a shift:
        // that shift never closed and nothing was sold there since.
        const QDateTime now = QDateTime::currentDateTime();
        // Runs to a day from now, so that a sale or shift of today would be in the answers if the
        // till had sent one.
        const auto recent = window(now.addDays(-10).toMSecsSinceEpoch(), now.addDays(1).toMSecsSinceEpoch());
        const auto sessions
            = get(QStringLiteral("/shifts/branch/br_airport"), recent)["data"]["sessions"].items();
        QVERIFY(!sessions.empty());
        // The first session in the list is taken as the latest one, the shift that was running
        // when the till lost its connection. It has no end time, and its status still says
        // "Active".
        const api::JsonValue last = sessions.front();
        QVERIFY(last["endTime"].isMissing());
        QCOMPARE(last["status"].toString(), QStringLiteral("Active"));
        const auto sales = get(QStringLiteral("/sales/branch/br_airport"), recent)["data"]["sales"].items();
        QVERIFY(!sales.empty());
        qint64 lastSale = 0; // the newest readable time (a few records carry an unreadable one on purpose)
        // Keeps the largest time seen, so the result does not depend on the order in which the
        // sales are listed.
        for (const api::JsonValue &sale : sales)
            lastSale = std::max(lastSale, basicTime(sale["created_at"].toString()));
        // Without this check a list in which no time could be read would leave 0, which the next
        // line would accept as long ago.
        QVERIFY(lastSale > 0);
        QVERIFY(lastSale < now.addDays(-2).toMSecsSinceEpoch());
    }

    void expensesComeInEveryItemsShape()
    {
        const auto all = daysBeforeToday(44);
        // Collected over all three branches together: a single till need not send every shape, but
        // between them they must.
        QSet<QString> shapes;
        // Each pair is a branch and the dotted path to its list of expenses, as at() takes it.
        for (const auto &[branch, list] : {std::pair{"br_quay", "expenses"}, std::pair{"br_market", "data"},
                                           std::pair{"br_airport", "data.items"}}) {
            for (const api::JsonValue &e :
                 at(get(QStringLiteral("/expenses/branch/") + QLatin1String(branch), all),
                    QLatin1String(list))
                     .items()) {
                const api::JsonValue items = e["items"];
                // A key that is absent and a key that is null are told apart. Text is split
                // further by its trimmed content: "[" at the start means JSON in a string, nothing
                // left means empty text, and anything else is plain text.
                if (items.isMissing())
                    shapes << QStringLiteral("missing");
                else if (items.isNull())
                    shapes << QStringLiteral("null");
                else if (items.isNumber())
                    shapes << QStringLiteral("number");
                else if (items.isString())
                    shapes << (items.toString().trimmed().startsWith(u'[') ? QStringLiteral("json text")
                                   : items.toString().trimmed().isEmpty()  ? QStringLiteral("empty text")
                                                                           : QStringLiteral("plain text"));
                else if (items.isObject())
                    shapes << QStringLiteral("object");
                else if (items.isArray())
                    shapes << QStringLiteral("array");
            }
        }
        // On failure the message is the name of the shape that was not seen.
        for (const char *shape :
             {"missing", "null", "number", "json text", "empty text", "plain text", "object", "array"})
            QVERIFY2(shapes.contains(QLatin1String(shape)), shape);
    }

    // Every shape the application's readers must take is in the demo, in
    // at least one till's spelling, and carries what the readers need of it.
    void everyShapeTheReadersTake_data()
    {
        // The text is both the name of the row and the value that selects a branch in
        // everyShapeTheReadersTake, so the two lists have to be changed together.
        QTest::addColumn<QString>("shape");
        for (const char *shape : {"sale without lines",         "items count in pieces",
                                  "sale without serial",        "numeric branch",
                                  "unreadable sale time",       "sale without payment status",
                                  "amount text with blanks",    "items envelope",
                                  "bare sales array",           "product without name",
                                  "product without identifier", "expense of more than three lines",
                                  "items text of blanks",       "expense without expenseBy",
                                  "fractional quantity",        "n/a total",
                                  "shift without status",       "shift without openedAt",
                                  "payment row without method", "branch without status, flag or time",
                                  "branch seen in the future",  "company without join code"})
            QTest::newRow(shape) << QString::fromLatin1(shape);
    }

    // Looks through the demo's answers for one record of the row's shape. Where it matters, the
    // check also runs the application's reader on the record, so that a row shows both that the
    // shape is sent and that it is read as intended.
    void everyShapeTheReadersTake()
    {
        QFETCH(QString, shape);
        namespace read = api::read;
        const auto query = daysBeforeToday(44);
        // The same bounds as in the query, as numbers, for times that are worked out from an
        // identifier and not sent as a time.
        const qint64 from = QDateTime(QDate::currentDate().addDays(-44), QTime(0, 0)).toMSecsSinceEpoch();
        const qint64 to = QDateTime(QDate::currentDate(), QTime(0, 0)).toMSecsSinceEpoch();
        // An absent time is never inside. A time taken from the wrong digits would most likely
        // fall outside these 44 days, so this also tells whether the identifier was read properly.
        const auto inWindow = [&](const std::optional<QDateTime> &t) {
            return t && t->toMSecsSinceEpoch() >= from && t->toMSecsSinceEpoch() < to;
        };
        // The items are kept in a local variable because both iterators have to come from the same
        // list. An empty list gives false.
        const auto any
            = [](const api::JsonValue &list, const std::function<bool(const api::JsonValue &)> &test) {
                  const auto items = list.items();
                  return std::any_of(items.begin(), items.end(), test);
              };
        const auto sales = [&](const char *branch) {
            return get(QStringLiteral("/sales/branch/") + QLatin1String(branch), query);
        };
        const auto expenses = [&](const char *branch) {
            return get(QStringLiteral("/expenses/branch/") + QLatin1String(branch), query);
        };
        // Set by the branch that matches the row; it stays false when no record has the shape.
        bool found = false;
        if (shape == u"sale without lines") {
            // The reader takes the reported count when no lines come.
            found = any(sales("br_quay")["sales"], [](const api::JsonValue &s) {
                return s["items"].isMissing() && s["items_count"].toInteger() > 0
                    && s["total"].toDouble() > 0;
            });
        } else if (shape == u"items count in pieces") {
            // Here items_count counts pieces, not lines: a line of 2 and a line of 1 give 3. The
            // number of lines has to differ from the pieces, or the record could not show which of
            // the two is meant.
            found = any(sales("br_bakery")["items"], [](const api::JsonValue &s) {
                qint64 pieces = 0;
                for (const api::JsonValue &l : s["items"].items())
                    pieces += l["quantity"].toInteger();
                return s["items_count"].toInteger() == pieces && size_t(pieces) != s["items"].items().size();
            });
        } else if (shape == u"sale without serial") {
            // No serial ("N/A"), but the identifier still tells the time.
            found = any(sales("br_airport")["data"]["sales"], [&](const api::JsonValue &s) {
                // The first ten characters of the identifier are taken as seconds since the epoch,
                // and the time they give must lie in the window that was asked for.
                return s["sn"].isMissing() && s["serial_number"].isMissing()
                    && inWindow(QDateTime::fromSecsSinceEpoch(s["id"].toString().left(10).toLongLong()));
            });
        } else if (shape == u"numeric branch") {
            // A plain number is not a reference to a branch, so refId gives an empty text for it,
            // while textForm still gives the number as written.
            found = any(sales("br_market"), [](const api::JsonValue &s) {
                return s["branchId"].isInteger() && read::refId(s["branchId"]).isEmpty()
                    && read::textForm(s["branchId"]) == QStringLiteral("40213");
            });
        } else if (shape == u"unreadable sale time") {
            // The time falls back to the one at the start of the identifier.
            found = any(sales("br_market"), [&](const api::JsonValue &s) {
                // The written time must be unreadable, and the first thirteen characters of the
                // identifier, as milliseconds, must give a time inside the window.
                return !read::instantFromText(s["saleCreatedAt"].toString())
                    && inWindow(
                        QDateTime::fromMSecsSinceEpoch(s["externalId"].toString().left(13).toLongLong()));
            });
        } else if (shape == u"sale without payment status") {
            found = any(sales("br_airport")["data"]["sales"], [](const api::JsonValue &s) {
                return s["paymentStatus"].isMissing() && s["payment_status"].isMissing();
            });
        } else if (shape == u"amount text with blanks") {
            found = any(sales("br_market"), [](const api::JsonValue &s) {
                // The text must really have blanks around it, and its amount must not be zero,
                // because a reader that gave up and returned 0 would otherwise go unnoticed on a
                // zero amount.
                const QString text = s["total"].toString();
                return text != text.trimmed() && read::amount(s["total"]) != 0
                    && read::amount(s["total"]) == text.trimmed().toDouble();
            });
        } else if (shape == u"items envelope") {
            const api::JsonValue body = sales("br_bakery");
            // The list must be under "items" and under neither of the other tills' names, so that
            // a reader can tell this envelope from theirs.
            found = body["items"].isArray() && !body["items"].items().empty() && body["sales"].isMissing()
                && body["data"].isMissing();
        } else if (shape == u"bare sales array") {
            const api::JsonValue body = sales("br_market");
            found = body.isArray() && !body.items().empty();
        } else if (shape == u"product without name") {
            // Shown as "Unknown product"; its lines in the sales carry no name ("Item").
            const auto products = get(QStringLiteral("/analytics/top-products/branch/br_quay"),
                                      {{QStringLiteral("limit"), QStringLiteral("5")}})["data"]["products"];
            // Two things have to hold together: a ranked product with an identifier and revenue
            // but no name, and a sale line with a price but no name.
            found = any(products,
                        [](const api::JsonValue &p) {
                            return p["name"].isMissing() && !p["id"].toString().isEmpty()
                                && p["revenue"].toDouble() > 0;
                        })
                && any(sales("br_quay")["sales"], [&](const api::JsonValue &s) {
                        return any(s["items"], [](const api::JsonValue &l) {
                            return l["name"].isMissing() && l["price"].toDouble() > 0;
                        });
                    });
        } else if (shape == u"product without identifier") {
            // Among the five best sellers; merged with any other product without one.
            const auto products = get(QStringLiteral("/analytics/top-products/branch/br_bakery"),
                                      {{QStringLiteral("limit"), QStringLiteral("5")}})["data"]["products"];
            // Both spellings of the identifier have to be absent, while the name is there to show.
            found = any(products, [](const api::JsonValue &p) {
                return p["id"].isMissing() && p["_id"].isMissing() && !p["name"].toString().isEmpty();
            });
        } else if (shape == u"expense of more than three lines") {
            found = any(expenses("br_quay")["expenses"], [](const api::JsonValue &e) {
                const auto lines = e["items"].items();
                // Each line is rounded to cents before it is added: 1.5 at 2.40 gives 360. The sum
                // must match the expense's own total, so the lines beyond the third can't be
                // dropped without the difference showing.
                qint64 sum = 0;
                for (const api::JsonValue &l : lines)
                    sum += qRound64(read::amount(l["quantity"]) * read::amount(l["price"]) * 100);
                return lines.size() > 3 && sum == qRound64(e["total_amount"].toDouble() * 100);
            });
        } else if (shape == u"items text of blanks") {
            // No lines and no text.
            found = any(expenses("br_market")["data"], [](const api::JsonValue &e) {
                // The text has characters, but none is left after trimming, which sets it apart
                // from a text of length zero.
                return e["items"].isString() && !e["items"].toString().isEmpty()
                    && e["items"].toString().trimmed().isEmpty();
            });
        } else if (shape == u"expense without expenseBy") {
            found = any(expenses("br_airport")["data"]["items"], [](const api::JsonValue &e) {
                return e["expense_by"].isMissing() && e["expenseBy"].isMissing()
                    && !e["cashierUsername"].toString().isEmpty();
            });
        } else if (shape == u"fractional quantity") {
            found = any(expenses("br_quay")["expenses"], [&any](const api::JsonValue &e) {
                return any(e["items"], [](const api::JsonValue &l) {
                    // A real number such as 2.0 equals its floor and does not count; 1.5 has the
                    // floor 1 and does.
                    return l["quantity"].isReal()
                        && l["quantity"].toDouble() != std::floor(l["quantity"].toDouble())
                        && l["name"].toString() == QStringLiteral("Milk");
                });
            });
        } else if (shape == u"n/a total") {
            // Read as 0; the note of what was bought stays as text.
            found = any(expenses("br_market")["data"], [](const api::JsonValue &e) {
                // The total is text that is no number. The reader must give 0 for it, and the note
                // in "items" must still be there.
                return e["totalAmount"].toString() == QStringLiteral("n/a")
                    && read::amount(e["totalAmount"]) == 0 && !e["items"].toString().trimmed().isEmpty();
            });
        } else if (shape == u"shift without status") {
            // Closed by its closing time.
            found = any(get(QStringLiteral("/shifts/branch/br_quay"), query)["shifts"],
                        [](const api::JsonValue &s) {
                            // With no status word, a readable closing time is what tells that the
                            // shift has ended.
                            return s["status"].isMissing() && read::instant(s["closedAt"]).has_value();
                        });
        } else if (shape == u"shift without openedAt") {
            found = any(get(QStringLiteral("/shifts/branch/br_market"), query), [](const api::JsonValue &s) {
                // Any of these spellings would give the shift an opening time, so a record with
                // just one of them is turned down.
                for (const char *key : {"openedAt", "opened_at", "startedAt", "started_at", "startTime",
                                        "start_time", "createdAt", "created_at"})
                    if (!s[key].isMissing())
                        return false;
                return read::instant(s["closed_at"]).has_value();
            });
        } else if (shape == u"payment row without method") {
            // Shown as "Unknown", its takings counted like any other row.
            for (const api::JsonValue &s :
                 get(QStringLiteral("/shifts/branch/br_airport"), query)["data"]["sessions"].items()) {
                // The payment rows are in the summary and not in the list, so the sessions are
                // asked for one by one until a row of this shape turns up.
                const auto summary = get(
                    QStringLiteral("/shifts/branch/br_airport/%1/summary").arg(s["sessionId"].toInteger()));
                // The row must have takings and a count, since an empty row would not show that it
                // is included in the totals.
                if (any(summary["byPaymentMethod"], [](const api::JsonValue &row) {
                        return row["paymentMethod"].isMissing() && row["payment_method"].isMissing()
                            && row["total"].toDouble() != 0 && row["count"].toInteger() > 0;
                    })) {
                    found = true;
                    break;
                }
            }
        } else if (shape.startsWith(u"branch")) {
            const auto branches = get(QStringLiteral("/mobile/branches"),
                                      {{QStringLiteral("companyId"), QStringLiteral("cmp_northside")}});
            const QDateTime now = QDateTime::currentDateTime();
            // `found = found ||` keeps a match from an earlier branch when later ones do not have
            // the shape.
            for (const company::Branch &b : company::readBranches(branches)) {
                // With no status, flag or time there is nothing to go by and the branch must read
                // as offline. In the other shape the last contact lies ahead of now, and that must
                // not make it online either. Comparing the optional flag with false requires it to
                // be present; an absent one does not match.
                if (shape == u"branch without status, flag or time")
                    found = found
                        || (!b.status && !b.isOnline && !b.lastSeenAt && !company::isBranchOnline(b, now));
                else
                    found = found
                        || (b.lastSeenAt && *b.lastSeenAt > now && b.isOnline == false
                            && !company::isBranchOnline(b, now));
            }
        } else if (shape == u"company without join code") {
            const auto companies = company::readCompanies(get(QStringLiteral("/mobile/companies")));
            // The company still needs its name, which is what remains to identify it by.
            found = std::any_of(companies.begin(), companies.end(), [](const company::Company &c) {
                return c.code.isEmpty() && !c.name.isEmpty();
            });
        } else {
            // Catches a row whose text matches none of the branches above, such as a misspelled
            // one.
            QFAIL("no such shape");
        }
        QVERIFY(found);
    }

    void accessRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        // A branch that exists but belongs to another owner gives 403, whichever endpoint is
        // asked. One that does not exist gives 404.
        QTest::newRow("another owner's sales") << "/sales/branch/br_other" << 403;
        QTest::newRow("another owner's shifts") << "/shifts/branch/br_other" << 403;
        QTest::newRow("another owner's expenses") << "/expenses/branch/br_other" << 403;
        QTest::newRow("another owner's summary") << "/analytics/summary/branch/br_other" << 403;
        QTest::newRow("another owner's products") << "/analytics/top-products/branch/br_other" << 403;
        QTest::newRow("unknown branch") << "/sales/branch/br_nowhere" << 404;
        // A shift asked for under a branch it does not belong to gets the same 404 as one that
        // does not exist.
        QTest::newRow("another branch's shift") << "/shifts/branch/br_market/shf_1/summary" << 404;
        QTest::newRow("no such shift") << "/shifts/branch/br_quay/shf_999999/summary" << 404;
        QTest::newRow("a shift id of another form") << "/shifts/branch/br_quay/abc/summary" << 404;
    }

    void accessRules()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const auto e = thrownBy<api::ApiException>(api::guarded(m_app->client().get(path)));
        // Has to come first: the lines below read the exception, which is there only if the
        // request was refused.
        QVERIFY(e.has_value());
        QCOMPARE(e->statusCode(), status);
        QVERIFY(!e->message().isEmpty());
    }

    void everyDataCallNeedsAToken()
    {
        // A fixture of its own on the shared service, never signed in, so its requests carry no
        // session.
        AppFixture stranger(m_service->baseUrl());
        for (const char *path :
             {"/sales/branch/br_quay", "/shifts/branch/br_quay", "/shifts/branch/br_quay/shf_1/summary",
              "/expenses/branch/br_quay", "/analytics/summary/branch/br_quay",
              "/analytics/top-products/branch/br_quay"}) {
            // The refusal must arrive as the exception type for a missing sign-in and not as a
            // general error, and its status must be 401.
            const auto e = thrownBy<api::ApiUnauthorizedException>(
                api::guarded(stranger.client().get(QLatin1String(path))));
            QVERIFY2(e && e->statusCode() == 401, path);
        }
    }

    void theSameSeedGivesTheSameData()
    {
        // The history is laid out back from the day a service starts on: two
        // started on either side of midnight differ, so such a pair is made again.
        std::unique_ptr<ServiceProcess> first, second;
        // Two attempts are enough: after a pair that was split by midnight, the next midnight is a
        // day away.
        for (int attempt = 0; attempt < 2; ++attempt) {
            const QDate day = QDate::currentDate();
            first = std::make_unique<ServiceProcess>();
            second = std::make_unique<ServiceProcess>();
            // Compared after both have started. The same date before and after means that neither
            // start saw another day.
            if (QDate::currentDate() == day)
                break;
        }
        // Checked on the pair that was kept, not on one that was thrown away.
        QVERIFY(first->ok() && second->ok());
        AppFixture one(first->baseUrl());
        AppFixture other(second->baseUrl());
        signIn(one);
        signIn(other);
        for (const char *path :
             {"/sales/branch/br_quay", "/sales/branch/br_market", "/sales/branch/br_airport",
              "/sales/branch/br_bakery", "/shifts/branch/br_market", "/expenses/branch/br_airport",
              "/analytics/top-products/branch/br_bakery"}) {
            // The window covers whole days before today, so what either service may write for the
            // current day can't make the answers differ.
            const auto mine = awaitBlocking(one.client().get(QLatin1String(path), lastWeek()));
            const auto theirs = awaitBlocking(other.client().get(QLatin1String(path), lastWeek()));
            // These requests do not go through api::guarded, and two equal error bodies would pass
            // the comparison below. The status makes sure that data is being compared.
            QCOMPARE(mine.status, 200);
            QVERIFY2(mine.json.toJson() == theirs.json.toJson(), path);
        }
    }

    // With --live the tills keep reporting: Quay Street's last contact moves
    // on (awaited, with a bound), and every till's flag, status word and
    // time agree with the application's ten-minute rule. (That the sales come
    // in at the tills' own pace is shown in tst_service with a fixed clock.)
    void liveTillsReport()
    {
        // One day of history is enough here, since the case looks at the branches' state and not
        // at past sales.
        ServiceProcess live({QStringLiteral("--demo"), QStringLiteral("--live"),
                             QStringLiteral("--history-days"), QStringLiteral("1")});
        QVERIFY(live.ok());
        AppFixture f(live.baseUrl());
        signIn(f);
        // Asks the service anew at each call, so that successive calls can see a till's last
        // contact move.
        const auto branches = [&f](const char *company) {
            return company::readBranches(
                awaitBlocking(f.client().get(QStringLiteral("/mobile/branches"),
                                             {{QStringLiteral("companyId"), QLatin1String(company)}}))
                    .json);
        };
        // Gives an invalid time when the branch is not listed or has no last contact, which the
        // check on the first reading catches.
        const auto quaySeen = [&] {
            for (const company::Branch &b : branches("cmp_harbour"))
                if (b.id == u"br_quay")
                    return b.lastSeenAt.value_or(QDateTime());
            return QDateTime();
        };
        const QDateTime first = quaySeen();
        QVERIFY(first.isValid());
        // The macro evaluates its expression again at each try, and each evaluation makes a new
        // request. It stops as soon as the time has moved on and fails after 15 seconds.
        QTRY_VERIFY_WITH_TIMEOUT(quaySeen() > first, 15000);

        for (const char *company : {"cmp_harbour", "cmp_northside"}) {
            for (const company::Branch &b : branches(company)) {
                // Read for each branch after the list has arrived, so that a contact made just
                // before the answer does not lie in the future.
                const QDateTime now = QDateTime::currentDateTime();
                // Recent means from 0 up to and including 600000 milliseconds ago. A contact in
                // the future gives a negative distance and is not recent, and a missing one is not
                // recent either.
                const bool recent = b.lastSeenAt && b.lastSeenAt->msecsTo(now) >= 0
                    && b.lastSeenAt->msecsTo(now) <= 10 * 60 * 1000;
                QCOMPARE(company::isBranchOnline(b, now), recent);
                // Not every till sends the flag or the status word, so each is compared only where
                // it is present.
                if (b.isOnline)
                    QCOMPARE(*b.isOnline, recent);
                // "online" and "connected", in any letter case, are the words that mean the till
                // is in contact; any other word must go with a contact that is not recent.
                if (b.status)
                    QCOMPARE(QStringList({"online", "connected"}).contains(b.status->toLower()), recent);
            }
        }
    }

    void servesHttps()
    {
        // Holds the certificate and key files that the service is started with, so it is declared
        // before the service and outlives it.
        const test::TestCertificate certs;
        QVERIFY(certs.ok());
        ServiceProcess tls({QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("1"),
                            QStringLiteral("--tls-cert"), certs.certFile, QStringLiteral("--tls-key"),
                            certs.keyFile});
        QVERIFY(tls.ok());
        QCOMPARE(tls.baseUrl().scheme(), QStringLiteral("https"));
        AppFixture f(tls.baseUrl());
        // Starts from the default configuration and adds the test's certificate as an authority,
        // so that the server's certificate is still verified and not waved through. The change
        // applies to this copy alone until it is given to the client.
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(certs.certificate);
        // Has to come before the sign-in, which is the first request that goes over TLS.
        f.client().setSslConfiguration(trusted);
        signIn(f);
        QVERIFY(!awaitBlocking(f.client().get(QStringLiteral("/mobile/companies"))).json.items().empty());
    }
};

// Runs the cases with a core application object: they need an event loop for the network, but no
// display.
QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
