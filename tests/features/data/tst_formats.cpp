// The display formats every screen uses, and the payment tones and the
// texts of a sale's card and details sheet. Run in America/New_York.
#include "features/data/Formats.h"
#include "features/sales/SaleTexts.h"

#include <QtTest>

#include <time.h>

#include <cmath>
#include <limits>

using namespace tarnvale::data;
using namespace tarnvale::sales;

// Checks functions that turn amounts, dates, quantities and sales into text, mostly by tables: a
// slot ending in _data lists inputs with the texts expected, and the slot of the same name without
// the suffix runs once for each entry. initTestCase() comes before all of them and sets the time
// zone that the date entries depend on. recordTexts() has no table; it fills one sale step by
// step, so its later checks rest on the fields set before them.
class TestFormats : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A zone with daylight saving, whatever the machine's.
    void initTestCase()
    {
        qputenv("TZ", "America/New_York");
        // Makes the C library read TZ again; otherwise a zone it had already loaded could stay in
        // force and the local times below would shift with the machine.
        tzset();
    }

    // text is the grouped form and plain the one without thousands separators. They also part on
    // values that are not finite: the first gives "--", the second nothing.
    void money_data()
    {
        QTest::addColumn<double>("amount");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("plain");
        QTest::newRow("zero") << 0.0 << "0.00"
                              << "0.00";
        // Negative zero equals zero but carries a sign, which must not show as a minus.
        QTest::newRow("negative zero") << -0.0 << "0.00"
                                       << "0.00";
        // The sign has to be settled after rounding: -0.004 becomes 0.00, and a minus kept from
        // the original value would be wrong.
        QTest::newRow("small negative rounds to zero") << -0.004 << "0.00"
                                                       << "0.00";
        // Just beyond half a cent, so it rounds away from zero. Exactly -0.005 has no exact binary
        // form and would make a doubtful test.
        QTest::newRow("small negative that does not") << -0.005001 << "-0.01"
                                                      << "-0.01";
        QTest::newRow("negative") << -30.0 << "-30.00"
                                  << "-30.00";
        QTest::newRow("four whole digits") << 1234.5 << "1,234.50"
                                           << "1234.50";
        QTest::newRow("seven whole digits") << -1234567.891 << "-1,234,567.89"
                                            << "-1234567.89";
        // Rounding lifts this to four whole digits, so the separator must be placed by the rounded
        // value and not by 999.
        QTest::newRow("three whole digits") << 999.999 << "1,000.00"
                                            << "1000.00";
        // The sum is slightly more than 0.3 in binary; the two decimals hide it.
        QTest::newRow("cents") << 0.1 + 0.2 << "0.30"
                               << "0.30";
        QTest::newRow("not finite") << std::numeric_limits<double>::infinity() << "--"
                                    << "";
        QTest::newRow("NaN") << std::numeric_limits<double>::quiet_NaN() << "--"
                             << "";
    }

    void money()
    {
        QFETCH(double, amount);
        QFETCH(QString, text);
        QFETCH(QString, plain);
        QCOMPARE(moneyText(amount), text);
        QCOMPARE(plainMoneyText(amount), plain);
    }

    void dateAndTime_data()
    {
        QTest::addColumn<QDateTime>("at");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("time");
        const auto local = [](int y, int mo, int d, int h, int mi) {
            return QDateTime(QDate(y, mo, d), QTime(h, mi), Qt::LocalTime);
        };
        QTest::newRow("afternoon") << local(2024, 3, 5, 15, 7) << "Mar 05, 2024"
                                   << "03:07 PM";
        // The twelve-hour clock has no hour 0: midnight is 12 AM and noon, below, is 12 PM.
        QTest::newRow("midnight") << local(2024, 12, 31, 0, 0) << "Dec 31, 2024"
                                  << "12:00 AM";
        QTest::newRow("noon") << local(2025, 1, 1, 12, 0) << "Jan 01, 2025"
                              << "12:00 PM";
        QTest::newRow("morning") << local(2025, 9, 10, 9, 59) << "Sep 10, 2025"
                                 << "09:59 AM";
        // An instant in UTC is shown in local time (here UTC-5).
        QTest::newRow("UTC shown locally")
            << QDateTime(QDate(2024, 3, 5), QTime(3, 0), Qt::UTC) << "Mar 04, 2024"
            << "10:00 PM";
    }

    // The date and the time must both be converted. 03:00 UTC on 5 March is 22:00 on the 4th in
    // New York, so a date taken from the UTC value would be a day late.
    void dateAndTime()
    {
        QFETCH(QDateTime, at);
        QFETCH(QString, date);
        QFETCH(QString, time);
        QCOMPARE(dateText(at), date);
        QCOMPARE(timeText(at), time);
    }

    // A whole quantity has no decimals, any other in the table has two: 2.5 is "2.50" and 1.256
    // rounds to "1.26".
    void quantities_data()
    {
        QTest::addColumn<double>("quantity");
        QTest::addColumn<QString>("text");
        QTest::newRow("whole") << 3.0 << "3";
        QTest::newRow("negative whole") << -2.0 << "-2";
        QTest::newRow("half") << 2.5 << "2.50";
        QTest::newRow("three decimals") << 1.256 << "1.26";
        // Neither an exponent nor a thousands separator, unlike money: a general number format
        // with six digits would write 1e+06.
        QTest::newRow("large whole") << 1e6 << "1000000";
    }

    void quantities()
    {
        QFETCH(double, quantity);
        QFETCH(QString, text);
        QCOMPARE(quantityText(quantity), text);
    }

    // The fraction is multiplied by 100 and rounded to one decimal: 0.04286 is 4.286, shown as
    // 4.3%. A negative share keeps its sign.
    void shares_data()
    {
        QTest::addColumn<double>("fraction");
        QTest::addColumn<QString>("text");
        QTest::newRow("a part") << 0.6714 << "67.1%";
        QTest::newRow("rounded up") << 0.04286 << "4.3%";
        QTest::newRow("all") << 1.0 << "100.0%";
        QTest::newRow("taken off") << -0.035 << "-3.5%";
        QTest::newRow("not a number") << std::nan("") << "--";
    }

    void shares()
    {
        QFETCH(double, fraction);
        QFETCH(QString, text);
        QCOMPARE(shareText(fraction), text);
    }

    void counts_data()
    {
        QTest::addColumn<qint64>("count");
        QTest::addColumn<QString>("text");
        // The column holds qint64, and QtTest requires the very type of the column, so a bare 1,
        // which is an int, would not do. Only 1 takes the singular; 0 is "0 items".
        QTest::newRow("one") << qint64(1) << "1 item";
        QTest::newRow("three") << qint64(3) << "3 items";
        QTest::newRow("none") << qint64(0) << "0 items";
    }

    void counts()
    {
        QFETCH(qint64, count);
        QFETCH(QString, text);
        QCOMPARE(countText(count), text);
    }

    // Several labels contain another with the opposite meaning: Unpaid holds "paid", Incomplete
    // holds "complete" and Unsuccessful holds "success". A search for the good words must not win
    // over these.
    void paymentTones_data()
    {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("tone");
        QTest::newRow("unpaid") << "Unpaid"
                                << "unpaid";
        QTest::newRow("not paid") << "Not Paid"
                                  << "unpaid";
        QTest::newRow("paid") << "Paid"
                              << "paid";
        // "Paid" decides here, while a bare "Partial", further down, is only pending.
        QTest::newRow("partially paid is paid") << "Partially Paid"
                                                << "paid";
        QTest::newRow("completed") << "Completed"
                                   << "paid";
        QTest::newRow("success") << "Success"
                                 << "paid";
        QTest::newRow("incomplete") << "Incomplete"
                                    << "failed";
        QTest::newRow("unsuccessful") << "Unsuccessful"
                                      << "failed";
        QTest::newRow("payment failed") << "Payment Failed"
                                        << "failed";
        QTest::newRow("cancelled") << "Cancelled"
                                   << "failed";
        QTest::newRow("pending") << "Pending"
                                 << "pending";
        QTest::newRow("partial") << "Partial"
                                 << "pending";
        QTest::newRow("unknown") << "Unknown"
                                 << "other";
        QTest::newRow("refunded") << "Refunded"
                                  << "other";
    }

    void paymentTones()
    {
        QFETCH(QString, label);
        QFETCH(QString, tone);
        QCOMPARE(paymentToneName(paymentTone(label)), tone);
        // The same label in capitals must give the same tone, so letter case plays no part.
        QCOMPARE(paymentToneName(paymentTone(label.toUpper())), tone);
    }

    void recordTexts()
    {
        Sale s;
        s.id = QStringLiteral("A1");
        // With no items listed, the text falls back to this count.
        s.itemsCount = 1;
        QCOMPARE(linesText(s), QStringLiteral("1 item"));
        // A sale without a status gives back the caller's own text, while paymentLabel() has its
        // own word for a missing one.
        QCOMPARE(statusText(s, QStringLiteral("unknown")), QStringLiteral("unknown"));
        QCOMPARE(paymentLabel(s), QStringLiteral("Unknown"));
        // The third value is the price of one and the fourth that of the line: 2 x 1350 = 2700 and
        // 2.5 x 120 = 300. The text below shows the price of one.
        s.items = {{"Latte", 2, 1350, 2700}, {"Muffin", 2.5, 120, 300}};
        s.labels.edit().paymentStatus = QStringLiteral("partially_paid");
        s.labels.edit().saleStatus = QStringLiteral("completed");
        QCOMPARE(linesText(s), QStringLiteral("Latte x2 1,350.00, Muffin x2.50 120.00"));
        QCOMPARE(statusText(s, QStringLiteral("unknown")), QStringLiteral("completed"));
        QCOMPARE(paymentLabel(s), QStringLiteral("Partially Paid"));
        // The id alone makes this a refund, here with a capital R, and it outweighs the stored
        // status, which is still "completed".
        s.id = QStringLiteral("Refund-1");
        QCOMPARE(statusText(s, QStringLiteral("unknown")), QStringLiteral("Refunded"));

        s.setSubtotal(90);
        // Charges that were not set get no row, so only the subtotal is left.
        QCOMPARE(breakdownRows(s).size(), size_t(1));
        s.setGstAmount(4.5);
        s.setServiceCharge(1);
        // A negative amount still gets its row. The check below looks at labels and their order,
        // not at amounts.
        s.setDiscountAmount(-2);
        s.setDeliveryCharges(3);
        s.setOtherCharges(0.5);
        s.setTotalRefund(10);
        QStringList labels;
        for (const BreakdownRow &row : breakdownRows(s))
            labels << row.label;
        // The outer parentheses keep the macro from taking the commas of the list as separate
        // arguments.
        QCOMPARE(labels,
                 (QStringList{"Subtotal", "GST amount", "Service charges", "Discount amount",
                              "Delivery charges", "Other charges", "Total refunds"}));
    }
};

QTEST_GUILESS_MAIN(TestFormats)
#include "tst_formats.moc"
