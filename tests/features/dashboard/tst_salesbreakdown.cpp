// What the sales of a window are made of: rows by payment method, cashier
// and order type, with refunds as a row of their own.
#include "features/dashboard/SalesBreakdown.h"

#include <QtTest>

#include <cmath>

using namespace tarnvale;
using namespace tarnvale::dashboard;
using sales::Sale;

// Builds small lists of sales, has breakDownSales split them and checks the resulting rows as
// lines of text. rows_data() fills the table with the help of sale(), refund() and sharing();
// rows() takes one entry at a time, compares shown() of the asked dimension with the expected
// lines, then checks the counts and shares of all dimensions. Shares are parts of the sales
// without refunds, so the refunds row stands outside their sum. The metatypes let lists of sales
// and dimensions travel through the table's columns.
Q_DECLARE_METATYPE(std::vector<tarnvale::sales::Sale>)
Q_DECLARE_METATYPE(tarnvale::dashboard::BreakdownBy)

namespace {

// A null pointer gives a label that is absent, while "" and "  " give one that is present but
// blank; the tests of missing and blank labels need both.
std::optional<QString> text(const char *t)
{
    return t ? std::optional<QString>(QString::fromUtf8(t)) : std::nullopt;
}

Sale sale(double total, const char *method, const char *cashier = nullptr, const char *orderType = nullptr)
{
    // The counter runs on across all table entries, so no two sales made here share an id.
    static int next = 0;
    Sale s;
    s.id = QStringLiteral("s%1").arg(++next);
    s.setTotal(total);
    s.labels.edit().paymentMethod = text(method);
    s.labels.edit().cashierName = text(cashier);
    s.labels.edit().orderType = text(orderType);
    return s;
}

// Sales whose methods are the very texts given, as the reader shares one
// copy of a text that repeats.
std::vector<Sale> sharing(const std::vector<std::pair<QString, double>> &methods)
{
    std::vector<Sale> out;
    for (const auto &[method, total] : methods) {
        Sale s = sale(total, nullptr);
        // The text is put in as it is, since text() would build a new string with characters of
        // its own and the sharing would be lost.
        s.labels.edit().paymentMethod = method;
        out.push_back(s);
    }
    return out;
}

// A refund as a till sends one: by its id, or by its status, whatever the
// sign of its total.
Sale refund(double total, const char *method = "Cash", bool byStatus = false, const char *orderType = nullptr)
{
    Sale s = sale(total, method, "Anna", orderType);
    // Only one mark is set at a time: by status the id stays like "s7", by id it becomes
    // "refund-s7" and the status stays unset. Each way of telling a refund is thus tested without
    // the other.
    if (byStatus)
        s.labels.edit().saleStatus = QStringLiteral("Refunded");
    else
        s.id = QStringLiteral("refund-") + s.id.toString();
    return s;
}

// "Cash 150.00 x2 60.0%", then " → Dine In" for a row that opens the
// Sales screen filtered, and " (refunds)" for the refunds row.
QStringList shown(const std::vector<BreakdownRow> &rows)
{
    QStringList out;
    for (const BreakdownRow &r : rows) {
        // The share is a fraction: 50 of 200 is 0.25 and is written 25.0%.
        QString line = QStringLiteral("%1 %2 x%3 %4%")
                           .arg(r.label)
                           .arg(r.total, 0, 'f', 2)
                           .arg(r.count)
                           .arg(r.share * 100, 0, 'f', 1);
        if (r.orderTypeFilter)
            line += QStringLiteral(" → ") + *r.orderTypeFilter;
        if (r.refunds)
            line += QStringLiteral(" (refunds)");
        out << line;
    }
    return out;
}

} // namespace

class TestSalesBreakdown : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // QtTest pairs this with rows() by the _data suffix. The values of each entry must follow the
    // order and types of the columns, and rows() fetches them by the column names.
    void rows_data()
    {
        QTest::addColumn<std::vector<Sale>>("sales");
        QTest::addColumn<BreakdownBy>("by");
        QTest::addColumn<QStringList>("expected");
        using B = BreakdownBy;

        QTest::newRow("no sales") << std::vector<Sale>{} << B::paymentMethod << QStringList{};
        QTest::newRow("no sales, by order type") << std::vector<Sale>{} << B::orderType << QStringList{};

        // Card is 20 + 30 = 50, level with UPI, and comes before it because it has two sales.
        QTest::newRow("largest first")
            << std::vector<Sale>{sale(20, "Card"), sale(100, "Cash"), sale(30, "Card"), sale(50, "UPI")}
            << B::paymentMethod << QStringList{"Cash 100.00 x1 50.0%", "Card 50.00 x2 25.0%", "UPI 50.00 x1 25.0%"};

        // The sale without a method and the one with a blank method make 10 + 30 = 40, half of 80;
        // two sales put them above the single Cash sale of 40.
        QTest::newRow("missing and blank methods are one row")
            << std::vector<Sale>{sale(10, nullptr), sale(30, "  "), sale(40, "Cash")} << B::paymentMethod
            << QStringList{"No payment method 40.00 x2 50.0%", "Cash 40.00 x1 50.0%"};

        // Newest first: the first spelling met names the row.
        QTest::newRow("spellings of one method are one row")
            << std::vector<Sale>{sale(100, "CASH"), sale(50, " cash "), sale(30, "credit_card"),
                                 sale(20, "Credit  Card")}
            << B::paymentMethod << QStringList{"Cash 150.00 x2 75.0%", "Credit Card 50.00 x2 25.0%"};

        // Underscores become spaces, and upi gains only its capital. Capitals alone do not decide:
        // EFT and the QR of QR_CODE stay, while CODE becomes Code and CASH, above, becomes Cash.
        QTest::newRow("case kept where it says something")
            << std::vector<Sale>{sale(40, "QR_CODE"), sale(30, "MasterCard"), sale(20, "upi"), sale(10, "EFT")}
            << B::paymentMethod
            << QStringList{"QR Code 40.00 x1 40.0%", "MasterCard 30.00 x1 30.0%", "Upi 20.00 x1 20.0%",
                           "EFT 10.00 x1 10.0%"};

        // "Cash" and "Cash card" lie in the same characters; copies of a
        // text share them.
        static const QChar kRaw[] = {u'c', u'a', u's', u'h', u' ', u'c', u'a', u'r', u'd'};
        // fromRawData copies nothing, so both texts start at the same address and differ only in
        // length, 4 against 9. Telling texts apart by address alone would merge the two methods.
        // The array is static because the table still uses its characters after this function has
        // returned.
        const QString cash = QString::fromRawData(kRaw, 4);
        const QString cashCard = QString::fromRawData(kRaw, 9);
        const QString upi = QStringLiteral("UPI");
        // Cash is 10 + 10 + 20 = 40 of 90 in three sales, ahead of Cash Card's 40 in two.
        QTest::newRow("texts shared between sales")
            << sharing({{cash, 10}, {cashCard, 20}, {upi, 5}, {cash, 10}, {cashCard, 20}, {upi, 5}, {cash, 20}})
            << B::paymentMethod << QStringList{"Cash 40.00 x3 44.4%", "Cash Card 40.00 x2 44.4%", "UPI 10.00 x2 11.1%"};

        // 30 and -10 are both taken off, giving -40 and not -20. The share is measured against the
        // sales alone: -40 of 250 is -16%.
        QTest::newRow("refunds are their own row, by id or status and either sign")
            << std::vector<Sale>{sale(200, "Card"), refund(30, "Card"), refund(-10, "Cash", true),
                                 sale(50, "Cash")}
            << B::paymentMethod
            << QStringList{"Card 200.00 x1 80.0%", "Cash 50.00 x1 20.0%", "Refunds -40.00 x2 -16.0% (refunds)"};

        // refund() names Anna as the cashier too, yet her row keeps its one sale of 100.
        QTest::newRow("the refunds row is in every breakdown")
            << std::vector<Sale>{sale(100, "Card", "Anna"), refund(25, "Card")} << B::cashier
            << QStringList{"Anna 100.00 x1 100.0%", "Refunds -25.00 x1 -25.0% (refunds)"};

        // The sales add up to 0, which cannot be divided by, so the share is 0 although the total
        // is -30.
        QTest::newRow("only refunds: nothing to share")
            << std::vector<Sale>{refund(25), refund(5)} << B::paymentMethod
            << QStringList{"Refunds -30.00 x2 0.0% (refunds)"};

        QTest::newRow("sales adding up to nothing: no shares")
            << std::vector<Sale>{sale(0, "Cash"), sale(0, "Card"), sale(0, "Card")} << B::paymentMethod
            << QStringList{"Card 0.00 x2 0.0%", "Cash 0.00 x1 0.0%"};

        // All three have 50 of 150. Cy leads with two sales, then Anna comes before Bob although
        // bob's sale is first in the list.
        QTest::newRow("ties: more sales, then the label")
            << std::vector<Sale>{sale(50, "Cash", "bob"), sale(50, "Cash", "Anna"), sale(25, "Cash", "Cy"),
                                 sale(25, "Cash", "Cy")}
            << B::cashier << QStringList{"Cy 50.00 x2 33.3%", "Anna 50.00 x1 33.3%", "Bob 50.00 x1 33.3%"};

        QTest::newRow("cashiers: missing, blank, spacing and case")
            << std::vector<Sale>{sale(10, "Cash", nullptr), sale(20, "Cash", " anna  smith "),
                                 sale(30, "Cash", "Anna Smith"), sale(5, "Cash", "")}
            << B::cashier << QStringList{"Anna Smith 50.00 x2 76.9%", "No cashier 15.00 x2 23.1%"};

        // A sale without an order type goes under "Sale" and still has a filter. The refund is a
        // dine_in one, but its row has no filter and Dine In stays at 40 + 60 = 100.
        QTest::newRow("order types open Sales filtered, as Sales names them")
            << std::vector<Sale>{sale(40, "Cash", "Anna", "dine_in"), sale(60, "Cash", "Anna", "DINE IN"),
                                 sale(30, "Cash", "Anna", nullptr), sale(70, "Cash", "Anna", "take_away"),
                                 refund(20, "Cash", false, "dine_in")}
            << B::orderType
            << QStringList{"Dine In 100.00 x2 50.0% → Dine In", "Take Away 70.00 x1 35.0% → Take Away",
                           "Sale 30.00 x1 15.0% → Sale", "Refunds -20.00 x1 -10.0% (refunds)"};
    }
    void rows()
    {
        QFETCH(std::vector<Sale>, sales);
        QFETCH(BreakdownBy, by);
        QFETCH(QStringList, expected);

        const SalesBreakdown breakdown = breakDownSales(sales);
        const std::vector<BreakdownRow> &rows = breakdown.by(by);
        QCOMPARE(shown(rows), expected);

        // Whatever the dimension, the sales rows hold every sale but the
        // refunds once, and their shares add up to the whole.
        for (const std::vector<BreakdownRow> &dimension : breakdown.rows) {
            qint64 counted = 0;
            double shares = 0;
            double total = 0;
            for (const BreakdownRow &r : dimension)
                if (!r.refunds) {
                    counted += r.count;
                    shares += r.share;
                    total += r.total;
                }
            // Counted from the input and not from the rows, so a sale that is dropped, or put in
            // two rows, makes the counts differ.
            const qint64 refunds = std::count_if(sales.begin(), sales.end(), sales::isRefund);
            QCOMPARE(counted, qint64(sales.size()) - refunds);
            // Shares such as three thirds may miss 1 by a rounding error, hence the tolerance.
            // With no sales, or only refunds or zero totals, each share has to be exactly 0.
            if (total > 0)
                QVERIFY2(std::abs(shares - 1) < 1e-9, qPrintable(QString::number(shares)));
            else
                QCOMPARE(shares, 0.0);
        }
    }
};

// A main without a GUI application is enough, as nothing here draws. The moc output has to be
// included after it because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestSalesBreakdown)
#include "tst_salesbreakdown.moc"
