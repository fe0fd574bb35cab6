// What the sales grid and the details sheet read from the list model: the
// card's texts and colours, the details rows with their fall-backs, the
// breakdown, the total's label and the lines; and that the model shows the
// filtered positions in their order.
#include "features/sales/qml/SalesView.h"

#include <QtTest>

using namespace tarnvale::sales;

namespace {

Sale plainSale()
{
    Sale s;
    s.id = QStringLiteral("A100");
    s.serialNumber = 7;
    s.branchId = QStringLiteral("b1");
    s.total = 470;
    s.subtotal = 400;
    s.gstAmount = 70;
    s.itemsCount = 3;
    s.paymentStatus = QStringLiteral("partially_paid");
    s.paymentMethod = QStringLiteral("Card");
    s.cashierName = QStringLiteral("Mia");
    s.saleStatus = QStringLiteral("completed");
    s.orderType = QStringLiteral("dine_in");
    s.items
        = {SaleItem{QStringLiteral("Latte"), 2, 175, 350}, SaleItem{QStringLiteral("Scone"), 2.5, 48, 120}};
    return s;
}

Sale bareRefund()
{
    Sale s;
    s.id = QStringLiteral("refund-9");
    s.total = 5;
    s.itemsCount = 1;
    s.paymentMethod = QString(); // sent empty: shown as missing
    return s;
}

QVariantMap rowOf(const Sale &sale)
{
    SalesModel model;
    model.setRows(std::vector<Sale>{sale});
    return model.get(0);
}

QStringList column(const QVariant &rows, const char *key)
{
    QStringList out;
    for (const QVariant &row : rows.toList())
        out << row.toMap().value(QString::fromLatin1(key)).toString();
    return out;
}

} // namespace

class TestSalesModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void cardTexts_data()
    {
        QTest::addColumn<Sale>("sale");
        QTest::addColumn<QString>("role");
        QTest::addColumn<QVariant>("expected");
        const Sale plain = plainSale();
        const Sale refund = bareRefund();
        QTest::newRow("invoice") << plain << "invoice" << QVariant(QStringLiteral("Invoice #A100"));
        QTest::newRow("serial") << plain << "serialLabel" << QVariant(QStringLiteral("SN-7"));
        QTest::newRow("no serial") << refund << "serialLabel" << QVariant(QStringLiteral("N/A"));
        QTest::newRow("payment label")
            << plain << "paymentLabel" << QVariant(QStringLiteral("Partially Paid"));
        QTest::newRow("partially paid is paid")
            << plain << "paymentTone" << QVariant(QStringLiteral("paid"));
        QTest::newRow("no payment status") << refund << "paymentLabel" << QVariant(QStringLiteral("Unknown"));
        QTest::newRow("order type") << plain << "orderTypeLabel" << QVariant(QStringLiteral("Dine In"));
        QTest::newRow("refund order type")
            << refund << "orderTypeLabel" << QVariant(QStringLiteral("Refund"));
        QTest::newRow("refund flag") << refund << "refund" << QVariant(true);
        QTest::newRow("lines, method, status")
            << plain << "detailLine"
            << QVariant(QStringLiteral("Latte x2 175.00, Scone x2.50 48.00 - Card - completed"));
        QTest::newRow("count, unknown method, refunded")
            << refund << "detailLine" << QVariant(QStringLiteral("1 item - unknown - Refunded"));
        QTest::newRow("total") << plain << "totalText" << QVariant(QStringLiteral("470.00"));
        QTest::newRow("refund total is negative")
            << refund << "totalText" << QVariant(QStringLiteral("-5.00"));
        QTest::newRow("count") << refund << "countText" << QVariant(QStringLiteral("1 item"));
        QTest::newRow("total label") << plain << "totalLabel" << QVariant(QStringLiteral("Total"));
        QTest::newRow("refund total label")
            << refund << "totalLabel" << QVariant(QStringLiteral("Refund amount"));
    }
    void cardTexts()
    {
        QFETCH(Sale, sale);
        QFETCH(QString, role);
        QFETCH(QVariant, expected);
        QCOMPARE(rowOf(sale).value(role), expected);
    }

    void detailsRows_data()
    {
        QTest::addColumn<Sale>("sale");
        QTest::addColumn<QStringList>("values");
        QTest::addColumn<QStringList>("breakdown");
        QTest::addColumn<QStringList>("lines");
        QTest::newRow("sale") << plainSale() << QStringList{"#A100", "SN-7", "completed", "b1",
                                                            "",      "Mia",  "Card",      "partially_paid"}
                              << QStringList{"400.00", "70.00"} << QStringList{"Latte x2", "Scone x2.50"};
        QTest::newRow("bare refund") << bareRefund()
                                     << QStringList{"#refund-9", "N/A",     "Refunded", "",
                                                    "",          "Unknown", "Unknown",  "Unknown"}
                                     << QStringList{} << QStringList{};
    }
    void detailsRows()
    {
        QFETCH(Sale, sale);
        QFETCH(QStringList, values);
        QFETCH(QStringList, breakdown);
        QFETCH(QStringList, lines);
        const QVariantMap row = rowOf(sale);
        const QVariant details = row.value(QStringLiteral("details"));
        QCOMPARE(column(details, "label"),
                 (QStringList{"Invoice number", "Serial number", "Status", "Branch ID", "Date", "Cashier",
                              "Payment method", "Payment status"}));
        QStringList got = column(details, "value");
        QVERIFY(!got[4].isEmpty()); // the date, as the display formats give it
        got[4].clear();
        QCOMPARE(got, values);
        QCOMPARE(column(row.value(QStringLiteral("breakdown")), "value"), breakdown);
        QCOMPARE(column(row.value(QStringLiteral("items")), "label"), lines);
    }

    void showsFilteredPositionsInOrder()
    {
        SalesModel model;
        auto rows = std::make_shared<const std::vector<Sale>>(std::vector<Sale>{plainSale(), bareRefund()});
        model.setRows(rows, std::vector<int>{1, 0});
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.get(0).value(QStringLiteral("invoice")).toString(),
                 QStringLiteral("Invoice #refund-9"));
        model.setRows(rows, std::vector<int>{});
        QCOMPARE(model.count(), 0);
        QVERIFY(model.get(0).isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestSalesModel)
#include "tst_salesmodel.moc"
