// The branches' figures as the reference service answers them over real
// HTTP on loopback: each till generation's spelling, windows, analytics that
// agree with the sales, shift summaries, access rules and determinism.
#include "AppFixture.h"
#include "ServiceProcess.h"
#include "TestCertificate.h"
#include "api/ApiException.h"
#include "features/settings/BusinessDay.h"

#include <QtTest>

using namespace tarnvale;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ServiceProcess;
using test::thrownBy;

namespace {

// The value at a dotted path ("data.sales"); "" is the value itself.
api::JsonValue at(const api::JsonValue &root, const QString &path)
{
    api::JsonValue v = root;
    for (const QString &key : path.split(QLatin1Char('.'), Qt::SkipEmptyParts))
        v = v[key.toStdString()];
    return v;
}

QString wire(qint64 ms)
{
    return settings::toWireTime(QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC));
}

api::ApiClient::Query window(qint64 from, qint64 to)
{
    return {{QStringLiteral("start"), wire(from)}, {QStringLiteral("end"), wire(to)}};
}

// Whole days before today (local), which every service started today has
// written in full.
api::ApiClient::Query daysBeforeToday(int days)
{
    const QDateTime today(QDate::currentDate(), QTime(0, 0));
    return window(today.addDays(-days).toMSecsSinceEpoch(), today.toMSecsSinceEpoch());
}

api::ApiClient::Query lastWeek()
{
    return daysBeforeToday(7);
}

api::ApiClient::Query lastTwoWeeks()
{
    return daysBeforeToday(14);
}

// 20240501T010000Z
qint64 basicTime(const QString &text)
{
    QDateTime t = QDateTime::fromString(text, QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    t.setTimeSpec(Qt::UTC);
    return t.toMSecsSinceEpoch();
}

qint64 cents(const api::JsonValue &v)
{
    return v.isString() ? qRound64(v.toString().toDouble() * 100) : qRound64(v.toDouble() * 100);
}

void signIn(AppFixture &f)
{
    awaitBlocking(f.context->auth().signIn(QStringLiteral("demo@tarnvale.example"),
                                           QStringLiteral("tarnvale-demo"), false));
    QCOMPARE(f.context->auth().state().status, auth::AuthStatus::authenticated);
}

struct CurrentSale {
    qint64 createdMs;
    bool refund;
    qint64 subtotal, gst, service, discount, delivery, other, refunded;
};

} // namespace

class TestReports : public QObject {
    Q_OBJECT

    std::unique_ptr<ServiceProcess> m_service;
    std::unique_ptr<AppFixture> m_app;

    api::JsonValue get(const QString &path, const api::ApiClient::Query &query = {})
    {
        const api::ApiResponse r = awaitBlocking(api::guarded(m_app->client().get(path, query)));
        return r.json;
    }

    // The current till's sales of a window, read back into plain numbers.
    std::vector<CurrentSale> quaySales(const api::ApiClient::Query &query)
    {
        std::vector<CurrentSale> out;
        for (const api::JsonValue &s : get(QStringLiteral("/sales/branch/br_quay"), query)["sales"].items()) {
            const QDateTime created = QDateTime::fromString(s["created_at"].toString(), Qt::ISODateWithMs);
            out.push_back({created.toMSecsSinceEpoch(), s["sale_status"].toString().contains(u"refund"),
                           cents(s["subtotal"]), cents(s["gst_amount"]), cents(s["service_charge"]),
                           cents(s["discount_amount"]), cents(s["delivery_charges"]),
                           cents(s["other_charges"]), cents(s["total_refund"])});
        }
        return out;
    }

private Q_SLOTS:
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
        QTest::newRow("sales, legacy")
            << "/sales/branch/br_market"
            << "data" << QStringList{"externalId", "serialNumber",   "saleCreatedAt",
                                     "itemsCount", "serviceCharges", "paymentStatus"}
            << "total";
        QTest::newRow("sales, mixed")
            << "/sales/branch/br_airport"
            << "data.sales" << QStringList{"id", "sn", "created_at", "service_fee", "paymentStatus"} << "";
        QTest::newRow("shifts, current")
            << "/shifts/branch/br_quay"
            << "shifts" << QStringList{"id", "openedAt", "closedAt", "openingCash", "status"} << "";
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

    void spellings()
    {
        QFETCH(QString, path);
        QFETCH(QString, list);
        QFETCH(QStringList, keys);
        QFETCH(QString, textAmount);
        const QDateTime today(QDate::currentDate(), QTime(0, 0));
        const api::JsonValue items = at(
            get(path, window(today.addDays(-14).toMSecsSinceEpoch(), today.addDays(1).toMSecsSinceEpoch())),
            list);
        QVERIFY(items.isArray());
        QVERIFY(!items.items().empty());
        const api::JsonValue first = items.items().front();
        for (const QString &key : keys)
            QVERIFY2(!first[key.toStdString()].isMissing(), qPrintable(key));
        if (!textAmount.isEmpty())
            QVERIFY(first[textAmount.toStdString()].isString());
    }

    void legacySalesEmbedTheirBranchAndTellRefundsByTheirId()
    {
        bool refundSeen = false;
        for (const api::JsonValue &s :
             get(QStringLiteral("/sales/branch/br_market"), lastTwoWeeks())["data"].items()) {
            QCOMPARE(s["branchId"]["_id"].toString(), QStringLiteral("br_market"));
            const QString id = s["externalId"].toString();
            if (id.startsWith(u"REFUND-")) {
                refundSeen = true;
                QVERIFY(s["total"].toString().startsWith(u'-'));
                continue;
            }
            // A clock reading in milliseconds, then letters.
            QVERIFY2(QRegularExpression(QStringLiteral("^\\d{13}[A-Z]{3}$")).match(id).hasMatch(),
                     qPrintable(id));
            QCOMPARE(QDateTime::fromString(s["saleCreatedAt"].toString(), Qt::ISODate).toMSecsSinceEpoch(),
                     id.left(13).toLongLong() / 1000 * 1000);
        }
        QVERIFY(refundSeen); // about 2 % of the sales
    }

    // start <= created < end, with the application's own wire form.
    void salesStayInsideTheWindow()
    {
        const std::vector<CurrentSale> week = quaySales(lastWeek());
        QVERIFY(week.size() > 100);
        for (size_t i = 1; i < week.size(); ++i)
            QVERIFY(week[i - 1].createdMs >= week[i].createdMs); // newest first
        const qint64 t = week[week.size() / 2].createdMs;
        const std::vector<CurrentSale> atStart = quaySales(window(t, t + 1));
        QVERIFY(!atStart.empty());
        for (const CurrentSale &s : atStart)
            QCOMPARE(s.createdMs, t);
        for (const CurrentSale &s : quaySales(window(t - 1, t)))
            QCOMPARE(s.createdMs, t - 1); // a sale at the end is left out
        for (const CurrentSale &s : quaySales(window(t - 3600000, t)))
            QVERIFY(s.createdMs >= t - 3600000 && s.createdMs < t);
    }

    void windowsMustBeInstants()
    {
        const auto e = thrownBy<api::ApiException>(
            api::guarded(m_app->client().get(QStringLiteral("/sales/branch/br_quay"),
                                             {{QStringLiteral("start"), QStringLiteral("yesterday")}})));
        QVERIFY(e && e->statusCode() == 400);
        QVERIFY(e->message().contains(u"start"));
    }

    // The analytics summary is the sum of the window's sales.
    void summaryAgreesWithTheSales()
    {
        const api::ApiClient::Query query = lastWeek();
        CurrentSale sum{};
        qint64 sales = 0;
        for (const CurrentSale &s : quaySales(query)) {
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
        const api::JsonValue data = get(QStringLiteral("/analytics/summary/branch/br_quay"), query)["data"];
        const api::JsonValue f = data["financials"];
        QCOMPARE(cents(f["subtotal"]), sum.subtotal);
        QCOMPARE(cents(f["gst_amount"]), sum.gst);
        QCOMPARE(cents(f["service_charge"]), sum.service);
        QCOMPARE(cents(f["discount_amount"]), sum.discount);
        QCOMPARE(cents(f["delivery_charges"]), sum.delivery);
        QCOMPARE(cents(f["other_charges"]), sum.other);
        QCOMPARE(cents(f["total_refund"]), sum.refunded);
        QVERIFY(data["stats"]["sales_count"].isInteger());
        QCOMPARE(data["stats"]["sales_count"].toInteger(), sales);

        // The older analytics spell the service charge in the plural.
        const api::JsonValue legacy = get(QStringLiteral("/analytics/summary/branch/br_market"), query);
        QVERIFY(legacy["data"]["financials"]["service_charges"].isNumber());
        QVERIFY(legacy["data"]["financials"]["service_charge"].isMissing());
    }

    void topProductsAreRankedByRevenue()
    {
        api::ApiClient::Query query = lastWeek();
        query.append({QStringLiteral("limit"), QStringLiteral("5")});
        const std::vector<api::JsonValue> products
            = get(QStringLiteral("/analytics/top-products/branch/br_quay"), query)["data"]["products"]
                  .items();
        QCOMPARE(products.size(), size_t(5));
        for (size_t i = 1; i < products.size(); ++i)
            QVERIFY(cents(products[i - 1]["revenue"]) >= cents(products[i]["revenue"]));

        // The best seller's revenue is what its lines in the window's sales add up to.
        const QString best = products.front()["name"].toString();
        qint64 revenue = 0;
        for (const api::JsonValue &s :
             get(QStringLiteral("/sales/branch/br_quay"), lastWeek())["sales"].items()) {
            if (s["sale_status"].toString().contains(u"refund"))
                continue;
            for (const api::JsonValue &line : s["items"].items())
                if (line["name"].toString() == best)
                    revenue += cents(line["total"]);
        }
        QCOMPARE(cents(products.front()["revenue"]), revenue);
        const api::JsonValue p = products.front();
        QCOMPARE(cents(p["profit"]), cents(p["revenue"]) - cents(p["cost"]));

        // Without a window: all time. The legacy branch names the key "_id".
        const auto allTime = get(QStringLiteral("/analytics/top-products/branch/br_market"),
                                 {{QStringLiteral("limit"), QStringLiteral("3")}})["data"]["products"]
                                 .items();
        QCOMPARE(allTime.size(), size_t(3));
        QVERIFY(allTime.front()["_id"].isString());

        const auto e = thrownBy<api::ApiException>(
            api::guarded(m_app->client().get(QStringLiteral("/analytics/top-products/branch/br_quay"),
                                             {{QStringLiteral("limit"), QStringLiteral("0")}})));
        QVERIFY(e && e->statusCode() == 400);
    }

    // Each listed shift has a summary whose figures hold together.
    void shiftSummariesAddUp_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("list");
        QTest::addColumn<QString>("idKey");
        QTest::newRow("current") << "br_quay"
                                 << "shifts"
                                 << "id";
        QTest::newRow("legacy") << "br_market"
                                << ""
                                << "_id";
        QTest::newRow("mixed") << "br_airport"
                               << "data.sessions"
                               << "sessionId";
    }

    void shiftSummariesAddUp()
    {
        QFETCH(QString, branch);
        QFETCH(QString, list);
        QFETCH(QString, idKey);
        const std::vector<api::JsonValue> shifts
            = at(get(QStringLiteral("/shifts/branch/") + branch, lastWeek()), list).items();
        QVERIFY(!shifts.empty());
        for (const api::JsonValue &shift : shifts) {
            const api::JsonValue id = shift[idKey.toStdString()];
            const QString text = id.isString() ? id.toString() : QString::number(id.toInteger());
            const api::JsonValue body = get(QStringLiteral("/shifts/branch/%1/%2/summary").arg(branch, text));
            // Whatever the spelling: gross + charges - discounts - refunds = net, where net is sent.
            const api::JsonValue root = body["data"].isObject() ? body["data"]
                : body["summary"].isObject()                    ? body["summary"]
                                                                : body;
            const api::JsonValue fin = root["sales"].isObject() ? root["sales"]
                : root["financials"].isObject()                 ? root["financials"]
                                                                : root;
            const auto first = [&fin](std::initializer_list<const char *> keys) {
                for (const char *k : keys)
                    if (!fin[k].isMissing())
                        return cents(fin[k]);
                return qint64(0);
            };
            const qint64 net = first({"net_sales", "netSales"});
            const qint64 derived = first({"gross_sales", "grossSales"})
                + first({"gst_amount", "gstAmount", "tax"})
                + first({"service_charges", "serviceCharge", "serviceCharges"})
                + first({"delivery_charges", "deliveryCharges"}) + first({"other_charges", "otherCharges"})
                - first({"discount_amount", "discountAmount", "discounts"})
                - first({"total_refund", "totalRefund", "refunds"});
            if (net != 0)
                QCOMPARE(net, derived);
            QVERIFY(derived > 0);
        }
    }

    void runningAndOfflineTills()
    {
        // The airport till went offline days ago in the middle of a shift:
        // that shift never closed and nothing was sold there since.
        const QDateTime now = QDateTime::currentDateTime();
        const auto recent = window(now.addDays(-10).toMSecsSinceEpoch(), now.addDays(1).toMSecsSinceEpoch());
        const auto sessions
            = get(QStringLiteral("/shifts/branch/br_airport"), recent)["data"]["sessions"].items();
        QVERIFY(!sessions.empty());
        const api::JsonValue last = sessions.front();
        QVERIFY(last["endTime"].isMissing());
        QCOMPARE(last["status"].toString(), QStringLiteral("Active"));
        const auto sales = get(QStringLiteral("/sales/branch/br_airport"), recent)["data"]["sales"].items();
        QVERIFY(!sales.empty());
        const qint64 lastSale = basicTime(sales.front()["created_at"].toString());
        QVERIFY(lastSale > 0);
        QVERIFY(lastSale < now.addDays(-2).toMSecsSinceEpoch());
    }

    void expensesComeInEveryItemsShape()
    {
        const auto all = daysBeforeToday(44);
        QSet<QString> shapes;
        for (const auto &[branch, list] : {std::pair{"br_quay", "expenses"}, std::pair{"br_market", "data"},
                                           std::pair{"br_airport", "data.items"}}) {
            for (const api::JsonValue &e :
                 at(get(QStringLiteral("/expenses/branch/") + QLatin1String(branch), all),
                    QLatin1String(list))
                     .items()) {
                const api::JsonValue items = e["items"];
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
        for (const char *shape :
             {"missing", "null", "number", "json text", "empty text", "plain text", "object", "array"})
            QVERIFY2(shapes.contains(QLatin1String(shape)), shape);
    }

    void accessRules_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("status");
        QTest::newRow("another owner's sales") << "/sales/branch/br_other" << 403;
        QTest::newRow("another owner's shifts") << "/shifts/branch/br_other" << 403;
        QTest::newRow("another owner's expenses") << "/expenses/branch/br_other" << 403;
        QTest::newRow("another owner's summary") << "/analytics/summary/branch/br_other" << 403;
        QTest::newRow("another owner's products") << "/analytics/top-products/branch/br_other" << 403;
        QTest::newRow("unknown branch") << "/sales/branch/br_nowhere" << 404;
        QTest::newRow("another branch's shift") << "/shifts/branch/br_market/shf_1/summary" << 404;
        QTest::newRow("no such shift") << "/shifts/branch/br_quay/shf_999999/summary" << 404;
        QTest::newRow("a shift id of another form") << "/shifts/branch/br_quay/abc/summary" << 404;
    }

    void accessRules()
    {
        QFETCH(QString, path);
        QFETCH(int, status);
        const auto e = thrownBy<api::ApiException>(api::guarded(m_app->client().get(path)));
        QVERIFY(e.has_value());
        QCOMPARE(e->statusCode(), status);
        QVERIFY(!e->message().isEmpty());
    }

    void everyDataCallNeedsAToken()
    {
        AppFixture stranger(m_service->baseUrl());
        for (const char *path :
             {"/sales/branch/br_quay", "/shifts/branch/br_quay", "/shifts/branch/br_quay/shf_1/summary",
              "/expenses/branch/br_quay", "/analytics/summary/branch/br_quay",
              "/analytics/top-products/branch/br_quay"}) {
            const auto e = thrownBy<api::ApiUnauthorizedException>(
                api::guarded(stranger.client().get(QLatin1String(path))));
            QVERIFY2(e && e->statusCode() == 401, path);
        }
    }

    void theSameSeedGivesTheSameData()
    {
        ServiceProcess twin;
        QVERIFY(twin.ok());
        AppFixture other(twin.baseUrl());
        signIn(other);
        for (const char *path :
             {"/sales/branch/br_quay", "/sales/branch/br_market", "/sales/branch/br_airport",
              "/sales/branch/br_bakery", "/shifts/branch/br_market", "/expenses/branch/br_airport",
              "/analytics/top-products/branch/br_bakery"}) {
            const auto mine = awaitBlocking(m_app->client().get(QLatin1String(path), lastWeek()));
            const auto theirs = awaitBlocking(other.client().get(QLatin1String(path), lastWeek()));
            QCOMPARE(mine.status, 200);
            QVERIFY2(mine.json.toJson() == theirs.json.toJson(), path);
        }
    }

    void liveTillsSellAndReport()
    {
        ServiceProcess live({QStringLiteral("--demo"), QStringLiteral("--live"),
                             QStringLiteral("--history-days"), QStringLiteral("1")});
        QVERIFY(live.ok());
        AppFixture f(live.baseUrl());
        signIn(f);
        const auto count = [&f] {
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            size_t n = 0;
            for (const auto &[branch, list] : {std::pair{"br_quay", "sales"}, std::pair{"br_market", "data"},
                                               std::pair{"br_bakery", "sales"}}) {
                const auto body
                    = awaitBlocking(f.client().get(QStringLiteral("/sales/branch/") + QLatin1String(branch),
                                                   window(now - 3600000, now + 60000)));
                n += at(body.json, QLatin1String(list)).items().size();
            }
            return n;
        };
        const size_t before = count();
        QTest::qWait(9000); // two ticks
        QVERIFY(count() > before);
    }

    void servesHttps()
    {
        const test::TestCertificate certs;
        QVERIFY(certs.ok());
        ServiceProcess tls({QStringLiteral("--demo"), QStringLiteral("--history-days"), QStringLiteral("1"),
                            QStringLiteral("--tls-cert"), certs.certFile, QStringLiteral("--tls-key"),
                            certs.keyFile});
        QVERIFY(tls.ok());
        QCOMPARE(tls.baseUrl().scheme(), QStringLiteral("https"));
        AppFixture f(tls.baseUrl());
        QSslConfiguration trusted = QSslConfiguration::defaultConfiguration();
        trusted.addCaCertificate(certs.certificate);
        f.client().setSslConfiguration(trusted);
        signIn(f);
        QVERIFY(!awaitBlocking(f.client().get(QStringLiteral("/mobile/companies"))).json.items().empty());
    }
};

QTEST_GUILESS_MAIN(TestReports)
#include "tst_reports.moc"
