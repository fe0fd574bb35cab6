// Sale records: the alias order of every field, the tolerant readers, the
// read failures, the derived labels, and the decoder from answer bytes to
// a windowed list, newest first. Run in America/New_York.
#include "api/ApiException.h"
#include "api/Envelope.h"
#include "api/JsonRead.h"
#include "features/sales/LastingTexts.h"
#include "features/sales/SalesRepository.h"
#include "features/sales/Sale.h"
#include "features/sales/SalesDecoder.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

#include <time.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

using namespace tarnvale;
using namespace tarnvale::sales;

namespace {

// Expected instants come from Qt's own calendar in UTC, so they do not depend on the zone that
// initTestCase sets. utcMs(2024, 3, 5, 10) is 1709632800000, the same instant that several rows
// below spell as the id digits 1709632800.
qint64 utcMs(int y, int m, int d, int h = 0, int min = 0, int s = 0, int ms = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s, ms), Qt::UTC).toMSecsSinceEpoch();
}

// Read in the process's zone, so the result holds only once initTestCase has set TZ. In New York 5
// March 2024 is still winter time, five hours behind UTC: localMs(2024, 3, 5, 10) is the instant
// utcMs(2024, 3, 5, 15).
qint64 localMs(int y, int m, int d, int h = 0, int min = 0, int s = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min, s), Qt::LocalTime).toMSecsSinceEpoch();
}

// The two texts are pasted between quotes without escaping, so neither may hold a quote or a
// backslash. With no other key in the object, the sale's order and its place in a window depend on
// created_at alone.
QByteArray saleAt(const char *id, const char *createdAt)
{
    return QByteArray(R"({"_id":")") + id + R"(","created_at":")" + createdAt + R"("})";
}

// Keeps the order of the list, which is what the ordering tests compare. A sale without an
// identifier gives an empty string and still takes its place, so positions in the result match
// positions in the list.
QStringList idsOf(const std::vector<Sale> &sales)
{
    QStringList ids;
    for (const Sale &s : sales)
        ids << s.id.toString();
    return ids;
}

} // namespace

// A slot with a _data twin runs once per row of it, and QtTest calls initTestCase before any of
// them. The rows' expected values are therefore also worked out in the New York zone, localMs
// included.
class TestSaleRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A zone with daylight saving, whatever the machine's.
    void initTestCase()
    {
        // Both steps are needed: the variable alone does not oblige the C library to look at the
        // zone again, and tzset makes it do so. A local time worked out before this point could
        // still be in the machine's own zone.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    void emptyObjectGivesTheFallbacks()
    {
        // With neither a date nor an identifier to read a time from, the sale takes the clock's
        // reading while it is decoded. No exact value can be expected, so the clock is read before
        // and after, and the sale's time must lie between the two, ends included.
        const qint64 before = QDateTime::currentMSecsSinceEpoch();
        const Sale s = readSale("{}");
        const qint64 after = QDateTime::currentMSecsSinceEpoch();
        QCOMPARE(s.id, QString());
        QVERIFY(!s.serialNumber());
        QCOMPARE(s.branchId(), QString());
        for (double amount : {s.total(), s.subtotal(), s.discountAmount(), s.gstAmount(), s.serviceCharge(),
                              s.deliveryCharges(), s.otherCharges(), s.totalRefund()})
            QCOMPARE(amount, 0.0);
        QCOMPARE(s.itemsCount, 0);
        QVERIFY(!s.idTimestampMs());
        QVERIFY(s.createdAtMs >= before && s.createdAtMs <= after);
        // The flag tells a time taken from the clock from one that was read. It stays false when
        // the time comes out of the identifier, as the createdAt rows check, so only a sale with
        // no usable source at all sets it.
        QVERIFY(s.createdAtIsFallback);
        QVERIFY(!s.cashierName() && !s.paymentMethod() && !s.paymentStatus() && !s.orderType() && !s.saleStatus());
        QVERIFY(s.items.empty());
    }

    // Which alias wins, field by field; a key holding null counts as missing.
    void aliasOrder_data()
    {
        // In rows where several aliases hold values, such as those named "first", the winner is
        // written last in the JSON. A reader that took the first alias it met in the text would
        // pass a tidier row and fail these.
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("expected");
        // The field is a plain word that must match one of the branches in aliasOrder(). The
        // expected value is text for every kind of field, with "absent" standing for a missing
        // one, so one table can serve numbers, texts and dates.
        auto row = [](const char *name, const char *json, const char *field, const char *expected) {
            QTest::newRow(name) << QByteArray(json) << QString::fromLatin1(field)
                                << QString::fromUtf8(expected);
        };
        row("_id over externalId and id", R"({"id":"c","externalId":"b","_id":"a"})", "id", "a");
        row("externalId over id", R"({"id":"c","externalId":"b"})", "id", "b");
        row("null _id lets externalId win", R"({"_id":null,"externalId":"b","id":"c"})", "id", "b");
        row("null _id lets id win", R"({"_id":null,"id":"c"})", "id", "c");
        row("numeric id as text", R"({"id":5})", "id", "5");
        // A real number used as an identifier keeps the mark of being real: 5.0 reads as "5.0"
        // while 5 reads as "5". It is written out without an exponent however large, so 1.2e8
        // becomes "120000000.0".
        row("real id keeps its decimal", R"({"id":5.0})", "id", "5.0");
        row("large real id in full", R"({"id":1000000.0})", "id", "1000000.0");
        row("larger real id in full", R"({"id":1.2e8})", "id", "120000000.0");
        row("serial_number first", R"({"saleSerialNumber":4,"sn":3,"serialNumber":2,"serial_number":1})",
            "serial", "1");
        row("serialNumber next", R"({"saleSerialNumber":4,"sn":3,"serialNumber":2})", "serial", "2");
        row("sn next", R"({"saleSerialNumber":4,"sn":3})", "serial", "3");
        row("saleSerialNumber last", R"({"saleSerialNumber":4})", "serial", "4");
        row("serial text with zeros", R"({"serial_number":"0007"})", "serial", "7");
        row("serial text with blanks", R"({"serial_number":" -12 "})", "serial", "-12");
        // A JSON real is cut towards zero, not rounded or floored: 12.9 gives 12 and -12.9 gives
        // -12. The same digits in a text are held to a stricter rule, since "12.5" is not a whole
        // number and leaves the serial absent.
        row("serial real cut towards zero", R"({"sn":12.9})", "serial", "12");
        row("negative serial real cut towards zero", R"({"sn":-12.9})", "serial", "-12");
        row("serial text with a decimal is absent", R"({"sn":"12.5"})", "serial", "absent");
        row("serial null falls to the next alias", R"({"serial_number":null,"sn":9})", "serial", "9");
        // The alias is chosen first, by being present and not null, and only then read. Here "x"
        // is chosen and cannot be read, so the serial is absent, although sn holds a good 9. A
        // null, as in the row before, is passed over.
        row("unreadable first alias does not fall through", R"({"serial_number":"x","sn":9})", "serial",
            "absent");
        // Twenty nines lie far beyond 9223372036854775807, the largest signed 64-bit number. The
        // serial becomes absent; it is neither wrapped round nor held at the limit.
        row("serial beyond 64 bits is absent", R"({"sn":"99999999999999999999"})", "serial", "absent");
        row("branch embedded _id", R"({"branchId":{"_id":"b1","name":"X"}})", "branch", "b1");
        // Inside an embedded branch the order is the reverse of the sale's own: id is preferred to
        // _id. A null id still gives way to _id, and an object with neither key leaves an empty
        // branch, not "absent", as the branch is a plain text.
        row("branch embedded id over _id", R"({"branchId":{"_id":"b1","id":"b2"}})", "branch", "b2");
        row("branch embedded null id", R"({"branchId":{"id":null,"_id":"b1"}})", "branch", "b1");
        row("branch embedded without id", R"({"branchId":{"name":"X"}})", "branch", "");
        row("branch number", R"({"branchId":17})", "branch", "17");
        row("discount_amount first", R"({"discountAmount":2,"discount_amount":1})", "discount", "1");
        row("gstAmount when alone", R"({"gstAmount":"3.5"})", "gst", "3.5");
        row("service_charge first",
            R"({"serviceFee":6,"service_fee":5,"serviceCharges":4,"service_charges":3,"serviceCharge":2,"service_charge":1})",
            "service", "1");
        // This row and the next fix the middle of the list of aliases, which the row before cannot
        // show because service_charge beats them all: serviceCharges comes before service_fee, and
        // service_fee before serviceFee.
        row("service_fee before serviceFee", R"({"serviceFee":6,"service_fee":5})", "service", "5");
        row("serviceCharges before service_fee", R"({"service_fee":5,"serviceCharges":4})", "service", "4");
        row("delivery camel", R"({"deliveryCharges":7})", "delivery", "7");
        row("other snake first", R"({"otherCharges":2,"other_charges":8})", "other", "8");
        row("total_refund first", R"({"totalRefund":2,"total_refund":9})", "refund", "9");
        row("created_at first",
            R"({"createdAt":"2024-03-07T00:00:00Z","saleCreatedAt":"2024-03-06T00:00:00Z","created_at":"2024-03-05T00:00:00Z"})",
            "created", "2024-03-05T00:00:00.000Z");
        row("saleCreatedAt before createdAt",
            R"({"createdAt":"2024-03-07T00:00:00Z","saleCreatedAt":"2024-03-06T00:00:00Z"})", "created",
            "2024-03-06T00:00:00.000Z");
        row("cashier snake first", R"({"cashierName":"B","cashier_name":"A"})", "cashier", "A");
        row("cashier number as text", R"({"cashierName":12})", "cashier", "12");
        row("payment method camel", R"({"paymentMethod":"card"})", "method", "card");
        row("payment status null then camel", R"({"payment_status":null,"paymentStatus":"PAID"})", "status",
            "PAID");
        row("order_type first", R"({"type":"c","orderType":"b","order_type":"a"})", "order", "a");
        row("type last", R"({"type":"c"})", "order", "c");
        row("sale status camel", R"({"saleStatus":"completed"})", "saleStatus", "completed");
        row("missing texts are absent", R"({"cashier_name":null})", "cashier", "absent");
    }

    void aliasOrder()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, field);
        QFETCH(QString, expected);
        const Sale s = readSale(json);
        const auto text
            = [](const std::optional<QString> &t) { return t.value_or(QStringLiteral("absent")); };
        // A field word with no branch below leaves this empty and fails the comparison, except in
        // a row that expects empty text, as "branch embedded without id" does. Amounts go through
        // QString::number, which gives six significant digits, so the rows keep their amounts
        // short.
        QString actual;
        if (field == u"id")
            actual = s.id.toString();
        else if (field == u"serial")
            actual = s.serialNumber() ? QString::number(*s.serialNumber()) : QStringLiteral("absent");
        else if (field == u"branch")
            actual = s.branchId();
        else if (field == u"discount")
            actual = QString::number(s.discountAmount());
        else if (field == u"gst")
            actual = QString::number(s.gstAmount());
        else if (field == u"service")
            actual = QString::number(s.serviceCharge());
        else if (field == u"delivery")
            actual = QString::number(s.deliveryCharges());
        else if (field == u"other")
            actual = QString::number(s.otherCharges());
        else if (field == u"refund")
            actual = QString::number(s.totalRefund());
        else if (field == u"created")
            actual = s.createdAt().toUTC().toString(Qt::ISODateWithMs);
        else if (field == u"cashier")
            actual = text(s.cashierName());
        else if (field == u"method")
            actual = text(s.paymentMethod());
        else if (field == u"status")
            actual = text(s.paymentStatus());
        else if (field == u"order")
            actual = text(s.orderType());
        else if (field == u"saleStatus")
            actual = text(s.saleStatus());
        QCOMPARE(actual, expected);
    }

    void amounts_data()
    {
        // The column holds raw JSON that amounts() splices in after "total":, so a text row must
        // carry its own quotes. That is how "1e999" as a text and 1e999 as a bare number can both
        // be tried.
        QTest::addColumn<QByteArray>("total");
        QTest::addColumn<double>("expected");
        QTest::newRow("integer") << QByteArray("12") << 12.0;
        QTest::newRow("real") << QByteArray("12.75") << 12.75;
        QTest::newRow("negative") << QByteArray("-30") << -30.0;
        QTest::newRow("text with blanks") << QByteArray(R"(" 12.5 ")") << 12.5;
        QTest::newRow("text with sign and exponent") << QByteArray(R"("+1.5e2")") << 150.0;
        QTest::newRow("text with leading point") << QByteArray(R"(".5")") << 0.5;
        // A text is read as a number in full or not at all. Blanks at the ends, a sign, an
        // exponent and a leading point are accepted, but a grouping comma makes the whole amount
        // 0, not 1 or 1200.5, and so does a currency sign.
        QTest::newRow("text with grouping comma") << QByteArray(R"("1,200.50")") << 0.0;
        QTest::newRow("text with currency") << QByteArray(R"("$12")") << 0.0;
        QTest::newRow("empty text") << QByteArray(R"("")") << 0.0;
        QTest::newRow("text Infinity") << QByteArray(R"("Infinity")") << 0.0;
        QTest::newRow("text NaN") << QByteArray(R"("NaN")") << 0.0;
        QTest::newRow("text overflowing to infinity") << QByteArray(R"("1e999")") << 0.0;
        QTest::newRow("text overflowing negative") << QByteArray(R"("-1e999")") << 0.0;
        QTest::newRow("number overflowing to infinity") << QByteArray("1e999") << 0.0;
        // Amounts have a bound on their size as well as having to be finite. 1e15 is kept, while
        // 1e308, which a double holds easily, and -1.5e16 both read as 0. The bound applies to
        // numbers and texts alike, and to negative values too.
        QTest::newRow("largest amount held") << QByteArray("1e15") << 1e15;
        QTest::newRow("number beyond any amount") << QByteArray("1e308") << 0.0;
        QTest::newRow("text beyond any amount") << QByteArray(R"("-1.5e16")") << 0.0;
        QTest::newRow("bool") << QByteArray("true") << 0.0;
        QTest::newRow("object") << QByteArray(R"({"value":3})") << 0.0;
        QTest::newRow("null") << QByteArray("null") << 0.0;
    }

    void amounts()
    {
        QFETCH(QByteArray, total);
        QFETCH(double, expected);
        // Through the decoder, so that a number the parser cannot hold is
        // read as well.
        const auto sales = decodeSales(R"([{"id":"a","created_at":"2024-01-01T00:00:00Z","total":)" + total
                                       + R"(},{"id":"b","created_at":"2024-01-01T00:00:00Z","total":7}])");
        // The second sale is the control: whatever stands in the first one's total, both sales
        // must come back and the neighbour must still read 7. An overflowing number may not make
        // the decoder drop a sale or fail the answer.
        QCOMPARE(sales.size(), size_t(2));
        QVERIFY(std::isfinite(sales[0].total()));
        QCOMPARE(sales[0].total(), expected);
        QCOMPARE(sales[1].total(), 7.0);
    }

    // An overflowing number elsewhere costs only its own field.
    void unholdableNumbersStayLocal()
    {
        // Three numbers that cannot be held, in three places. The serial is 2 to the power 64, one
        // past even an unsigned 64-bit number, the subtotal overflows a double on the negative
        // side, and so does the quantity of the line inside items.
        const auto sales = decodeSales("{\"sales\":[{\"id\":\"a-\\\"1e999\\\"\",\"sn\":18446744073709551616,"
                                       R"("subtotal":-1e999,"created_at":"2024-01-01T00:00:00Z",)"
                                       R"("items":[{"name":"x","qty":1e400}]}]})");
        QCOMPARE(sales.size(), size_t(1));
        // The identifier contains an escaped quote followed by the characters 1e999. They are part
        // of a text, so however the decoder deals with overflowing numbers, it must respect where
        // texts begin and end and leave these alone.
        QCOMPARE(sales[0].id, QStringLiteral("a-\"1e999\""));
        QVERIFY(!sales[0].serialNumber());
        QCOMPARE(sales[0].subtotal(), 0.0);
        // An unreadable quantity becomes 1, the value of a line that names none, whereas an
        // unreadable amount becomes 0.
        QCOMPARE(sales[0].items.at(0).quantity, 1.0);
    }

    // So do a byte that is not UTF-8 and half a surrogate pair in a text:
    // each becomes U+FFFD, and the rest of the answer stands.
    void brokenTextsStayLocal()
    {
        // Covers both ways a text can be broken: a raw byte 0xFF in the cashier's name, and
        // escapes for half a surrogate pair in the lines' names. The total, the quantity and the
        // second sale after them show that reading goes on at the right place.
        const auto sales = decodeSales("[{\"id\":\"a\",\"total\":5,\"cashier_name\":\"J\xffo\",\"created_at\":\"2024-01-01T00:00:00Z\","
                                       "\"items\":[{\"name\":\"Tea \\ud800\",\"qty\":2},{\"name\":\"\\udc00\\ud83d\\ude00\"}]},"
                                       "{\"id\":\"b\",\"total\":7,\"created_at\":\"2024-01-01T00:00:00Z\"}]");
        QCOMPARE(sales.size(), size_t(2));
        QCOMPARE(sales[0].id, QStringLiteral("a"));
        QCOMPARE(sales[0].total(), 5.0);
        QCOMPARE(sales[1].total(), 7.0);
        QCOMPARE(sales[0].cashierName().value_or(QString()), QStringLiteral("J\uFFFDo"));
        QCOMPARE(sales[0].items.at(0).name, QStringLiteral("Tea \uFFFD"));
        QCOMPARE(sales[0].items.at(0).quantity, 2.0);
        // The name has a lone low half followed by a proper pair. Only the lone half is replaced;
        // the pair d83d de00 must still join into one character, whose UTF-8 bytes are F0 9F 98
        // 80.
        QCOMPARE(sales[0].items.at(1).name, QStringLiteral("\uFFFD") + QString::fromUtf8("\xF0\x9F\x98\x80"));
    }

    // A byte order mark at the start of a text is a character of it, in
    // every text a sale holds: its id, the labels shared between sales, a
    // line's name.
    void initialByteOrderMarksStay_data()
    {
        // The first three rows write the mark as a JSON escape, the last one as the raw bytes EF
        // BB BF. A UTF-8 reader that drops a mark at the start of its input would turn the name
        // into a plain x.
        QTest::addColumn<QByteArray>("sale");
        QTest::addColumn<QString>("field");
        QTest::newRow("id") << QByteArray(R"({"_id":"\ufeffx"})") << "id";
        QTest::newRow("branch") << QByteArray(R"({"branchId":{"id":"\ufeffx"}})") << "branch";
        QTest::newRow("cashier") << QByteArray(R"({"cashier_name":"\ufeffx"})") << "cashier";
        QTest::newRow("line name") << QByteArray("{\"items\":[{\"name\":\"\xef\xbb\xbfx\"}]}") << "line";
    }

    void initialByteOrderMarksStay()
    {
        QFETCH(QByteArray, sale);
        QFETCH(QString, field);
        // Each row is read twice, once as a single object by readSale and once as a one-element
        // answer by decodeSales, so both ways in must treat the mark alike.
        for (const Sale &s : {readSale(sale), decodeSales("[" + sale + "]").at(0)}) {
            const QString text = field == u"id" ? s.id.toString()
                : field == u"branch"            ? s.branchId()
                : field == u"cashier"           ? s.cashierName().value_or(QString())
                                                : *s.items.at(0).name;
            QCOMPARE(text, QStringLiteral("\uFEFFx"));
        }
    }

    void itemsCount_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        // The count the service states is believed over the lines it sent: 3 stands, although five
        // lines follow. The lines are counted only when neither alias has a value, and an items
        // value that is not a list counts as none.
        QTest::newRow("items_count over the lines")
            << QByteArray(R"({"items_count":3,"items":[{},{},{},{},{}]})") << qint64(3);
        QTest::newRow("items_count over itemsCount")
            << QByteArray(R"({"items_count":3,"itemsCount":4})") << qint64(3);
        QTest::newRow("itemsCount real cut") << QByteArray(R"({"itemsCount":4.9})") << qint64(4);
        QTest::newRow("null count falls to the lines")
            << QByteArray(R"({"items_count":null,"items":[{},{}]})") << qint64(2);
        QTest::newRow("the lines when no count") << QByteArray(R"({"items":[{},{},{},{},{}]})") << qint64(5);
        QTest::newRow("items not a list") << QByteArray(R"({"items":{"a":1}})") << qint64(0);
    }

    void itemsCount()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        QCOMPARE(readSale(json).itemsCount, expected);
    }

    void readFailures_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // These faults fail the whole answer, unlike an unreadable amount, which costs only its
        // own field. A sale or a line that is not an object is refused wherever it stands, even
        // after good ones.
        QTest::newRow("a sale that is not an object") << QByteArray(R"([{"id":"a"},"b"])");
        QTest::newRow("a sale that is null") << QByteArray(R"({"sales":[null]})");
        QTest::newRow("a line that is not an object")
            << QByteArray(R"([{"id":"a","items":[{"name":"x"},3]}])");
        QTest::newRow("items_count as text") << QByteArray(R"([{"id":"a","items_count":"3"}])");
        // The losing alias is checked too. items_count would win with 3, yet a text under
        // itemsCount still fails the read, so the check cannot stop at the first alias that has a
        // value.
        QTest::newRow("itemsCount as text beside a good items_count")
            << QByteArray(R"([{"id":"a","items_count":3,"itemsCount":"3"}])");
        QTest::newRow("itemsCount as bool") << QByteArray(R"([{"id":"a","itemsCount":true}])");
    }

    void readFailures()
    {
        QFETCH(QByteArray, answer);
        QVERIFY_THROWS_EXCEPTION(api::ReadError, decodeSales(answer));
        // A window that keeps none of them does not hide the fault.
        const settings::ReportWindow long_ago{QDateTime(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC),
                                              QDateTime(QDate(2000, 1, 2), QTime(0, 0), Qt::UTC)};
        // None of these sales has a date, so those that can be read take the present time and fall
        // outside a window in the year 2000. The error must come all the same: a sale has to be
        // checked before the window decides to drop it, or a fault would show only for some
        // windows.
        QVERIFY_THROWS_EXCEPTION(api::ReadError, decodeSales(answer, long_ago));
    }

    void items()
    {
        // Each line tries another rule. Muffin's quantity of 0 becomes 1, while Tea's -2 is kept.
        // Tea takes product_name over title and its total from subtotal. Scone's null quantity
        // gives way to qty, whose text "1.5" is read as a number. A line whose name is null is
        // called "Item".
        const Sale s = readSale(R"({"items":[)"
                                R"({"name":"Latte","quantity":2,"price":"3.5","total":7},)"
                                R"({"productName":"Muffin","qty":0,"unitPrice":2,"lineTotal":2},)"
                                R"({"product_name":"Tea","title":"T","qty":-2,"subtotal":90},)"
                                R"({"title":"Scone","quantity":null,"qty":"1.5"},)"
                                R"({"name":null}]})");
        QCOMPARE(s.items.size(), size_t(5));
        QCOMPARE(s.items[0], (SaleItem{"Latte", 2, 3.5, 7}));
        QCOMPARE(s.items[1], (SaleItem{"Muffin", 1, 2, 2}));
        QCOMPARE(s.items[2], (SaleItem{"Tea", -2, 0, 90}));
        QCOMPARE(s.items[3], (SaleItem{"Scone", 1.5, 0, 0}));
        QCOMPARE(s.items[4], (SaleItem{"Item", 1, 0, 0}));
    }

    // Texts that repeat are shared within an answer; many different ones
    // (more than are kept for sharing) are each still read as written, and
    // the ones that repeat still match.
    void repeatedAndManyDifferentTexts()
    {
        // The cashier names all differ, so they outgrow what is kept for sharing, while the two
        // statuses and seven product names keep coming back and must still be matched late in the
        // answer. One status holds a letter past ASCII, so its UTF-8 length differs from its
        // length in characters.
        constexpr int kSales = 20000;
        QJsonArray list;
        for (int i = 0; i < kSales; ++i) {
            list.append(QJsonObject{
                {"id", QStringLiteral("s%1").arg(i)},
                {"cashier_name", QStringLiteral("cashier %1").arg(i)},
                {"payment_status", i % 2 ? QStringLiteral("paid") : QStringLiteral("pending ü")},
                {"items", QJsonArray{QJsonObject{{"name", QStringLiteral("product %1").arg(i % 7)}}}},
            });
        }
        const QByteArray answer = QJsonDocument(list).toJson(QJsonDocument::Compact);
        // The sales carry no dates and their identifiers start with a letter, so each gets its
        // time from the clock. Asking for the order sent keeps sale i at index i, which the loop
        // below relies on.
        const std::vector<Sale> sales = decodeSales(answer, std::nullopt, SaleOrder::asSent);
        QCOMPARE(sales.size(), size_t(kSales));
        for (int i = 0; i < kSales; ++i) {
            const Sale &s = sales[size_t(i)];
            QCOMPARE(s.cashierName(), std::optional(QStringLiteral("cashier %1").arg(i)));
            QCOMPARE(s.paymentStatus(),
                     std::optional(i % 2 ? QStringLiteral("paid") : QStringLiteral("pending ü")));
            QCOMPARE(s.items.at(0).name, QStringLiteral("product %1").arg(i % 7));
        }
    }

    // The sales of one answer, and their lines, each spelling their keys in
    // their own order: a key is read for what it is, whatever the sale
    // before had in its place.
    void keysInAnyOrderWithinAnAnswer()
    {
        const QByteArray answer
            = R"([{"id":"a","total":5,"items":[{"name":"x","qty":2},{"qty":3,"name":"y"}]},)"
              R"({"sn":3,"total":7,"items":[{"title":"z","price":1}]},)"
              R"({"total":"9","_id":"c","serial_number":4},)"
              R"({"id":"d","tota":1,"totals":2}])";
        // The second sale has no identifier and gives an empty one; it must not inherit "a" from
        // the sale before. Its items also change from name and qty to title and price, so a guess
        // from the previous line's keys would go wrong here.
        const std::vector<Sale> sales = decodeSales(answer, std::nullopt, SaleOrder::asSent);
        QCOMPARE(sales.size(), size_t(4));
        QCOMPARE(idsOf(sales), (QStringList{"a", "", "c", "d"}));
        QCOMPARE(sales[0].total(), 5.0);
        QCOMPARE(sales[0].items.size(), size_t(2));
        QCOMPARE(sales[0].items[0].name, QStringLiteral("x"));
        QCOMPARE(sales[0].items[0].quantity, 2.0);
        QCOMPARE(sales[0].items[1].name, QStringLiteral("y"));
        QCOMPARE(sales[0].items[1].quantity, 3.0);
        QCOMPARE(sales[1].serialNumber(), std::optional<qint64>(3));
        QCOMPARE(sales[1].total(), 7.0);
        QCOMPARE(sales[1].items.at(0).name, QStringLiteral("z"));
        QCOMPARE(sales[1].items.at(0).unitPrice, 1.0);
        QCOMPARE(sales[2].total(), 9.0);
        QCOMPARE(sales[2].serialNumber(), std::optional<qint64>(4));
        // "tota" and "totals" are one character short of and one past a real key. Both must be
        // ignored, so a key has to match in its whole length, and the total falls back to 0.
        QCOMPARE(sales[3].total(), 0.0);
        QCOMPARE(sales[3].serialNumber(), std::nullopt);
    }

    // Kept texts: one copy of the characters per text, as written, within
    // the budget; past it, texts are still right but made each time. A text
    // costs two bytes a character and one for its terminating zero, its
    // UTF-8 bytes, and 96 bytes of bookkeeping.
    void lastingTexts()
    {
        // The budget is the exact cost of the three texts to be kept plus 50 bytes. The first has
        // six characters and nine UTF-8 bytes: 2 * (6 + 1) + 9 + 96 = 119. If asking for a kept
        // text again were charged, "paid" would no longer fit.
        LastingTexts texts(119 + 98 + 110 + 50);
        const QString cafe = texts.get("Caf\xc3\xa9 \xe2\x98\x95"); // 14 + 9 + 96
        QCOMPARE(cafe, QStringLiteral("Café ☕"));
        QVERIFY(LastingTexts::isLasting(cafe));
        QCOMPARE(texts.get("Caf\xc3\xa9 \xe2\x98\x95").constData(), cafe.constData());

        const QString empty = texts.get(""); // 2 + 0 + 96
        // An empty text is kept as a text and is not null, so it can be told from a missing one
        // later on.
        QVERIFY(!empty.isNull());
        QVERIFY(empty.isEmpty());

        const QString paid = texts.get("paid"); // 10 + 4 + 96, leaving 50
        QVERIFY(LastingTexts::isLasting(paid));
        // This text would cost 2 * (7 + 1) + 7 + 96 = 119 bytes and only 50 are left, so it is
        // made for the caller alone. Holding on to it here also keeps its address in use, so the
        // next call cannot return the same one by chance.
        const QString pending = texts.get("pending");
        QCOMPARE(pending, QStringLiteral("pending"));
        QVERIFY(!LastingTexts::isLasting(pending));
        // Full now: the kept ones are still found, the rest made each time.
        QVERIFY(texts.get("pending").constData() != pending.constData());
        QCOMPARE(texts.get("pending"), QStringLiteral("pending"));
        QCOMPARE(texts.get("paid").constData(), paid.constData());
        QCOMPARE(texts.get("Caf\xc3\xa9 \xe2\x98\x95").constData(), cafe.constData());

        // What a decoded sale holds of its labels is kept.
        const Sale sale = readSale(R"({"payment_status":"paid","items":[{"name":"Flat White"}]})");
        QVERIFY(LastingTexts::isLasting(*sale.paymentStatus()));
        QVERIFY(LastingTexts::isLasting(*sale.items.at(0).name));
        // keep() hands out an address and not a text, so it has nothing to give for a text that
        // does not fit and returns null. A caller must be ready for that and hold the text itself.
        QCOMPARE(texts.keep("paid"), texts.keep("paid")); // one address for the set's life
        QCOMPARE(texts.keep("pending"), nullptr);
    }

    // A sale's labels are held once for every sale of a load that has the
    // same ones, and a change to one sale's leaves the others' alone.
    void saleLabels()
    {
        const std::vector<Sale> sales = decodeSales(
            R"([{"branchId":"b1","cashier_name":"Ann","payment_status":"paid"},)"
            R"({"branchId":"b1","cashier_name":"Ann","payment_status":"paid"},)"
            R"({"branchId":"b1","cashier_name":"Bo","payment_status":"paid"},)"
            R"({"branchId":"b1","cashier_name":"Ann","payment_status":"paid","order_type":""},)"
            R"({}])");
        QVERIFY(sales[0].labels.sharedWith(sales[1].labels));
        QVERIFY(!sales[0].labels.sharedWith(sales[2].labels));
        QCOMPARE(*sales[2].cashierName(), QStringLiteral("Bo"));
        // An empty order type is not a missing one.
        QVERIFY(!sales[0].labels.sharedWith(sales[3].labels));
        QVERIFY(sales[3].orderType().has_value());
        QVERIFY(!sales[0].orderType().has_value());
        // A sale without any label compares equal to default labels, and its branch reads as an
        // empty text while the other labels are absent.
        QCOMPARE(sales[4].labels.get(), SaleLabels());
        QCOMPARE(sales[4].branchId(), QString());

        Sale edited = sales[0];
        QVERIFY(edited.labels.sharedWith(sales[0].labels));
        // edit() must give this sale labels of its own before the change is written, as it still
        // shares them with sales[0] and, through it, with sales[1]. Writing to the shared ones
        // would rename the cashier in all three.
        edited.labels.edit().cashierName = QStringLiteral("Cy");
        QCOMPARE(*edited.cashierName(), QStringLiteral("Cy"));
        QCOMPARE(*sales[0].cashierName(), QStringLiteral("Ann"));
        QCOMPARE(*sales[1].cashierName(), QStringLiteral("Ann"));
        QCOMPARE(edited.branchId(), QStringLiteral("b1"));
        QVERIFY(edited != sales[0]);
        // Setting the old name back makes the sales equal again although their labels are now held
        // apart. Equality therefore goes by the values, and sharing may serve only as a shortcut
        // to "equal", not as proof of "different".
        edited.labels.edit().cashierName = QStringLiteral("Ann");
        QCOMPARE(edited, sales[0]); // equal labels, held apart

        // Past what a keeper remembers, labels are still given right.
        LabelKeeper keeper;
        std::vector<SharedLabels> kept;
        // 5000 different branches, each handed in twice and 5000 calls apart: i = 0 and i = 5000
        // both ask for "0". The keeper may have forgotten the first by then, which may cost the
        // sharing but not the value.
        for (int i = 0; i < 10'000; ++i) {
            SaleLabels labels;
            labels.branchId = QString::number(i % 5000);
            kept.push_back(keeper.keep(std::move(labels)));
        }
        for (int i = 0; i < 10'000; ++i)
            QCOMPARE(kept[size_t(i)].get().branchId, QString::number(i % 5000));
        SaleLabels again;
        again.branchId = QStringLiteral("again");
        QVERIFY(keeper.keep(again).sharedWith(keeper.keep(again))); // and still shared
        // Empty labels are the same shared ones a default SharedLabels holds, so sales without
        // labels need no keeper to share them.
        QVERIFY(keeper.keep({}).sharedWith(SharedLabels()));
    }

    // Every amount reads back as exactly the double that was set, in cents
    // while it is whole cents, apart otherwise.
    void saleAmounts_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<bool>("inCents");
        QTest::newRow("zero") << 0.0 << true;
        QTest::newRow("cents") << 12.34 << true;
        QTest::newRow("negative cents") << -1007.13 << true;
        // The edge rows lie at the limits of a signed 32-bit number of cents. 21,474,836.48 is
        // 2147483648 cents, one past the largest such number. -21,474,836.48 is exactly the
        // smallest, which is taken as a marker and so cannot also be an amount; one cent nearer
        // zero is held again.
        QTest::newRow("largest cents") << 21'474'836.46 << true;
        QTest::newRow("a cent past them") << 21'474'836.48 << false;
        QTest::newRow("most negative cents") << -21'474'836.47 << true;
        QTest::newRow("the marker's own cents") << -21'474'836.48 << false;
        QTest::newRow("a thousandth") << 0.005 << false;
        QTest::newRow("a third") << 1.0 / 3 << false;
        // Whole cents know only one zero, so -0.0 has to be kept as a double or its sign would be
        // lost. That sign matters: the signed total of a refund of zero is -0.0.
        QTest::newRow("minus zero") << -0.0 << false;
        QTest::newRow("huge") << 1e300 << false;
        QTest::newRow("tiny") << 1e-300 << false;
    }
    void saleAmounts()
    {
        QFETCH(double, value);
        QFETCH(bool, inCents);
        // Compares the bytes, since QCOMPARE would let two defects through: it accepts doubles
        // that are merely very close, and it takes 0.0 and -0.0 as equal.
        const auto same = [](double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; };
        // Every field has its turn at holding the value, with 5.25 in the total as a witness. When
        // the value forces the record to keep its amounts apart, the witness must move along
        // unchanged and the untouched fields must still read 0. 5.25 is whole cents, so the value
        // alone decides isApart().
        for (int field = 0; field < SaleAmounts::kFields; ++field) {
            SaleAmounts amounts;
            amounts.set(SaleAmounts::Total, 5.25);
            const auto f = SaleAmounts::Field(field);
            amounts.set(f, value);
            QVERIFY(same(amounts.get(f), value));
            QCOMPARE(amounts.isApart(), !inCents);
            if (f != SaleAmounts::Total)
                QCOMPARE(amounts.get(SaleAmounts::Total), 5.25);
            for (int other = 0; other < SaleAmounts::kFields; ++other)
                if (other != field && other != SaleAmounts::Total)
                    QCOMPARE(amounts.get(SaleAmounts::Field(other)), 0.0);

            // Three records now come from one another. The change to the last must not reach the
            // copy it was made from, which is the risk when doubles are held apart and copied by
            // address. Moving it on must then carry the changed 7.5 along.
            const SaleAmounts copy = amounts; // an apart copy has its own doubles
            SaleAmounts moved = copy;
            moved.set(f, 7.5);
            QVERIFY(same(copy.get(f), value));
            QCOMPARE(copy, amounts);
            QVERIFY(moved != amounts);
            SaleAmounts assigned;
            assigned = std::move(moved);
            QCOMPARE(assigned.get(f), 7.5);
        }
        // Equal amounts are equal however they are kept.
        SaleAmounts cents, apart;
        cents.set(SaleAmounts::Gst, 2.5);
        // 0.001 is not whole cents, so this record goes apart, and setting the field back to 0
        // does not bring it back, as the check of isApart() confirms. Equality must then compare
        // the amounts themselves, across the two ways of keeping them.
        apart.set(SaleAmounts::Refund, 0.001);
        apart.set(SaleAmounts::Refund, 0);
        apart.set(SaleAmounts::Gst, 2.5);
        QVERIFY(apart.isApart() && !cents.isApart());
        QCOMPARE(apart, cents);
    }

    // A sale's texts: the labels of a decoded sale are pointed at, not
    // copied; any other text is the record's own, copied with it and freed
    // with it (the ASan build checks the freeing).
    void recordTexts()
    {
        // The payment method is sent as a number. Its text "42" has to be made from the digits and
        // is not lasting, unlike the cashier's name, which both sales point at by the same
        // address.
        const std::vector<Sale> sales = decodeSales(
            R"([{"cashier_name":"Ann","payment_method":42},{"cashier_name":"Ann","payment_method":42}])");
        QVERIFY(sales[0].cashierName().isLasting());
        QCOMPARE(&*sales[0].cashierName(), &*sales[1].cashierName());
        QCOMPARE(sales[0].paymentMethod(), QStringLiteral("42")); // a number's text is its own
        QVERIFY(!sales[0].paymentMethod().isLasting());
        // The same labels, own text and all, are held once for both.
        QVERIFY(sales[0].labels.sharedWith(sales[1].labels));

        RecordText own(QStringLiteral("Bo"));
        QVERIFY(!own.isLasting());
        {
            RecordText copy = own;
            QVERIFY(&*copy != &*own);
            QCOMPARE(copy, own);
            // Assigning over a text of one's own has to free the old one, and assigning a text to
            // itself must not free it before it is copied. Both would go unnoticed without the
            // reads that follow.
            own = copy; // into a text that has one
            copy = copy;
            QCOMPARE(*copy, QStringLiteral("Bo"));
        }
        QCOMPARE(*own, QStringLiteral("Bo"));
        // The text changes hands: the source is left with no text, not with an empty one, so it
        // cannot free what the new holder now owns.
        RecordText moved = std::move(own);
        QVERIFY(!own.has_value());
        QCOMPARE(moved.value_or(QString()), QStringLiteral("Bo"));
        moved = sales[0].cashierName(); // an own text given up for a lasting one
        QVERIFY(moved.isLasting());

        // Compared by their characters, whoever holds them; none equals none.
        QCOMPARE(RecordText(QStringLiteral("Ann")), sales[1].cashierName());
        QVERIFY(!(RecordText(QStringLiteral("ann")) == sales[1].cashierName()));
        QVERIFY(RecordText() == std::nullopt);
        QVERIFY(RecordText() == RecordText(std::optional<QString>()));
        // Presence is a matter of having been given a QString at all. Even a null QString counts
        // as an empty text; only std::nullopt or the default constructor gives no text.
        QVERIFY(!(RecordText(QString()) == RecordText())); // an empty text is a text
        QCOMPARE(std::optional<QString>(sales[0].cashierName()), std::optional<QString>(QStringLiteral("Ann")));
        QCOMPARE(std::optional<QString>(RecordText()), std::nullopt);
    }

    // A serial number reads back as set, 0 and the extremes among them, and
    // one taken away leaves no trace.
    void serialNumbers()
    {
        // No serial may double as the sign for "none", so the likely candidates 0, -1 and both
        // extremes are tried. Each must make the sale differ from an empty one, and taking it away
        // must make the two equal again.
        for (const qint64 serial : {qint64(0), qint64(-1), qint64(42), std::numeric_limits<qint64>::min(),
                                    std::numeric_limits<qint64>::max()}) {
            Sale s;
            s.setSerialNumber(serial);
            QCOMPARE(s.serialNumber(), std::optional<qint64>(serial));
            QVERIFY(!(s == Sale()));
            s.setSerialNumber(std::nullopt);
            QCOMPARE(s.serialNumber(), std::nullopt);
            QVERIFY(s == Sale());
        }
    }

    void saleIds_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("inPlace");
        // inPlace says whether the identifier needs no memory of its own. The limits agree with
        // fifteen bytes: 15 Latin-1 characters, 20 characters of six bits (120 bits) or 30
        // hexadecimal digits of four bits (120 bits). Each limit has a row that just fits and one
        // that is just too long or holds a character outside the narrower alphabet.
        QTest::newRow("none") << QString() << true;
        QTest::newRow("short") << QStringLiteral("sal_0001f3a2") << true;
        QTest::newRow("fifteen Latin-1") << QStringLiteral("Caf\u00e9-0123456789") << true;
        QTest::newRow("sixteen, not hexadecimal") << QStringLiteral("sale-00000000001") << true;
        QTest::newRow("a clock reading and letters") << QStringLiteral("1709632800123XYZ") << true;
        QTest::newRow("twenty of the six-bit alphabet")
            << QStringLiteral("Zz09_-AaBbCcDdEeFfGg") << true;
        QTest::newRow("twenty-one of the six-bit alphabet") << QStringLiteral("Zz09_-AaBbCcDdEeFfGgH") << false;
        QTest::newRow("sixteen with a point") << QStringLiteral("sale.00000000001") << false;
        QTest::newRow("sixteen with a blank and a capital") << QStringLiteral("Sale 00000000001") << false;
        QTest::newRow("sixteen with a character past ASCII") << QStringLiteral("sale-0000000000\u00e9") << false;
        QTest::newRow("an object id") << QStringLiteral("65f1c2ab9d3e4f5a6b7c8d9e") << true;
        QTest::newRow("odd hexadecimal") << QStringLiteral("0123456789abcdef0") << true;
        QTest::newRow("thirty hexadecimal") << QStringLiteral("0123456789abcdef0123456789abcd") << true;
        QTest::newRow("thirty-one hexadecimal") << QStringLiteral("0123456789abcdef0123456789abcde") << false;
        // Hexadecimal may be in capitals or in small letters, but one identifier must keep to one
        // case to be packed. The next row mixes them, and its 24 characters are too many for the
        // six-bit form, so it is held apart.
        QTest::newRow("capital hexadecimal") << QStringLiteral("65F1C2AB9D3E4F5A6B7C8D9E") << true;
        QTest::newRow("both cases of hexadecimal") << QStringLiteral("65F1C2AB9D3E4F5a6b7c8d9e") << false;
        QTest::newRow("a clock reading and a serial") << QStringLiteral("1709632800-12345") << true;
        // Short enough for any form, but U+2116 does not fit into one byte, so length alone does
        // not decide.
        QTest::newRow("beyond Latin-1") << QStringLiteral("\u2116 12") << false;
        QTest::newRow("a UUID") << QStringLiteral("2f1e6c0a-4b7d-4e8a-9c3f-1a2b3c4d5e6f") << false;
    }

    void saleIds()
    {
        QFETCH(QString, text);
        QFETCH(bool, inPlace);
        const SaleId id(text);
        QCOMPARE(id.toString(), text);
        QCOMPARE(id.size(), text.size());
        QCOMPARE(id.isEmpty(), text.isEmpty());
        // The form is checked apart from the text: an identifier that reads back rightly could
        // still have been stored in the costlier way.
        QCOMPARE(id.apartBytes() == 0, inPlace);
        SaleId::Spelling room;
        QCOMPARE(id.view(room), QStringView(text));
        QVERIFY(id == text);
        const SaleId copy = id;
        QCOMPARE(copy, id);
        // Equal identifiers must hash alike under the same seed, or a hash table would lose them.
        // The self-assignment that follows must leave an identifier whole, whether or not it has
        // memory of its own.
        QCOMPARE(qHash(copy, 7), qHash(id, 7));
        SaleId moved = SaleId(copy);
        moved = moved;
        QCOMPARE(moved.toString(), text);
        // A character more or less is another identifier, in every form.
        QVERIFY(!(SaleId(text + u'0') == id));
        // An empty text has no character to take off, and QString::chopped requires a count within
        // the length. The longer text before it can change form: one digit added to thirty
        // hexadecimal ones no longer fits in place, and the two must still compare as different.
        if (!text.isEmpty())
            QVERIFY(!(SaleId(text.chopped(1)) == id));
        // Built through QJsonDocument so that any character is escaped properly. The last check
        // ties the sale's own time from its identifier to the one read from the plain text, so the
        // packed forms must give the same digits.
        const Sale read = readSale(QJsonDocument(QJsonObject{{"id", text}}).toJson());
        QCOMPARE(read.id.toString(), text);
        QCOMPARE(read.idTimestampMs(), timestampFromId(text));
    }

    void saleLines()
    {
        const std::vector<Sale> sales = decodeSales(
            R"([{"items":[{"name":"Tea","quantity":2,"price":1.5,"total":3},{"name":7},{"name":"Tea","price":0}]},)"
            R"({"items":[{"name":"Tea","quantity":2,"price":1.5,"total":3},{"name":"Tea","price":-0.0}]}])");
        const SaleLines &first = sales[0].items;
        const SaleLines &second = sales[1].items;
        // The same line in two sales is one line, only pointed at.
        QCOMPARE(&second[0], &first[0]);
        QCOMPARE(first[0], (SaleItem{"Tea", 2, 1.5, 3}));
        // A number's text as a name is the sale's own, and so is its line.
        QCOMPARE(first.size(), size_t(3));
        QCOMPARE(first.lastingCount(), size_t(2));
        QCOMPARE(first[1].name, QStringLiteral("7"));
        // Of the three lines only the one named 7 takes room for a SaleItem in the list. The two
        // called Tea are held elsewhere and cost no such room; the rest is four machine words. A
        // new member in the list's storage changes this number.
        QCOMPARE(first.ownBytes(), 4 * sizeof(quintptr) + sizeof(SaleItem));
        // 0 and -0 are equal numbers but not the same line read.
        QVERIFY(&second[1] != &first[2]);
        // Sharing the two lines would hand one of the sales a zero of the wrong sign. Whatever
        // looks up a kept line must therefore be stricter than the equality of doubles, for which
        // 0 and -0 are the same.
        QVERIFY(std::signbit(second[1].unitPrice));
        QVERIFY(!std::signbit(first[2].unitPrice));

        // A copy shares the whole list, its own lines too; lists compare by
        // their lines, whoever holds them.
        SaleLines copy = first;
        QCOMPARE(&copy[0], &first[0]);
        QCOMPARE(&copy[1], &first[1]);
        QCOMPARE(copy, first);
        QCOMPARE(copy, (SaleLines{{"Tea", 2, 1.5, 3}, {"7", 1, 0, 0}, {"Tea", 1, 0, 0}}));
        QVERIFY(!(copy == second));
        copy = copy;
        QCOMPARE(copy, first);
        // Adding to a list that shares its storage first gives it storage of its own. The shared
        // line keeps its address, as only a pointer is copied, but the line named 7 is copied in
        // full and so moves.
        copy.push_back({"Scone", 1, 2, 2});
        QCOMPARE(copy.size(), size_t(4));
        QCOMPARE(&copy[0], &first[0]);
        QVERIFY(&copy[1] != &first[1]); // a list changed is a list of its own
        QCOMPARE(first.size(), size_t(3)); // and the one it was copied from stays
        QCOMPARE(first[1].name, QStringLiteral("7"));
        QCOMPARE(copy[3].name, QStringLiteral("Scone"));
        QCOMPARE(std::vector<SaleItem>(copy.begin(), copy.end()).back(), (SaleItem{"Scone", 1, 2, 2}));
        // The list has four lines, so 4 is the first index past the end, and at() reports it by
        // throwing.
        QVERIFY_THROWS_EXCEPTION(std::out_of_range, copy.at(4));
        // A move leaves the source an empty list that can still be asked for its size. Assigning
        // an empty list over the moved one must likewise let go of its lines and leave begin and
        // end equal.
        SaleLines moved = std::move(copy);
        QVERIFY(copy.empty());
        QCOMPARE(moved.size(), size_t(4));
        moved = SaleLines();
        QVERIFY(moved.empty());
        QCOMPARE(moved.begin(), moved.end());
    }

    // Lists shared between threads: copies made and dropped on several at
    // once leave every list whole, and the last holder ends it.
    void sharedLinesAcrossThreads()
    {
        // Held by pointer so that the original can be ended halfway through the test. The names
        // given as numbers produce lines that the lists own, so freeing too early or too often has
        // something to damage.
        auto sales = std::make_unique<std::vector<Sale>>(decodeSales(
            R"([{"items":[{"name":"Tea","quantity":2,"price":1.5,"total":3},{"name":7}]},)"
            R"({"items":[{"name":8},{"name":"Scone"}]}])"));
        std::vector<std::thread> threads;
        for (int t = 0; t < 4; ++t)
            threads.emplace_back([&sales] {
                // Each round copies all the sales, copies one of them again and drops the first
                // copy, so the counts of holders rise and fall in all four threads at once. The
                // sale left over must still have its two lines.
                for (int k = 0; k < 20000; ++k) {
                    std::vector<Sale> copy = *sales;
                    Sale again = copy[k % 2];
                    copy.clear();
                    // A failed QVERIFY here would only return from the lambda and end this one
                    // thread, and the checks of QtTest belong on the test's own thread. Aborting
                    // stops the run at once.
                    if (again.items.size() != 2)
                        std::abort();
                }
            });
        for (std::thread &t : threads)
            t.join();
        // Copied after all threads have been joined and before the original goes. If the threads
        // had lost count of a holder, the lines would be freed with the original and the reads
        // below would touch freed memory.
        const std::vector<Sale> kept = *sales;
        sales.reset(); // the copies are the only holders now
        QCOMPARE(kept[0].items[1].name, QStringLiteral("7"));
        QCOMPARE(kept[1].items[0].name, QStringLiteral("8"));
        QCOMPARE(kept[1].items[1].name, QStringLiteral("Scone"));
    }

    void lastingLines()
    {
        // Room for exactly two lines. What is asked for twice must not be charged twice, or the
        // second different line below would already be refused.
        LastingLines lines(2 * sizeof(SaleItem));
        const RecordText tea = RecordText::lasting(LastingTexts::shared().keep("Tea"));
        const SaleItem *one = lines.keep({tea, 1, 2, 2});
        QVERIFY(one);
        QCOMPARE(lines.keep({tea, 1, 2, 2}), one);
        // Refused with room to spare: only one of two places is taken. The reason is the name,
        // which is a text of its own and not a lasting one; the same numbers with the lasting name
        // are kept on the next line.
        QCOMPARE(lines.keep({QStringLiteral("Tea"), 3, 2, 6}), nullptr); // a name of its own
        const SaleItem *two = lines.keep({tea, 3, 2, 6});
        QVERIFY(two && two != one);
        // Full now: the kept ones are still found; no other is kept.
        QCOMPARE(lines.keep({tea, 4, 2, 8}), nullptr);
        // A full set still looks before it refuses. A line that is already in it is found and
        // returned at its old address; null is only for lines not yet kept.
        QCOMPARE(lines.keep({tea, 1, 2, 2}), one);
        QCOMPARE(lines.keep({tea, 3, 2, 6}), two);
    }

    void lastingLinesAcrossThreads()
    {
        // Threads keeping the same lines at once all get one address a line.
        LastingLines lines(1 << 20);
        const RecordText tea = RecordText::lasting(LastingTexts::shared().keep("Tea"));
        constexpr int kThreads = 8, kLines = 2000;
        // Sized in full beforehand, with a row for each thread. The threads write to different
        // elements and nothing is reallocated, so the results need no lock and any race lies in
        // the set under test.
        std::vector<std::vector<const SaleItem *>> got(kThreads, std::vector<const SaleItem *>(kLines));
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&, t] {
                for (int n = 0; n < kLines; ++n) {
                    // 7 has no factor in common with 2000, so each thread meets every index
                    // exactly once. Starting 331 further on for each thread makes them meet the
                    // same line at different moments: thread 0 begins with 0, 7, 14 and thread 1
                    // with 331, 338, 345.
                    const int i = (n * 7 + t * 331) % kLines; // each thread in its own order
                    got[size_t(t)][size_t(i)] = lines.keep({tea, double(i + 1), 1, double(i + 1)});
                }
            });
        for (std::thread &t : threads)
            t.join();
        for (int i = 0; i < kLines; ++i) {
            // A null would mean that the budget was too small, and then equal answers from all
            // threads would prove nothing. The quantity shows that the address belongs to the
            // right line.
            QVERIFY(got[0][size_t(i)]);
            QCOMPARE(got[0][size_t(i)]->quantity, double(i + 1));
            for (int t = 1; t < kThreads; ++t)
                QCOMPARE(got[size_t(t)][size_t(i)], got[0][size_t(i)]);
        }
    }

    void createdAt_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("expected");
        QTest::addColumn<bool>("fallback");
        // The rows fall into dates that can be read and dates that cannot. In "fraction and
        // offset", 10:00 at +05:30 is 04:30 UTC, and .1234 is cut to 123 milliseconds. The rows
        // without a zone expect New York time.
        QTest::newRow("UTC") << QByteArray(R"({"created_at":"2024-03-05T10:00:00Z"})")
                             << utcMs(2024, 3, 5, 10) << false;
        QTest::newRow("fraction and offset")
            << QByteArray(R"({"created_at":"2024-03-05T10:00:00.1234+05:30"})")
            << utcMs(2024, 3, 5, 4, 30, 0, 123) << false;
        QTest::newRow("no zone is local time")
            << QByteArray(R"({"created_at":"2024-03-05 10:00"})") << localMs(2024, 3, 5, 10) << false;
        QTest::newRow("basic form") << QByteArray(R"({"created_at":"20240305T100000Z"})")
                                    << utcMs(2024, 3, 5, 10) << false;
        QTest::newRow("date alone is local midnight")
            << QByteArray(R"({"created_at":"2024-03-05"})") << localMs(2024, 3, 5) << false;
        // A date that cannot be read does not send the sale to the clock: the identifier is tried
        // first. 1709632800-7 starts with ten digits, taken as seconds, which gives 1709632800000,
        // and the sale is not marked as a fallback.
        QTest::newRow("text falls back to the id's seconds")
            << QByteArray(R"({"id":"1709632800-7","created_at":"yesterday"})") << qint64(1709632800000)
            << false;
        // The null is passed over for createdAt, whose text "no" is no date either, so the time
        // comes from the identifier. Its thirteen leading digits already count milliseconds and
        // are used as they are.
        QTest::newRow("null falls to the next alias, then the id")
            << QByteArray(R"({"id":"1709632800123abc","created_at":null,"createdAt":"no"})")
            << qint64(1709632800123) << false;
        QTest::newRow("impossible date falls back")
            << QByteArray(R"({"id":"1709632800","created_at":"2024-02-30T00:00:00Z"})")
            << qint64(1709632800000) << false;
    }

    void createdAt()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, expected);
        QFETCH(bool, fallback);
        const Sale s = readSale(json);
        QCOMPARE(s.createdAtMs, expected);
        QCOMPARE(s.createdAtIsFallback, fallback);
        // The instant is kept as milliseconds and handed out in local time, even when the service
        // wrote it in UTC or with an offset.
        QCOMPARE(s.createdAt().timeSpec(), Qt::LocalTime);
    }

    void isoTexts_data()
    {
        QTest::addColumn<QString>("text");
        // The marker -1 is itself a valid instant, one millisecond before 1970, so no row may use
        // that one. The row "before 1970" expects -1000 instead and still shows that negative
        // instants are read.
        QTest::addColumn<qint64>("expected"); // -1: not a date
        QTest::newRow("usual form") << "2024-03-05T10:07:08.123Z" << utcMs(2024, 3, 5, 10, 7, 8, 123);
        QTest::newRow("usual form without fraction")
            << "2024-12-31T23:59:59Z" << utcMs(2024, 12, 31, 23, 59, 59);
        // Fraction digits count from the left: .12 is 120 milliseconds and not 12, and ",5"
        // further down is 500.
        QTest::newRow("usual form, two fraction digits")
            << "2024-03-05T10:07:08.12Z" << utcMs(2024, 3, 5, 10, 7, 8, 120);
        // Having the right shape is not enough: the day must exist, and the month, minute and
        // second must be in range. 2023 has no 29 February, while 2024 does in the row "leap day".
        // Hour 24 and second 60 are refused as well.
        QTest::newRow("usual form, no such day") << "2023-02-29T10:00:00.000Z" << qint64(-1);
        QTest::newRow("usual form, month 13") << "2024-13-05T10:00:00.000Z" << qint64(-1);
        QTest::newRow("usual form, minute 60") << "2024-03-05T10:60:00.000Z" << qint64(-1);
        QTest::newRow("usual form, second 60") << "2024-03-05T10:00:60Z" << qint64(-1);
        QTest::newRow("usual form, letter in the fraction") << "2024-03-05T10:00:00.1x3Z" << qint64(-1);
        QTest::newRow("minutes only, Z") << "2024-03-05T10:07Z" << utcMs(2024, 3, 5, 10, 7);
        QTest::newRow("offset hours only") << "2024-03-05T10:00:00-05" << utcMs(2024, 3, 5, 15);
        QTest::newRow("offset basic") << "2024-03-05T10:00:00+0530" << utcMs(2024, 3, 5, 4, 30);
        QTest::newRow("blank before Z") << "2024-03-05 10:00:00 Z" << utcMs(2024, 3, 5, 10);
        QTest::newRow("comma fraction") << "2024-03-05T10:00:00,5Z" << utcMs(2024, 3, 5, 10, 0, 0, 500);
        QTest::newRow("leap day") << "2024-02-29T00:00:00Z" << utcMs(2024, 2, 29);
        QTest::newRow("six-digit year") << "+002024-03-05T00:00:00Z" << utcMs(2024, 3, 5);
        QTest::newRow("before 1970") << "1969-12-31T23:59:59Z" << qint64(-1000);
        QTest::newRow("no leap day") << "2023-02-29T00:00:00Z" << qint64(-1);
        QTest::newRow("hour 24") << "2024-03-05T24:00:00Z" << qint64(-1);
        QTest::newRow("no minutes") << "2024-03-05T10Z" << qint64(-1);
        QTest::newRow("trailing text") << "2024-03-05T10:00:00Zx" << qint64(-1);
        QTest::newRow("slashes") << "2024/03/05" << qint64(-1);
        // Digits alone are not taken as a date, though the basic form 20240305T100000Z is. Reading
        // such numbers as an instant is the work of timestampFromId.
        QTest::newRow("epoch digits") << "1709632800" << qint64(-1);
        QTest::newRow("empty") << "" << qint64(-1);
    }

    void isoTexts()
    {
        QFETCH(QString, text);
        QFETCH(qint64, expected);
        // A string_view owns nothing, so the UTF-8 bytes are held in a variable that lives through
        // the call.
        const QByteArray bytes = text.toUtf8();
        const auto at = instantFromIso(std::string_view(bytes.constData(), size_t(bytes.size())));
        QCOMPARE(at.value_or(-1), expected);
    }

    void timestampsFromIds_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<qint64>("expected"); // -1: absent
        // The digits at the start form the number, thirteen of them at most. Below 10,000,000,000
        // it counts seconds and is multiplied by 1000, so 9999999999 becomes 9999999999000. From
        // there on it counts milliseconds and stays, so 10000000000 is a moment in 1970.
        QTest::newRow("ten digits and a hyphen") << "1709632800-12" << qint64(1709632800000);
        QTest::newRow("thirteen digits and letters") << "1709632800123ab" << qint64(1709632800123);
        QTest::newRow("more than thirteen digits take thirteen") << "17096328001239" << qint64(1709632800123);
        QTest::newRow("eleven digits below the bound are seconds") << "9999999999x" << qint64(9999999999000);
        QTest::newRow("eleven digits count milliseconds") << "10000000000" << qint64(10000000000);
        // Nine digits are too few to count as a time. The hexadecimal row has only 65 before its
        // first letter, and the last row has no digit at the start at all, so both give nothing.
        QTest::newRow("nine digits") << "170963280" << qint64(-1);
        QTest::newRow("hexadecimal") << "65e1f0a3b2c4d5e6f7a8b9c0" << qint64(-1);
        QTest::newRow("leading letter") << "a1709632800" << qint64(-1);
    }

    void timestampsFromIds()
    {
        QFETCH(QString, id);
        QFETCH(qint64, expected);
        QCOMPARE(timestampFromId(id).value_or(-1), expected);
        QCOMPARE(readSale(QByteArray(R"({"id":")") + id.toUtf8() + "\"}").idTimestampMs().value_or(-1),
                 expected);
    }

    void refundsAndLabels_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("refund");
        QTest::addColumn<double>("signedTotal");
        QTest::addColumn<QString>("orderLabel");
        QTest::addColumn<QString>("serialLabel");
        // The word in the identifier is enough, in any case and although the status says paid. The
        // total is then shown as minus its size, so 500 becomes -500, and the next row's -500
        // stays -500 instead of turning positive.
        QTest::newRow("refund by id") << QByteArray(R"({"id":"REFUND-991","total":500,"sale_status":"paid"})")
                                      << true << -500.0 << "Refund"
                                      << "N/A";
        QTest::newRow("refund by status, negative total")
            << QByteArray(R"({"sale_status":"Partially Refunded","total":-500,"sn":42})") << true << -500.0
            << "Refund"
            << "SN-42";
        // Neither a negative total nor an amount under total_refund makes a sale a refund; only
        // the word in the identifier or the status does. The total keeps the sign it was sent
        // with.
        QTest::newRow("negative total alone is a sale")
            << QByteArray(R"({"total":-30,"total_refund":30,"serial_number":"0007"})") << false << -30.0
            << "Sale"
            << "SN-7";
        // "Refund" is only the label for a refund without an order type; here the type wins and is
        // tidied to "Take Away". A serial of 0 is held as a number but labelled "N/A", as is the
        // -3 in the last row.
        QTest::newRow("refund keeps its order type")
            << QByteArray(R"({"id":"r-refund","order_type":"take_away","total":5,"sn":0})") << true << -5.0
            << "Take Away"
            << "N/A";
        QTest::newRow("status that is the word, in mixed case")
            << QByteArray(R"({"sale_status":"rEfUnD","total":5})") << true << -5.0 << "Refund"
            << "N/A";
        // Both texts end one letter before the word is complete. The search must stop at the end
        // of the text and not count a partial match.
        QTest::newRow("the word cut short at the end")
            << QByteArray(R"({"id":"sale-refun","sale_status":"xrefun","total":5})") << false << 5.0 << "Sale"
            << "N/A";
        QTest::newRow("an accented letter is another letter")
            << QByteArray(R"({"sale_status":"r\u00e9fund","total":5})") << false << 5.0 << "Sale"
            << "N/A";
        QTest::newRow("blank order type")
            << QByteArray(R"({"order_type":"  ","sn":-3})") << false << 0.0 << "Sale"
            << "N/A";
    }

    void refundsAndLabels()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, refund);
        QFETCH(double, signedTotal);
        QFETCH(QString, orderLabel);
        QFETCH(QString, serialLabel);
        const Sale s = readSale(json);
        QCOMPARE(isRefund(s), refund);
        // The namespace is needed here because the local variable fetched above has the same name
        // and hides the function. The same goes for serialLabel.
        QCOMPARE(sales::signedTotal(s), signedTotal);
        QCOMPARE(orderTypeLabel(s), orderLabel);
        QCOMPARE(sales::serialLabel(s), serialLabel);
    }

    void refundOfZeroIsNegativeZero()
    {
        const double t = signedTotal(readSale(R"({"id":"refund-1","total":0})"));
        // This comparison holds for either zero, so it checks only the size. The sign has to be
        // asked for by signbit.
        QCOMPARE(t, 0.0);
        QVERIFY(std::signbit(t));
    }

    void normalizedLabels_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // "absent" for none
        // Underscores and blanks both separate words, and a run of them counts as one. Each word
        // gets a capital and small letters after it, so "PAID" becomes "Paid". When no word is
        // left, the result is absent rather than empty.
        QTest::newRow("upper") << "PAID"
                               << "Paid";
        QTest::newRow("underscores") << "partially_paid"
                                     << "Partially Paid";
        QTest::newRow("runs of blanks") << "  dine   in "
                                        << "Dine In";
        QTest::newRow("one-letter pieces") << "a_b"
                                           << "A B";
        QTest::newRow("underscores only") << "__"
                                          << "absent";
        QTest::newRow("empty") << ""
                               << "absent";
        QTest::newRow("blank") << " \t"
                               << "absent";
    }

    void normalizedLabels()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        QCOMPARE(normalizeLabel(text).value_or(QStringLiteral("absent")), expected);
        QVERIFY(!normalizeLabel(std::nullopt));
    }

    // ---- Answers -------------------------------------------------------

    void envelopes_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("ids");
        const QByteArray a = saleAt("a", "2024-03-05T10:00:00Z");
        const QByteArray b = saleAt("b", "2024-03-05T11:00:00Z");
        // Sent a first and b second, but b is an hour later, so the default order turns them
        // round. The other rows mostly hold one sale, because they test where the list is found
        // and not how it is sorted.
        QTest::newRow("bare array") << "[" + a + "," + b + "]" << QStringList{"b", "a"};
        QTest::newRow("sales") << R"({"sales":[)" + a + "]}" << QStringList{"a"};
        QTest::newRow("data") << R"({"data":[)" + a + "]}" << QStringList{"a"};
        QTest::newRow("items") << R"({"items":[)" + a + "]}" << QStringList{"a"};
        QTest::newRow("data.sales") << R"({"data":{"sales":[)" + a + "]}}" << QStringList{"a"};
        QTest::newRow("data.items") << R"({"data":{"items":[)" + a + "]}}" << QStringList{"a"};
        // The order of preference belongs to the keys and not to the text: data comes first in the
        // answer, yet the list under sales is taken.
        QTest::newRow("sales before data")
            << R"({"data":[)" + b + R"(],"sales":[)" + a + "]}" << QStringList{"a"};
        // An empty list directly under a known key is an answer, "no sales", and ends the search.
        // In the next row the empty list lies inside data, and there the search goes on and finds
        // the one under items. A known key holding something other than a list is passed over.
        QTest::newRow("an empty list under a key wins")
            << R"({"sales":[],"data":[)" + a + "]}" << QStringList{};
        QTest::newRow("an empty nested list does not")
            << R"({"data":{"sales":[]},"items":[)" + a + "]}" << QStringList{"a"};
        QTest::newRow("empty data.sales") << QByteArray(R"({"data":{"sales":[]}})") << QStringList{};
        QTest::newRow("no known key") << QByteArray(R"({"results":[{"id":"a"}]})") << QStringList{};
        QTest::newRow("sales not a list") << R"({"sales":"none","data":[)" + a + "]}" << QStringList{"a"};
        QTest::newRow("empty body") << QByteArray("  ") << QStringList{};
    }

    // An answer that is no list of sales fails: it must not read as a day
    // without sales.
    void answersOfAnotherKindFail_data()
    {
        QTest::addColumn<QByteArray>("answer");
        // A number, a text and null are valid JSON and still fail, whereas an object without a
        // known key, or a body of blanks, reads as no sales in the rows of envelopes.
        QTest::newRow("a number") << QByteArray("42");
        QTest::newRow("a text") << QByteArray(R"("no sales")");
        QTest::newRow("null") << QByteArray("null");
        QTest::newRow("a page") << QByteArray("<html>oops</html>");
        // The first sale is complete, but it must not be returned on its own: a part of a day's
        // sales would look like the whole.
        QTest::newRow("cut short") << QByteArray(R"([{"id":"a","total":5},{"id":"b")");
        // The byte 0xFF is replaced when it stands inside a text, as brokenTextsStayLocal shows.
        // Between the values there is no text to put a replacement in, so here the answer fails.
        QTest::newRow("a byte outside any text") << QByteArray("[{\"id\":\"a\"}\xff]");
    }

    void answersOfAnotherKindFail()
    {
        QFETCH(QByteArray, answer);
        QVERIFY_THROWS_EXCEPTION(api::UnreadableAnswerException, decodeSales(answer));
    }

    void envelopes()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, ids);
        QCOMPARE(idsOf(decodeSales(answer)), ids);
        // The same search over a decoded document.
        if (const auto json = api::JsonValue::parse(answer)) {
            // The keys are given in order of preference, the same order the rows above expect of
            // decodeSales. Only the number of entries is compared, because this search neither
            // decodes the sales nor sorts them.
            const std::vector<api::JsonValue> list = api::listFromEnvelope(*json, {"sales", "data", "items"});
            QCOMPARE(qsizetype(list.size()), ids.size());
        }
    }

    void windowEdgesAndOrder()
    {
        // The window takes in its start and leaves out its end, so windows that meet share no
        // sale. The sales lie one millisecond either side of the edges: at-start and last-ms are
        // in, before and at-end are out. With an invalid end that side is open and only before is
        // dropped, leaving five.
        const settings::ReportWindow w{QDateTime(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC),
                                       QDateTime(QDate(2024, 3, 6), QTime(10, 0), Qt::UTC)};
        const QByteArray answer = "[" + saleAt("before", "2024-03-05T09:59:59.999Z") + ","
            + saleAt("at-start", "2024-03-05T10:00:00Z") + "," + saleAt("inside", "2024-03-05T15:00:00Z")
            + "," + saleAt("same-time", "2024-03-05T15:00:00Z") + ","
            + saleAt("at-end", "2024-03-06T10:00:00Z") + "," + saleAt("last-ms", "2024-03-06T09:59:59.999Z")
            + "]";
        // inside and same-time have the same instant and stay in the order sent. An unstable sort
        // could swap them and fail here.
        QCOMPARE(idsOf(decodeSales(answer, w)), (QStringList{"last-ms", "inside", "same-time", "at-start"}));
        QCOMPARE(idsOf(decodeSales(answer, w, SaleOrder::asSent)),
                 (QStringList{"at-start", "inside", "same-time", "last-ms"}));
        QCOMPARE(idsOf(decodeSales(answer)),
                 (QStringList{"at-end", "last-ms", "inside", "same-time", "at-start", "before"}));
        // An open side.
        QCOMPARE(idsOf(decodeSales(answer, settings::ReportWindow{w.start, QDateTime()})).size(), 5);
    }

    void branchesJoinNewestFirst()
    {
        // The times are whole minutes after 1970, turned into milliseconds, so a name such as a3
        // with 30 or b1 with 10 is easy to follow in the expected orders.
        auto list = [](std::initializer_list<std::pair<const char *, int>> sales) {
            std::vector<Sale> out;
            for (auto [id, minute] : sales) {
                Sale s;
                s.id = QString::fromLatin1(id);
                s.createdAtMs = qint64(minute) * 60000;
                out.push_back(s);
            }
            return out;
        };
        std::vector<std::vector<Sale>> lists{list({{"a3", 30}, {"a1", 10}}), list({}),
                                             list({{"b4", 40}, {"b1", 10}, {"b0", 0}})};
        // a1 and b1 are both at minute 10, and a1 comes first because its list does. The empty
        // list between them must do no harm.
        QCOMPARE(idsOf(joinNewestFirst(std::move(lists))), (QStringList{"b4", "a3", "a1", "b1", "b0"}));
        // Lists in the order the tills sent them: at the same time, the
        // earlier list first, and within a list the order sent.
        std::vector<std::vector<Sale>> sent{list({{"a1", 10}, {"a3", 30}, {"a1b", 10}}),
                                            list({{"b0", 0}, {"b1", 10}, {"b4", 40}, {"b3", 30}})};
        // The lists are not sorted themselves, so merging them by their heads alone would go
        // wrong. At minute 30 a3 precedes b3 by list; at minute 10 the order is a1, a1b, b1, by
        // place within the list and then by list.
        QCOMPARE(idsOf(joinNewestFirst(std::move(sent))),
                 (QStringList{"b4", "a3", "b3", "a1", "a1b", "b1", "b0"}));
        // Long lists with many sales at the same times: what a stable sort of
        // the lists joined in order gives; with times minutes apart, and with
        // times far apart, before 1970 and at the ends of the range.
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        const std::vector<std::vector<qint64>> timeSets{
            {0, 60000, 120000, 180000},
            {kMin, -86400000, -1, 0, 2047, 2048, 1709632800123, kMax},
        };
        for (const std::vector<qint64> &times : timeSets) {
            std::vector<std::vector<Sale>> many;
            std::vector<Sale> expected;
            for (int l = 0; l < 3; ++l) {
                many.emplace_back();
                for (int i = 0; i < 30; ++i) {
                    Sale s;
                    s.id = QStringLiteral("%1-%2").arg(l).arg(i);
                    // 7 has no factor in common with 4 or 8, so each list runs through every time
                    // and comes back to it. Thirty sales over four times give seven or eight at
                    // each time in each list, which makes many ties to keep in order.
                    s.createdAtMs = times[size_t(i * 7 + l) % times.size()];
                    many.back().push_back(s);
                    expected.push_back(s);
                }
            }
            // The reference result: the sales were added list by list, so a stable sort leaves
            // ties in exactly the order required. The times are compared and not subtracted,
            // because the difference between the ends of the range would overflow.
            std::stable_sort(expected.begin(), expected.end(),
                             [](const Sale &a, const Sale &b) { return a.createdAtMs > b.createdAtMs; });
            QCOMPARE(idsOf(joinNewestFirst(std::move(many))), idsOf(expected));
        }
        // The same edges for keepInWindow: x at minute 5 is too early, y on the start is kept and
        // z on the end is dropped.
        QCOMPARE(idsOf(keepInWindow(list({{"x", 5}, {"y", 10}, {"z", 20}}),
                                    {QDateTime::fromMSecsSinceEpoch(10 * 60000, Qt::UTC),
                                     QDateTime::fromMSecsSinceEpoch(20 * 60000, Qt::UTC)})),
                 QStringList{"y"});
    }
};

// Runs with a core application and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestSaleRecords)
#include "tst_salerecords.moc"
