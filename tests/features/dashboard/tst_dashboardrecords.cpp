// The analytics summary and top-product records: the strict number reading,
// the answer shapes, the net total and the merges.
#include "api/JsonRead.h"
#include "features/dashboard/Records.h"

#include <QtTest>

#include <limits>

using namespace tarnvale;
using namespace tarnvale::dashboard;

// Checks how a server's JSON answer becomes a SalesSummary or a list of TopProduct, and how
// several of those are then summed or merged. Fixture text goes through parse() into the readers,
// while the arithmetic tests build their records directly with summary() and product(). Most tests
// are pairs: a _data method fills a table and the method of the same base name runs once per row.
// The column types are declared as metatypes because Qt Test stores the cells by metatype. Product
// lists are compared as text made by describe().
Q_DECLARE_METATYPE(tarnvale::dashboard::SalesSummary)
Q_DECLARE_METATYPE(tarnvale::dashboard::TopProduct)
Q_DECLARE_METATYPE(std::vector<tarnvale::dashboard::TopProduct>)
Q_DECLARE_METATYPE(std::vector<qint64>)

namespace {

// Aborts the whole run on text that is not JSON, so a mistyped fixture cannot pass for a reader's
// refusal in the tests that expect a ReadError.
api::JsonValue parse(const QByteArray &text)
{
    const auto v = api::JsonValue::parse(text);
    if (!v)
        qFatal("bad fixture: %s", text.constData());
    return *v;
}

// A summary answer around the given financials and stats members.
QByteArray summaryBody(const QByteArray &financials, const QByteArray &stats = "{}")
{
    // Both arguments are spliced in as raw JSON, so each must be a complete value.
    // summaryBody("{}") gives {"success":true,"data":{"financials":{},"stats":{}}}.
    return R"({"success":true,"data":{"financials":)" + financials + R"(,"stats":)" + stats + "}}";
}

// The values initialise SalesSummary by position. Seven doubles in a row mean that a swapped pair
// still compiles, so keep this order in step with the record's fields.
SalesSummary summary(double subtotal, double gst, double service, double discount, double delivery,
                     double other, double refund, qint64 count = 0)
{
    return {subtotal, gst, service, discount, delivery, other, refund, count};
}

// Cost and profit default to 0, which is also what the reader is expected to give when the answer
// leaves them out.
TopProduct product(QString id, QString name, double quantity, double revenue, double cost = 0,
                   double profit = 0)
{
    return {std::move(id), std::move(name), quantity, revenue, cost, profit};
}

// Turns a list into one line of text, so that a failed comparison prints both lists whole. arg()
// writes a double with six significant digits by default, so figures that differ only beyond those
// compare as equal here.
QString describe(const std::vector<TopProduct> &list)
{
    QStringList parts;
    for (const TopProduct &p : list)
        parts << QStringLiteral("%1/%2 q%3 r%4 c%5 p%6")
                     .arg(p.id, p.name)
                     .arg(p.quantity)
                     .arg(p.revenue)
                     .arg(p.cost)
                     .arg(p.profit);
    // An empty list gives an empty string, which no list with a product in it can match, since the
    // separators and letters are written even for blank fields.
    return parts.join(QStringLiteral("; "));
}

} // namespace

// Qt Test calls the private slots in the order declared and pairs each _data slot with its test.
// The class keeps no fields, so no row depends on an earlier one.
class TestDashboardRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void summaryReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<SalesSummary>("expected");
        QTest::newRow("every field") << summaryBody(
            R"({"subtotal":1000,"gst_amount":160.5,"service_charge":50,"discount_amount":100,)"
            R"("delivery_charges":30,"other_charges":10,"total_refund":20})",
            R"({"sales_count":12})") << summary(1000, 160.5, 50, 100, 30, 10, 20, 12);
        // The plural spelling is read when the singular is absent; the two rows after it settle
        // which one wins when both are sent.
        QTest::newRow("service_charges alias")
            << summaryBody(R"({"service_charges":40})") << summary(0, 0, 40, 0, 0, 0, 0);
        QTest::newRow("service_charge before its alias")
            << summaryBody(R"({"service_charge":15,"service_charges":40})") << summary(0, 0, 15, 0, 0, 0, 0);
        QTest::newRow("null service_charge gives way to the alias")
            << summaryBody(R"({"service_charge":null,"service_charges":40})")
            << summary(0, 0, 40, 0, 0, 0, 0);
        // A wrong type among the amounts is not an error: text, a boolean, a list and an object
        // each read as 0. The text "1200" is not converted to 1200.
        QTest::newRow("numeric strings and other types read as 0") << summaryBody(
            R"({"subtotal":"1200","gst_amount":true,"total_refund":[5],"other_charges":{"a":1}})")
                                                                   << summary(0, 0, 0, 0, 0, 0, 0);
        // Being present and not null decides which spelling is read, before its type is looked at.
        // The text "40" is therefore chosen, reads as 0, and the usable 40 beside it is ignored.
        QTest::newRow("a present string hides its alias")
            << summaryBody(R"({"service_charge":"40","service_charges":40})") << summary(0, 0, 0, 0, 0, 0, 0);
        QTest::newRow("real sales_count cut towards zero")
            << summaryBody("{}", R"({"sales_count":7.9})") << summary(0, 0, 0, 0, 0, 0, 0, 7);
        // Cutting towards zero gives -2; rounding down would give -3.
        QTest::newRow("negative real sales_count cut towards zero")
            << summaryBody("{}", R"({"sales_count":-2.5})") << summary(0, 0, 0, 0, 0, 0, 0, -2);
        QTest::newRow("null sales_count")
            << summaryBody("{}", R"({"sales_count":null})") << summary(0, 0, 0, 0, 0, 0, 0);
        QTest::newRow("empty objects") << summaryBody("{}") << SalesSummary{};
        // The limit is tested from both sides: 1e15 is kept, while 1e308 and -2e15 are replaced by
        // 0 rather than clamped or refused.
        QTest::newRow("beyond any amount reads as 0")
            << summaryBody(R"({"subtotal":1e308,"total_refund":-2e15,"gst_amount":1e15})")
            << summary(0, 1e15, 0, 0, 0, 0, 0);
    }

    void summaryReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(SalesSummary, expected);
        const SalesSummary s = readSalesSummary(parse(body));
        // Fields are compared one by one so that a failure names the field. QCOMPARE allows
        // doubles a tiny relative difference, but against an expected 0 only zero itself passes.
        QCOMPARE(s.subtotal, expected.subtotal);
        QCOMPARE(s.gstAmount, expected.gstAmount);
        QCOMPARE(s.serviceCharges, expected.serviceCharges);
        QCOMPARE(s.discountAmount, expected.discountAmount);
        QCOMPARE(s.deliveryCharges, expected.deliveryCharges);
        QCOMPARE(s.otherCharges, expected.otherCharges);
        QCOMPARE(s.totalRefund, expected.totalRefund);
        QCOMPARE(s.salesCount, expected.salesCount);
    }

    // A missing or mistyped container refuses the whole answer, unlike a mistyped amount inside
    // financials, which reads as 0.
    void summaryOfTheWrongShapeFails_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a list") << QByteArray("[]");
        QTest::newRow("no data") << QByteArray(R"({"success":true})");
        QTest::newRow("data a list") << QByteArray(R"({"data":[]})");
        QTest::newRow("no financials") << QByteArray(R"({"data":{"stats":{}}})");
        QTest::newRow("stats null") << QByteArray(R"({"data":{"financials":{},"stats":null}})");
        QTest::newRow("financials a number") << QByteArray(R"({"data":{"financials":5,"stats":{}}})");
        // The count is stricter than the amounts: null gives 0 and a real number is cut, but text
        // or a boolean throws.
        QTest::newRow("sales_count as text") << summaryBody("{}", R"({"sales_count":"7"})");
        QTest::newRow("sales_count a boolean") << summaryBody("{}", R"({"sales_count":true})");
    }

    void summaryOfTheWrongShapeFails()
    {
        QFETCH(QByteArray, body);
        // Passes only on a ReadError or a type derived from it; another exception, or a normal
        // return, fails the row.
        QVERIFY_THROWS_EXCEPTION(api::ReadError, readSalesSummary(parse(body)));
    }

    void netTotal_data()
    {
        QTest::addColumn<SalesSummary>("s");
        QTest::addColumn<double>("net");
        // 1000 + 160 + 50 + 0 + 10 is 1220, less the discount of 100 and the refund of 20 gives
        // 1100.
        QTest::newRow("1,100.00") << summary(1000, 160, 50, 100, 0, 10, 20) << 1100.0;
        // Delivery is added and the other two are taken off: 200 + 30 - 25 - 5 = 200.
        QTest::newRow("delivery counts, refunds and discounts do not")
            << summary(200, 0, 0, 25, 30, 0, 5) << 200.0;
        QTest::newRow("empty") << SalesSummary{} << 0.0;
    }

    void netTotal()
    {
        QFETCH(SalesSummary, s);
        QFETCH(double, net);
        // The qualifier is needed because inside this class a plain netTotal names the test slot,
        // which hides the function being tested.
        QCOMPARE(dashboard::netTotal(s), net);
    }

    void summariesAreSummedFieldByField()
    {
        // Each field has its own digit, so a sum put in the wrong field shows up: the third must
        // be 3 + 30 = 33. The blank summary adds nothing.
        const SalesSummary sum = sumSummaries(
            {summary(1, 2, 3, 4, 5, 6, 7, 8), summary(10, 20, 30, 40, 50, 60, 70, 80), SalesSummary{}});
        QCOMPARE(sum, summary(11, 22, 33, 44, 55, 66, 77, 88));
        QCOMPARE(sumSummaries({}), SalesSummary{});
    }

    // Counts from a broken answer: each sum stops at an end of the range.
    void salesCountsStopAtTheEnds_data()
    {
        QTest::addColumn<std::vector<qint64>>("counts");
        QTest::addColumn<qint64>("sum");
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        QTest::newRow("ordinary") << std::vector<qint64>{8, 80, -3} << qint64(85);
        QTest::newRow("up to the largest") << std::vector<qint64>{kMax - 1, 1} << kMax;
        // The exact sum, 18e18, is past the qint64 maximum of about 9.22e18. Plain signed addition
        // would overflow, which C++ leaves undefined, so the sum has to stop before it happens.
        QTest::newRow("beyond the largest")
            << std::vector<qint64>{9'000'000'000'000'000'000, 9'000'000'000'000'000'000} << kMax;
        QTest::newRow("below the smallest")
            << std::vector<qint64>{-9'000'000'000'000'000'000, -9'000'000'000'000'000'000} << kMin;
        // The stop applies at each addition, not to the final total: kMax + 1 stays at kMax, and
        // -1 then gives kMax - 1. Adding in another order could give kMax.
        QTest::newRow("back from the end, in order") << std::vector<qint64>{kMax, 1, -1} << kMax - 1;
    }

    void salesCountsStopAtTheEnds()
    {
        QFETCH(std::vector<qint64>, counts);
        QFETCH(qint64, sum);
        std::vector<SalesSummary> summaries;
        for (qint64 n : counts)
            summaries.push_back(summary(1, 0, 0, 0, 0, 0, 0, n));
        const SalesSummary total = sumSummaries(summaries);
        QCOMPARE(total.salesCount, sum);
        // Each summary carries a subtotal of 1, so this shows that a count stopped at an end does
        // not keep the other fields from being summed.
        QCOMPARE(total.subtotal, double(counts.size()));
    }

    void topProductsReading_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<std::vector<TopProduct>>("expected");
        // Reading keeps the order of the answer and does not rank: Tea with revenue 10 stays ahead
        // of Cake with 90. Ranking is left to mergeTopProducts().
        QTest::newRow("in the order sent")
            << QByteArray(R"({"data":{"products":[{"_id":"p2","name":"Tea","quantity":1,"revenue":10,)"
                          R"("cost":4,"profit":6},{"id":"p1","name":"Cake","quantity":2.5,"revenue":90}]}})")
            << std::vector{product("p2", "Tea", 1, 10, 4, 6), product("p1", "Cake", 2.5, 90)};
        QTest::newRow("_id before id")
            << QByteArray(R"({"data":{"products":[{"_id":"a","id":"b","name":"X"}]}})")
            << std::vector{product("a", "X", 0, 0)};
        QTest::newRow("null _id gives way to id")
            << QByteArray(R"({"data":{"products":[{"_id":null,"id":"b","name":"X"}]}})")
            << std::vector{product("b", "X", 0, 0)};
        // A missing id stays empty, which the merge later takes as a sign to match by name, while
        // a missing name gets a fixed text.
        QTest::newRow("no id, no name") << QByteArray(R"({"data":{"products":[{"quantity":3}]}})")
                                        << std::vector{product("", "Unknown product", 3, 0)};
        QTest::newRow("numeric strings read as 0")
            << QByteArray(R"({"data":{"products":[{"id":"p","name":"N","quantity":"3","revenue":"9"}]}})")
            << std::vector{product("p", "N", 0, 0)};
        // The list itself may be absent or null and then counts as empty, though the data object
        // around it must be there.
        QTest::newRow("no products") << QByteArray(R"({"data":{}})") << std::vector<TopProduct>{};
        QTest::newRow("null products")
            << QByteArray(R"({"data":{"products":null}})") << std::vector<TopProduct>{};
        // Five were asked for; the rest is not read, an odd sixth included.
        QTest::newRow("more than asked for")
            << QByteArray(R"({"data":{"products":[{"id":"1"},{"id":"2"},{"id":"3"},{"id":"4"},{"id":"5"},7,{"id":"6"}]}})")
            << std::vector{product("1", "Unknown product", 0, 0), product("2", "Unknown product", 0, 0),
                           product("3", "Unknown product", 0, 0), product("4", "Unknown product", 0, 0),
                           product("5", "Unknown product", 0, 0)};
    }

    void topProductsReading()
    {
        QFETCH(QByteArray, body);
        QFETCH(std::vector<TopProduct>, expected);
        QCOMPARE(describe(readTopProducts(parse(body))), describe(expected));
    }

    void topProductsOfTheWrongShapeFail_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("a list") << QByteArray(R"([])");
        QTest::newRow("data null") << QByteArray(R"({"data":null})");
        QTest::newRow("products an object") << QByteArray(R"({"data":{"products":{}}})");
        QTest::newRow("an element not an object") << QByteArray(R"({"data":{"products":["p1"]}})");
        // An id or name of the wrong type refuses the whole answer, whereas a quantity or revenue
        // of the wrong type reads as 0.
        QTest::newRow("a numeric _id") << QByteArray(R"({"data":{"products":[{"_id":5,"name":"X"}]}})");
        QTest::newRow("a numeric id") << QByteArray(R"({"data":{"products":[{"id":5,"name":"X"}]}})");
        QTest::newRow("a numeric name") << QByteArray(R"({"data":{"products":[{"id":"p","name":7}]}})");
    }

    void topProductsOfTheWrongShapeFail()
    {
        QFETCH(QByteArray, body);
        QVERIFY_THROWS_EXCEPTION(api::ReadError, readTopProducts(parse(body)));
    }

    void merge_data()
    {
        QTest::addColumn<std::vector<TopProduct>>("input");
        QTest::addColumn<std::vector<TopProduct>>("expected");
        // Both p1 entries add up in every figure: 3 + 2 = 5, 300 + 200 = 500, 90 + 60 = 150 and
        // 210 + 140 = 350. The name seen first, Latte, is kept.
        QTest::newRow("one product of two branches")
            << std::vector{product("p1", "Latte", 3, 300, 90, 210), product("p2", "Tea", 1, 50),
                           product("p1", "Caffe Latte", 2, 200, 60, 140)}
            << std::vector{product("p1", "Latte", 5, 500, 150, 350), product("p2", "Tea", 1, 50)};
        // The result is sorted by falling revenue and cut to five, so A with 10 and E with 20 drop
        // out.
        QTest::newRow("seven products keep the five highest")
            << std::vector{product("a", "A", 1, 10), product("b", "B", 1, 70), product("c", "C", 1, 30),
                           product("d", "D", 1, 60), product("e", "E", 1, 20), product("f", "F", 1, 50),
                           product("g", "G", 1, 40)}
            << std::vector{product("b", "B", 1, 70), product("d", "D", 1, 60), product("f", "F", 1, 50),
                           product("g", "G", 1, 40), product("c", "C", 1, 30)};
        // Ranking comes after adding up: each Scone alone, at 20, is below Muffin's 30, but
        // together they reach 40 and lead.
        QTest::newRow("without an id, by name")
            << std::vector{product("", "Scone", 1, 20), product("", "Muffin", 2, 30),
                           product("", "Scone", 1, 20)}
            << std::vector{product("", "Scone", 2, 40), product("", "Muffin", 2, 30)};
        // The id "Tea" and the name "Tea" are different keys, so a product without an id cannot be
        // added to one whose id happens to equal its name.
        QTest::newRow("an id and a name never meet")
            << std::vector{product("Tea", "Green tea", 1, 20), product("", "Tea", 1, 10)}
            << std::vector{product("Tea", "Green tea", 1, 20), product("", "Tea", 1, 10)};
        // The sort must be stable: x and y tie at 10 and stay in input order behind z.
        QTest::newRow("equal revenue keeps the order first seen")
            << std::vector{product("x", "X", 1, 10), product("y", "Y", 1, 10), product("z", "Z", 1, 20)}
            << std::vector{product("z", "Z", 1, 20), product("x", "X", 1, 10), product("y", "Y", 1, 10)};
        QTest::newRow("nothing") << std::vector<TopProduct>{} << std::vector<TopProduct>{};
    }

    void merge()
    {
        QFETCH(std::vector<TopProduct>, input);
        QFETCH(std::vector<TopProduct>, expected);
        QCOMPARE(describe(mergeTopProducts(input)), describe(expected));
    }
};

// Runs without a GUI application, so no display is needed. The .moc include below is required
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestDashboardRecords)
#include "tst_dashboardrecords.moc"
