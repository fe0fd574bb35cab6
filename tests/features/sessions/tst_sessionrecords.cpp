// Shift records: the tolerant readers, the listed shift, the summary and
// its sections, the merge, open and closed, durations and cash variance.
#include "api/ApiException.h"
#include "api/Envelope.h"
#include "api/JsonRead.h"
#include "features/sessions/Records.h"

#include <QtTest>

#include <limits>

using namespace tarnvale;
using namespace tarnvale::sessions;
using api::JsonValue;

namespace {

// The lowest int, since a negative number of minutes already has a meaning in the duration rows.
constexpr int kNone = std::numeric_limits<int>::min();

// Parses a row's JSON and aborts the run if it is malformed, so a typing error in a test is not
// mistaken for a reader's failure.
JsonValue parse(const QByteArray &text)
{
    const std::optional<JsonValue> v = JsonValue::parse(text);
    if (!v)
        qFatal("bad JSON in a test: %s", text.constData());
    return *v;
}

QDateTime utc(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODateWithMs).toUTC();
}

// Turns an absent value into an invalid QVariant, which is what the rows expect where they say
// none.
template <typename T> QVariant optional(const std::optional<T> &v)
{
    return v ? QVariant::fromValue(*v) : QVariant();
}

// One field of a record by its name, absent values as an invalid QVariant.
QVariant fieldOf(const ShiftSession &s, const QString &field)
{
    static const QMap<QString, std::function<QVariant(const ShiftSession &)>> fields{
        {"id", [](const auto &s) { return QVariant(s.id); }},
        {"branchId", [](const auto &s) { return optional(s.branchId); }},
        {"branchName", [](const auto &s) { return optional(s.branchName); }},
        {"cashierName", [](const auto &s) { return optional(s.cashierName); }},
        {"openedAt", [](const auto &s) { return s.openedAt ? QVariant(s.openedAt->toUTC()) : QVariant(); }},
        {"closedAt", [](const auto &s) { return s.closedAt ? QVariant(s.closedAt->toUTC()) : QVariant(); }},
        {"openingCash", [](const auto &s) { return QVariant(s.openingCash); }},
        {"closingCash", [](const auto &s) { return QVariant(s.closingCash); }},
        {"expectedCash", [](const auto &s) { return QVariant(s.expectedCash); }},
        {"totalSales", [](const auto &s) { return QVariant(s.totalSales); }},
        {"ordersCount", [](const auto &s) { return QVariant(s.ordersCount); }},
        {"hasTotals", [](const auto &s) { return QVariant(s.hasTotals); }},
        {"status", [](const auto &s) { return optional(s.status); }},
    };
    // For an unknown name the map would give back an empty function, and calling that throws.
    // Aborting here names the misspelt field instead.
    if (!fields.contains(field))
        qFatal("no field %s", qPrintable(field));
    return fields.value(field)(s);
}

// The same lookup for a summary. Its figures are plain numbers, so one that was absent from the
// answer shows as 0 here and not as an invalid QVariant.
QVariant fieldOf(const ShiftSummary &y, const QString &field)
{
    static const QMap<QString, std::function<QVariant(const ShiftSummary &)>> fields{
        {"grossSales", [](const auto &y) { return QVariant(y.grossSales); }},
        {"salesTotal", [](const auto &y) { return QVariant(y.salesTotal); }},
        {"discounts", [](const auto &y) { return QVariant(y.discounts); }},
        {"gstAmount", [](const auto &y) { return QVariant(y.gstAmount); }},
        {"serviceCharges", [](const auto &y) { return QVariant(y.serviceCharges); }},
        {"deliveryCharges", [](const auto &y) { return QVariant(y.deliveryCharges); }},
        {"otherCharges", [](const auto &y) { return QVariant(y.otherCharges); }},
        {"refunds", [](const auto &y) { return QVariant(y.refunds); }},
        {"netSales", [](const auto &y) { return QVariant(y.netSales); }},
        {"transactions", [](const auto &y) { return QVariant(y.transactions); }},
        {"salesCount", [](const auto &y) { return QVariant(y.salesCount); }},
        {"refundCount", [](const auto &y) { return QVariant(y.refundCount); }},
        {"customersTotal", [](const auto &y) { return QVariant(y.customersTotal); }},
        {"customersOpeningBalance", [](const auto &y) { return QVariant(y.customersOpeningBalance); }},
        {"suppliersReturns", [](const auto &y) { return QVariant(y.suppliersReturns); }},
        {"suppliersOpeningBalance", [](const auto &y) { return QVariant(y.suppliersOpeningBalance); }},
        {"wagesPaymentCount", [](const auto &y) { return QVariant(y.wagesPaymentCount); }},
        {"wagesTotalPaid", [](const auto &y) { return QVariant(y.wagesTotalPaid); }},
        {"expenseCount", [](const auto &y) { return QVariant(y.expenseCount); }},
        {"expensesTotal", [](const auto &y) { return QVariant(y.expensesTotal); }},
        {"openingCash", [](const auto &y) { return QVariant(y.openingCash); }},
        {"closingCash", [](const auto &y) { return QVariant(y.closingCash); }},
        {"expectedCash", [](const auto &y) { return QVariant(y.expectedCash); }},
    };
    if (!fields.contains(field))
        qFatal("no field %s", qPrintable(field));
    return fields.value(field)(y);
}

// "method count total" per line, for comparing payment lines at a glance.
QStringList lines(const std::vector<PaymentMethodTotal> &totals)
{
    QStringList out;
    for (const PaymentMethodTotal &t : totals)
        out << QStringLiteral("%1 %2 %3").arg(t.paymentMethod).arg(t.count).arg(t.total);
    return out;
}

// A shift with only what the open, duration, variance and sorting tests look at. A missing status
// and an empty one are different inputs, so the status is optional.
ShiftSession shift(std::optional<QString> status, std::optional<QDateTime> opened = std::nullopt,
                   std::optional<QDateTime> closed = std::nullopt)
{
    ShiftSession s;
    s.id = QStringLiteral("s1");
    s.status = std::move(status);
    s.openedAt = std::move(opened);
    s.closedAt = std::move(closed);
    return s;
}

} // namespace

class TestSessionRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void amounts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<double>("amount");
        // A zero is a value like another when one object is searched: b's 5 is not looked at. The
        // search across sections, tested further down, differs in this.
        QTest::newRow("a number, even 0, ends the search") << QByteArray(R"({"a":0,"b":5})") << 0.0;
        // Blanks around the number are ignored.
        QTest::newRow("numeric text") << QByteArray(R"({"a":" 12.5 ","b":5})") << 12.5;
        QTest::newRow("unparsable text moves on") << QByteArray(R"({"a":"abc","b":"55.5"})") << 55.5;
        QTest::newRow("null moves on") << QByteArray(R"({"a":null,"b":7})") << 7.0;
        QTest::newRow("an object moves on") << QByteArray(R"({"a":{"x":1},"b":-3})") << -3.0;
        QTest::newRow("a boolean moves on") << QByteArray(R"({"a":true,"b":2})") << 2.0;
        // Qt converts the texts inf and nan to a double without reporting an error, so a
        // successful conversion alone does not make an amount; it must be finite too.
        QTest::newRow("infinity in text moves on") << QByteArray(R"({"a":"inf","b":4})") << 4.0;
        QTest::newRow("NaN in text moves on") << QByteArray(R"({"a":"nan","b":4})") << 4.0;
        // 1e308 is a finite double and still refused. With the next row this shows a cap on
        // amounts, no higher than 2e15, that holds for numbers and texts alike.
        QTest::newRow("beyond any amount moves on") << QByteArray(R"({"a":1e308,"b":4})") << 4.0;
        QTest::newRow("text beyond any amount moves on") << QByteArray(R"({"a":"2e15","b":4})") << 4.0;
        // A missing amount and an amount of 0 give the same result; callers cannot tell them
        // apart.
        QTest::newRow("nothing gives 0") << QByteArray(R"({"c":1})") << 0.0;
    }

    void amounts()
    {
        QFETCH(QByteArray, json);
        QFETCH(double, amount);
        QCOMPARE(firstAmount(parse(json), {"a", "b"}), amount);
    }

    void counts_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("count");
        QTest::newRow("whole number") << QByteArray(R"({"a":12})") << qint64(12);
        // Truncation drops the fraction: -2.7 becomes -2, where rounding down would give -3.
        QTest::newRow("real truncated towards zero") << QByteArray(R"({"a":-2.7})") << qint64(-2);
        QTest::newRow("text holding an integer") << QByteArray(R"({"a":" 7 "})") << qint64(7);
        // A fraction is treated differently by form: as a JSON number it is truncated, as text it
        // is refused and the next key is tried.
        QTest::newRow("text holding a fraction moves on") << QByteArray(R"({"a":"12.5","b":3})") << qint64(3);
        // 1e300 does not fit in 64 bits, and converting it anyway would be undefined behaviour, so
        // it has to be refused before the conversion.
        QTest::newRow("a huge real moves on") << QByteArray(R"({"a":1e300,"b":3})") << qint64(3);
        QTest::newRow("zero ends the search") << QByteArray(R"({"a":0,"b":3})") << qint64(0);
        QTest::newRow("nothing gives 0") << QByteArray(R"({"a":"x"})") << qint64(0);
    }

    void counts()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, count);
        QCOMPARE(firstCount(parse(json), {"a", "b"}), count);
    }

    void acrossSectionsZeroIsPassedOver()
    {
        const JsonValue o = parse(R"({"top":{"a":0},"mid":{"a":"0.0","b":9},"low":{"a":4}})");
        // Top gives 0 and is passed over, and the missing section gives nothing. In mid, the text
        // 0.0 ends the search at a, so b's 9 is not reached; mid's 0 is passed over as well and
        // low gives 4.
        QCOMPARE(firstAmountAcross({o["top"], o["missing"], o["mid"], o["low"]}, {"a", "b"}), 4.0);
        // When no section has anything but zero, the result is 0.
        QCOMPARE(firstAmountAcross({o["top"], o["missing"]}, {"a"}), 0.0);
        QCOMPARE(firstCountAcross({o["top"], o["missing"], o["low"]}, {"a"}), qint64(4));
        QCOMPARE(firstCountAcross({o["top"]}, {"a"}), qint64(0));
    }

    void instants_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QDateTime>("instant"); // invalid: none
        // The same moment is written as 1714554300 seconds in the rows below.
        const QDateTime moment = utc("2024-05-01T09:05:00.000Z");
        QTest::newRow("ISO text with Z") << QByteArray(R"({"a":"2024-05-01T09:05:00Z"})") << moment;
        QTest::newRow("ISO text with an offset")
            << QByteArray(R"({"a":"2024-05-01T11:05:00+02:00"})") << moment;
        // The JSON carries no unit, so seconds and milliseconds are told apart by size alone.
        QTest::newRow("seconds") << QByteArray(R"({"a":1714554300})") << moment;
        QTest::newRow("milliseconds") << QByteArray(R"({"a":1714554300000})") << moment;
        // Ten digits still mean seconds, here a date in the year 2286; read as milliseconds the
        // number would fall in April 1970.
        QTest::newRow("largest seconds")
            << QByteArray(R"({"a":9999999999})") << QDateTime::fromSecsSinceEpoch(9999999999LL, Qt::UTC);
        QTest::newRow("unparsable text moves on")
            << QByteArray(R"({"a":"yesterday","b":1714554300})") << moment;
        // Only whole numbers count as instants. The fraction is not cut off; the next key is
        // tried.
        QTest::newRow("a real moves on") << QByteArray(R"({"a":1714554300.5,"b":1714554300})") << moment;
        // 9000000000000000000 fits in 64 bits but is beyond the accepted range, so it is passed
        // over like unparsable text.
        QTest::newRow("out of range moves on")
            << QByteArray(R"({"a":9000000000000000000,"b":1714554300})") << moment;
        QTest::newRow("out of range alone is none")
            << QByteArray(R"({"a":-9000000000000000000})") << QDateTime();
        QTest::newRow("empty text is none") << QByteArray(R"({"a":""})") << QDateTime();
    }

    void instants()
    {
        QFETCH(QByteArray, json);
        QFETCH(QDateTime, instant);
        const std::optional<QDateTime> t = firstInstant(parse(json), {"a", "b"});
        // An invalid QDateTime in a row means that no instant is expected, which the reader
        // reports as an empty optional.
        QCOMPARE(t.has_value(), instant.isValid());
        if (t) {
            QCOMPARE(*t, instant);
            // QDateTime compares moments and not how they are expressed, so the comparison above
            // would also accept a UTC value. Local time needs this check of its own.
            QCOMPARE(t->timeSpec(), Qt::LocalTime);
        }
    }

    void textsAndSections()
    {
        const JsonValue o = parse(R"({"e":"","n":null,"i":7,"r":5.0,"s":"x","arr":[1],"obj":{"k":1}})");
        // Empty text and null are passed over, and a number is accepted as text.
        QCOMPARE(firstText(o, {"e", "n", "i"}), std::optional<QString>("7"));
        // The number keeps the form it was sent in: 5.0 does not become 5.
        QCOMPARE(firstText(o, {"r"}), std::optional<QString>("5.0"));
        QCOMPARE(firstText(o, {"e", "missing"}), std::nullopt);
        // Only an object is a section; the text and the array before it are skipped.
        QCOMPARE(firstSection(o, {"s", "arr", "obj"})->toJson(), QByteArray(R"({"k":1})"));
        QVERIFY(!firstSection(o, {"s", "arr"}));
    }

    void listedShift_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // An invalid QVariant, equal to what fieldOf gives for an absent optional.
        const QVariant none;
        QTest::newRow("numeric id") << QByteArray(R"({"id":7})") << "id" << QVariant("7");
        // A shift without an id is still read and gets an empty id; the reader does not refuse it.
        QTest::newRow("no id gives empty") << QByteArray(R"({"shift":"x"})") << "id" << QVariant("");
        QTest::newRow("_id") << QByteArray(R"({"id":null,"_id":"S-4"})") << "id" << QVariant("S-4");
        QTest::newRow("session_id") << QByteArray(R"({"session_id":12})") << "id" << QVariant("12");
        QTest::newRow("branch object _id")
            << QByteArray(R"({"branch":{"_id":"b1","name":"Main"}})") << "branchId" << QVariant("b1");
        QTest::newRow("branch object name")
            << QByteArray(R"({"branch":{"_id":"b1","name":"Main"}})") << "branchName" << QVariant("Main");
        // With both keys in the branch object, id is taken before _id.
        QTest::newRow("branch object id before _id")
            << QByteArray(R"({"branch":{"id":"b2","_id":"b1"}})") << "branchId" << QVariant("b2");
        QTest::newRow("branch null, branchId number")
            << QByteArray(R"({"branch":null,"branchId":31})") << "branchId" << QVariant("31");
        // The branch id and name passed in by listedShift(), listed and North, stand in where the
        // record has none of its own.
        QTest::newRow("no branch: the listed branch")
            << QByteArray(R"({"id":"s"})") << "branchId" << QVariant("listed");
        QTest::newRow("empty branch: the listed branch")
            << QByteArray(R"({"branchId":""})") << "branchId" << QVariant("listed");
        // The passed name is used even though the record gives another branch id, b9: id and name
        // are filled in independently.
        QTest::newRow("branchId only: the listed branch's name")
            << QByteArray(R"({"branchId":"b9"})") << "branchName" << QVariant("North");
        QTest::newRow("branch_name before the branch object")
            << QByteArray(R"({"branch_name":"Quay","branch":{"name":"Main"}})") << "branchName"
            << QVariant("Quay");
        // A zero on top does not settle the total, since the sections are searched with zeros
        // passed over; the summary's 120 is taken.
        QTest::newRow("zero on top, net sales in the summary")
            << QByteArray(R"({"totalSales":0,"summary":{"netSales":120}})") << "totalSales"
            << QVariant(120.0);
        // An empty summary section is enough to say that totals were sent, even though each figure
        // is 0.
        QTest::newRow("summary section alone means totals")
            << QByteArray(R"({"summary":{}})") << "hasTotals" << QVariant(true);
        // With no section at all, figures that are all zero, even when one was sent, mean that
        // there are no totals.
        QTest::newRow("nothing counted means no totals")
            << QByteArray(R"({"id":"s","totalSales":"0"})") << "hasTotals" << QVariant(false);
        QTest::newRow("orders alone mean totals")
            << QByteArray(R"({"orders_count":"3"})") << "hasTotals" << QVariant(true);
        QTest::newRow("unparsable then numeric text")
            << QByteArray(R"({"totalSales":"abc","total_sales":"55.5"})") << "totalSales" << QVariant(55.5);
        QTest::newRow("financials inside the summary")
            << QByteArray(R"({"summary":{"financials":{"total":9}}})") << "totalSales" << QVariant(9.0);
        // Without a summary object the record itself takes its place, so financials is looked for
        // at the top.
        QTest::newRow("financials on top without a summary")
            << QByteArray(R"({"financials":{"net_sales":"12"}})") << "totalSales" << QVariant(12.0);
        QTest::newRow("orders in the stats") << QByteArray(R"({"ordersCount":0,"stats":{"transactions":4}})")
                                             << "ordersCount" << QVariant(qint64(4));
        // The key data is accepted for the summary too, and the stats are then looked for inside
        // it.
        QTest::newRow("orders in the summary's stats")
            << QByteArray(R"({"data":{"stats":{"sales_count":"6"}}})") << "ordersCount"
            << QVariant(qint64(6));
        // An empty userName does not end the search; the next spelling is tried.
        QTest::newRow("cashier as username")
            << QByteArray(R"({"userName":"","username":"ali"})") << "cashierName" << QVariant("ali");
        QTest::newRow("no cashier") << QByteArray(R"({})") << "cashierName" << none;
        QTest::newRow("opening from created_at") << QByteArray(R"({"created_at":"2024-05-01T09:05:00Z"})")
                                                 << "openedAt" << QVariant(utc("2024-05-01T09:05:00.000Z"));
        QTest::newRow("closing in milliseconds") << QByteArray(R"({"endTime":1714554300000})") << "closedAt"
                                                 << QVariant(utc("2024-05-01T09:05:00.000Z"));
        QTest::newRow("opening cash in text")
            << QByteArray(R"({"startCash":"100.5"})") << "openingCash" << QVariant(100.5);
        QTest::newRow("expected cash as system cash")
            << QByteArray(R"({"system_cash":80})") << "expectedCash" << QVariant(80.0);
        QTest::newRow("closing cash null")
            << QByteArray(R"({"closingCash":null,"end_cash":"5"})") << "closingCash" << QVariant(5.0);
        // The status is kept in the case it was sent in; ignoring case is left to isOpen().
        QTest::newRow("status from state")
            << QByteArray(R"({"state":"CLOSED"})") << "status" << QVariant("CLOSED");
    }

    void listedShift()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        const ShiftSession s
            = readListedShift(parse(json), QStringLiteral("listed"), QStringLiteral("North"));
        QCOMPARE(fieldOf(s, field), value);
    }

    void listedShiftWithoutDefaultName()
    {
        // The branch id is filled in as before, but with no name to pass on, the name stays absent
        // rather than empty.
        const ShiftSession s = readListedShift(parse(R"({"id":"s1"})"), QStringLiteral("b7"), std::nullopt);
        QCOMPARE(s.branchId, std::optional<QString>("b7"));
        QCOMPARE(s.branchName, std::nullopt);
    }

    void secondsAndMillisecondsAgree()
    {
        const ShiftSession a = readListedShift(parse(R"({"opened_at":1714554300})"), {}, {});
        // This shift differs from the first in key as well as in unit, so both spellings and both
        // scales have to lead to the same moment.
        const ShiftSession b = readListedShift(parse(R"({"startTime":1714554300000})"), {}, {});
        QVERIFY(a.openedAt && b.openedAt);
        QCOMPARE(*a.openedAt, *b.openedAt);
    }

    void summary_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QVariant>("value");
        // With no net figure sent, it is worked out as gross less discounts and refunds plus tax:
        // 100 - 5 - 15 + 10 = 90.
        QTest::newRow("net sales derived")
            << QByteArray(R"({"grossSales":100,"tax":10,"discounts":5,"refunds":15})") << "netSales"
            << QVariant(90.0);
        // The three charges are added as well: 100 + 4 + 3 + 2 = 109. The last one is sent as
        // text.
        QTest::newRow("net sales derived with charges") << QByteArray(
            R"({"sales":{"gross_sales":100,"service_charge":4,"delivery_charges":3,"other_charges":"2"}})")
                                                        << "netSales" << QVariant(109.0);
        // The object under data becomes the root, and a net figure there comes before the one in
        // its sales section: 50, not 70.
        QTest::newRow("net sales of the root first")
            << QByteArray(R"({"data":{"net_sales":50,"sales":{"net_sales":70}}})") << "netSales"
            << QVariant(50.0);
        // A net figure of 0 at the root is passed over and the sales section's 70 is taken.
        QTest::newRow("net sales of the sales section")
            << QByteArray(R"({"net_sales":0,"sales":{"net_sales":70}})") << "netSales" << QVariant(70.0);
        QTest::newRow("net sales of the financials")
            << QByteArray(R"({"summary":{"financials":{"netSales":"33.5"}}})") << "netSales"
            << QVariant(33.5);
        // The summary key is unwrapped, but the data key inside it is not, so grossSales is out of
        // reach and reads as 0.
        QTest::newRow("root is one level only")
            << QByteArray(R"({"summary":{"data":{"grossSales":5}}})") << "grossSales" << QVariant(0.0);
        // data holds a number here, so nothing is unwrapped and the answer itself is the root.
        QTest::newRow("a root key that is no object")
            << QByteArray(R"({"data":5,"grossSales":8})") << "grossSales" << QVariant(8.0);
        // Gross sales come from a single section. When there is a sales section the root's figure
        // is not consulted, unlike net sales.
        QTest::newRow("the sales section replaces the financials")
            << QByteArray(R"({"grossSales":3,"sales":{"gross_sales":4}})") << "grossSales" << QVariant(4.0);
        // Even an empty sales section counts as the source: the result is 0 and not the root's 3.
        QTest::newRow("a sales section without the figure")
            << QByteArray(R"({"grossSales":3,"sales":{}})") << "grossSales" << QVariant(0.0);
        QTest::newRow("sales total") << QByteArray(R"({"financials":{"total":"12.5"}})") << "salesTotal"
                                     << QVariant(12.5);
        // The more specific key comes first, so 2 is taken rather than 9.
        QTest::newRow("discount amount")
            << QByteArray(R"({"discount_amount":2,"discounts":9})") << "discounts" << QVariant(2.0);
        // Counts pass over zeros between sections too: the sales section says 0, the stats say 6.
        QTest::newRow("transactions in the stats")
            << QByteArray(R"({"sales":{"total_transactions":0},"stats":{"totalTransactions":6}})")
            << "transactions" << QVariant(qint64(6));
        // The stats are present but empty, so the search goes on to the root, where ordersCount is
        // accepted as a sales count.
        QTest::newRow("sales count as orders count at the root")
            << QByteArray(R"({"stats":{},"ordersCount":"11"})") << "salesCount" << QVariant(qint64(11));
        QTest::newRow("refund count")
            << QByteArray(R"({"sales":{"refund_count":2}})") << "refundCount" << QVariant(qint64(2));
        QTest::newRow("customers opening balance")
            << QByteArray(R"({"customers":{"total":"40","openingBalance":"10.25"}})")
            << "customersOpeningBalance" << QVariant(10.25);
        QTest::newRow("customers total")
            << QByteArray(R"({"customers":{"total":"40"}})") << "customersTotal" << QVariant(40.0);
        QTest::newRow("supplier returns")
            << QByteArray(R"({"suppliers":{"supplierReturns":"6"}})") << "suppliersReturns" << QVariant(6.0);
        QTest::newRow("supplier opening balance") << QByteArray(R"({"suppliers":{"opening_balance":3}})")
                                                  << "suppliersOpeningBalance" << QVariant(3.0);
        QTest::newRow("wages count in text")
            << QByteArray(R"({"wages":{"paymentCount":"3","totalPaid":"90"}})") << "wagesPaymentCount"
            << QVariant(qint64(3));
        QTest::newRow("wages paid") << QByteArray(R"({"wages":{"total_paid":90}})") << "wagesTotalPaid"
                                    << QVariant(90.0);
        QTest::newRow("expenses section") << QByteArray(R"({"expenses":{"expense_count":2,"total":30}})")
                                          << "expensesTotal" << QVariant(30.0);
        QTest::newRow("expense count")
            << QByteArray(R"({"expenses":{"expenseCount":2}})") << "expenseCount" << QVariant(qint64(2));
        // The expenses section has a count but no total, so the total is taken from the root. A
        // section without a figure does not end the search here, unlike for gross sales.
        QTest::newRow("expenses beside an expenses section")
            << QByteArray(R"({"expenses":{"expense_count":1},"totalExpenses":12})") << "expensesTotal"
            << QVariant(12.0);
        QTest::newRow("expenses in the financials")
            << QByteArray(R"({"financials":{"total_expenses":"7"}})") << "expensesTotal" << QVariant(7.0);
        QTest::newRow("opening cash in the cash section")
            << QByteArray(R"({"data":{"cash":{"opening_cash":100}}})") << "openingCash" << QVariant(100.0);
        // The cash section exists but its closing cash is null, so the shift section is asked
        // next.
        QTest::newRow("closing cash in the shift section")
            << QByteArray(R"({"cash":{"closing_cash":null},"shift":{"closingCash":5}})") << "closingCash"
            << QVariant(5.0);
        QTest::newRow("expected cash in the cash drawer")
            << QByteArray(R"({"summary":{"cashDrawer":{"expectedCash":"80"}}})") << "expectedCash"
            << QVariant(80.0);
        // Cash figures are looked for at the root before the cash section, giving 1 and not 2.
        QTest::newRow("cash at the root first")
            << QByteArray(R"({"expectedCash":1,"cash":{"expected_cash":2}})") << "expectedCash"
            << QVariant(1.0);
    }

    void summary()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QVariant, value);
        QCOMPARE(fieldOf(readShiftSummary(parse(json)), field), value);
    }

    void paymentLines_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QStringList>("lines");
        // Lines from a per-method list are all kept, even cash with a total of 0, and a line
        // without a method is named Unknown.
        QTest::newRow("per method, every line in order")
            << QByteArray(
                   R"({"sales":{"by_payment_method":[{"payment_method":"card","count":"12","total":"300.5"},
                 {"payment_method":"cash","count":2,"total":0},{"count":1,"total":5}]}})")
            << QStringList{"card 12 300.5", "cash 2 0", "Unknown 1 5"};
        QTest::newRow("per method at the root, camel case")
            << QByteArray(R"({"byPaymentMethod":[{"paymentMethod":"Bank Transfer","count":1,"total":9}]})")
            << QStringList{"Bank Transfer 1 9"};
        // An empty per-method list counts as none. The lines are then built from fixed keys, which
        // carry no count, so the count is 0.
        QTest::newRow("an empty per-method list reads the fixed lines")
            << QByteArray(R"({"by_payment_method":[],"cash_sales":40})") << QStringList{"cash 0 40"};
        // Fixed lines with a zero total are left out, unlike those of a list. The text 0.00 reads
        // as zero, so card disappears.
        QTest::newRow("fixed lines from the payments section, zero lines left out")
            << QByteArray(R"({"paymentMethods":{"cashSales":"10","cardSales":"0.00","walletSales":"5"}})")
            << QStringList{"cash 0 10", "wallet/bank 0 5"};
        QTest::newRow("bank counts as wallet")
            << QByteArray(R"({"payments":{"bank":7}})") << QStringList{"wallet/bank 0 7"};
        // The sales section decides where the list is looked for, so the root's card total of 9 is
        // ignored; the fixed card figure is still found at the root.
        QTest::newRow("with a sales section, a root list is not looked at")
            << QByteArray(R"({"sales":{},"byPaymentMethod":[{"paymentMethod":"card","total":9}],"card":3})")
            << QStringList{"card 0 3"};
        // The key cash names both an amount and the drawer's section. As an object it is no
        // amount, so it gives no payment line.
        QTest::newRow("the cash drawer section is no cash line")
            << QByteArray(R"({"cash":{"opening_cash":100}})") << QStringList{};
    }

    void paymentLines()
    {
        QFETCH(QByteArray, json);
        QFETCH(QStringList, lines);
        // The leading colons reach the helper function, which the fetched variable of the same
        // name hides.
        QCOMPARE(::lines(readShiftSummary(parse(json)).paymentTotals), lines);
    }

    void unreadableSummaries_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("an array") << QByteArray("[]");
        QTest::newRow("text") << QByteArray(R"("ok")");
        QTest::newRow("null") << QByteArray("null");
        // One bad line fails the whole summary; leaving it out would show payment totals that do
        // not add up.
        QTest::newRow("a payment line that is no object")
            << QByteArray(R"({"sales":{"by_payment_method":[{"payment_method":"card"},"cash"]}})");
    }

    void unreadableSummaries()
    {
        QFETCH(QByteArray, json);
        // These bodies are valid JSON, so parse() passes them and the exception has to come from
        // the reader.
        QVERIFY_THROWS_EXCEPTION(api::ReadError, readShiftSummary(parse(json)));
    }

    void mergeTakesTheSummarysFigures()
    {
        ShiftSession listed = readListedShift(
            parse(R"({"id":"s9","branchName":"Quay","cashierName":"ali","status":"closed","totalSales":250,
                      "ordersCount":3,"openingCash":100,"closingCash":950,"expectedCash":1000})"),
            QStringLiteral("b1"), std::nullopt);
        ShiftSummary summary;
        // Zero net sales and a zero count must replace the listed 250 and 3. Opening and expected
        // cash are left unset in the summary, and there the listed 100 and 1000 have to survive.
        summary.netSales = 0;
        summary.salesCount = 0;
        summary.closingCash = 960;
        const ShiftSession merged = withSummary(listed, summary);
        QCOMPARE(merged.totalSales, 0.0);
        QCOMPARE(merged.ordersCount, qint64(0));
        QVERIFY(merged.hasTotals);
        QCOMPARE(merged.openingCash, 100.0);
        QCOMPARE(merged.closingCash, 960.0);
        QCOMPARE(merged.expectedCash, 1000.0);
        // The listed shift is changed by hand into the expected result, so the final comparison
        // covers the whole record and catches a field the merge should have left alone.
        listed.totalSales = 0;
        listed.ordersCount = 0;
        listed.closingCash = 960;
        listed.hasTotals = true;
        QCOMPARE(merged, listed); // identity, names, times and status untouched
    }

    void openAndClosed_data()
    {
        QTest::addColumn<QString>("status"); // null: none
        QTest::addColumn<bool>("closedAt");
        QTest::addColumn<bool>("open");
        // Case does not matter in a status, and a closed one needs no closing time to count.
        QTest::newRow("CLOSED without a closing time") << "CLOSED" << false << false;
        QTest::newRow("Closed") << "Closed" << false << false;
        QTest::newRow("Active") << "Active" << false << true;
        QTest::newRow("OPEN") << "OPEN" << false << true;
        QTest::newRow("running") << "running" << false << true;
        // A null and an empty status are separate rows, as the test turns only the null one into
        // an absent status. With no closing time both mean open.
        QTest::newRow("no status") << QString() << false << true;
        QTest::newRow("empty status") << "" << false << true;
        // An unknown word is not taken as open, although no status at all is.
        QTest::newRow("another word") << "paused" << false << false;
        // A closing time outweighs the status: the shift is closed even though it still says open.
        QTest::newRow("open with a closing time") << "open" << true << false;
        QTest::newRow("no status with a closing time") << QString() << true << false;
    }

    void openAndClosed()
    {
        QFETCH(QString, status);
        QFETCH(bool, closedAt);
        QFETCH(bool, open);
        // Only the presence of the closing time is under test, so the current time will do.
        const ShiftSession s = shift(status.isNull() ? std::nullopt : std::optional(status), std::nullopt,
                                     closedAt ? std::optional(QDateTime::currentDateTime()) : std::nullopt);
        QCOMPARE(isOpen(s), open);
    }

    void durations_data()
    {
        // Minutes before now; negative: in the future; kNone: no time / no duration.
        QTest::addColumn<int>("opened");
        QTest::addColumn<int>("closed");
        QTest::addColumn<int>("minutes");
        // Opened 120 minutes ago and closed 61 minutes ago: 120 - 61 = 59.
        QTest::newRow("59 minutes") << 120 << 61 << 59;
        QTest::newRow("61 minutes") << 120 << 59 << 61;
        QTest::newRow("open until now") << 45 << kNone << 45;
        QTest::newRow("no opening time") << kNone << 10 << kNone;
        // The shift opened 10 minutes ago but closed 20 minutes ago. The result is no duration,
        // neither -10 nor 0.
        QTest::newRow("opened after it closed") << 10 << 20 << kNone;
        QTest::newRow("opened in the future") << -30 << kNone << kNone;
        // Opening 30 and closing 40 minutes ahead would give a positive 10 minutes, so a check on
        // the sign of the difference is not enough; the opening time itself must not lie after
        // now.
        QTest::newRow("opened in the future, closed later") << -30 << -40 << kNone;
    }

    void durations()
    {
        QFETCH(int, opened);
        QFETCH(int, closed);
        QFETCH(int, minutes);
        // Now is fixed and passed in, so the results do not depend on the clock.
        const QDateTime now = utc("2024-05-01T12:00:00.000Z").toLocalTime();
        // Minutes ago become a moment by subtraction: 120 gives two hours before now, -30 gives
        // half an hour after it. kNone is caught first, since multiplying it by -60 would
        // overflow.
        const auto at = [&](int ago) -> std::optional<QDateTime> {
            return ago == kNone ? std::nullopt : std::optional(now.addSecs(-60 * ago));
        };
        const auto d = sessionDuration(shift(std::nullopt, at(opened), at(closed)), now);
        QCOMPARE(d.has_value(), minutes != kNone);
        // The duration counts milliseconds: 59 minutes are 3540000.
        if (d)
            QCOMPARE(d->count(), qint64(minutes) * 60'000);
    }

    void cashVarianceOnlyOnceClosed()
    {
        ShiftSummary y;
        y.closingCash = 950;
        y.expectedCash = 1000;
        // The variance is closing less expected cash, so a drawer that is short gives a negative
        // figure: 950 - 1000 = -50.
        QCOMPARE(cashVariance(shift(QStringLiteral("closed")), y), std::optional(-50.0));
        // The same figures give no variance while the shift is open, since the closing cash is not
        // final until then.
        QCOMPARE(cashVariance(shift(QStringLiteral("open")), y), std::nullopt);
        y.closingCash = 1000;
        // A drawer that balances gives 0, which is different from no variance.
        QCOMPARE(cashVariance(shift(QStringLiteral("closed")), y), std::optional(0.0));
    }

    void newestFirstWithUndatedLast()
    {
        // The undated shift starts in the middle and the newer one at the end, so a sort that does
        // nothing fails.
        std::vector<ShiftSession> list{shift({}, utc("2024-05-01T08:00:00.000Z")), shift({}),
                                       shift({}, utc("2024-05-02T08:00:00.000Z"))};
        list[0].id = "older";
        list[1].id = "undated";
        list[2].id = "newer";
        sortNewestFirst(list);
        QCOMPARE(list[0].id, QStringLiteral("newer"));
        QCOMPARE(list[1].id, QStringLiteral("older"));
        QCOMPARE(list[2].id, QStringLiteral("undated"));
    }

    void envelope_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QByteArray>("list");
        QTest::newRow("bare array") << QByteArray(R"([{"id":1}])") << QByteArray(R"([{"id":1}])");
        // An empty array directly under a key is an answer in itself, and data is not looked at.
        // The next row shows that an empty list one level further down is not.
        QTest::newRow("an empty shifts array is the list")
            << QByteArray(R"({"shifts":[],"data":[{"id":1}]})") << QByteArray("[]");
        QTest::newRow("an empty nested list moves on")
            << QByteArray(R"({"data":{"shifts":[]},"items":[{"id":2}]})") << QByteArray(R"([{"id":2}])");
        QTest::newRow("nested sessions")
            << QByteArray(R"({"data":{"sessions":[{"id":3}]}})") << QByteArray(R"([{"id":3}])");
        // The order of the keys passed in decides: sessions is asked before items although items
        // stands first in the body.
        QTest::newRow("key order, not member order")
            << QByteArray(R"({"items":[{"id":4}],"sessions":[{"id":5}]})") << QByteArray(R"([{"id":5}])");
        // An object without a known key gives an empty list and no error.
        QTest::newRow("unknown key") << QByteArray(R"({"rows":[{"id":1}]})") << QByteArray("[]");
    }

    void envelope()
    {
        QFETCH(QByteArray, json);
        QFETCH(QByteArray, list);
        QByteArray written = "[";
        // The entries are written back as one JSON array for comparison; a comma goes before each
        // entry but the first, when only the bracket has been written.
        for (const JsonValue &v : api::listFromEnvelope(parse(json), {"shifts", "sessions", "data", "items"}))
            written += (written.size() > 1 ? "," : "") + v.toJson();
        QCOMPARE(written + "]", list);
    }

    // A body that is neither a list nor an envelope is no empty list.
    void envelopeOfAnotherKindFails()
    {
        for (const char *json : {"7", R"("none")", "true", "null"})
            QVERIFY_THROWS_EXCEPTION(api::UnreadableAnswerException,
                                     api::listFromEnvelope(parse(json), {"shifts", "data"}));
        // A default JsonValue is not the same as a parsed null: this one gives an empty list,
        // while null in the loop above throws.
        QVERIFY(api::listFromEnvelope(api::JsonValue(), {"shifts"}).empty()); // an empty answer
    }
};

QTEST_GUILESS_MAIN(TestSessionRecords)
#include "tst_sessionrecords.moc"
