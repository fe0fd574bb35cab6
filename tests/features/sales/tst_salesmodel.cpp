// What the sales grid and the details sheet read from the list model: the
// card's texts and colours, the details rows with their fall-backs, the
// breakdown, the total's label and the lines; and that the model shows the
// filtered positions in their order.
#include "AppFixture.h"
#include "features/sales/qml/SalesView.h"

#include <QtTest>

using namespace tarnvale::sales;

namespace {

// The sums agree: 400 + 70 is 470, and so are the line totals, 350 + 120. No date is set, so no
// fixed date text can be expected from this sale.
Sale plainSale()
{
    Sale s;
    s.id = QStringLiteral("A100");
    s.setSerialNumber(7);
    s.labels.edit().branchId = QStringLiteral("b1");
    s.setTotal(470);
    s.setSubtotal(400);
    s.setGstAmount(70);
    // Three against the two lines below: detailLine names the lines for this sale, so a count
    // showing up there would be noticed.
    s.itemsCount = 3;
    s.labels.edit().paymentStatus = QStringLiteral("partially_paid");
    s.labels.edit().paymentMethod = QStringLiteral("Card");
    s.labels.edit().cashierName = QStringLiteral("Mia");
    s.labels.edit().saleStatus = QStringLiteral("completed");
    s.labels.edit().orderType = QStringLiteral("dine_in");
    // Name, quantity, unit price, line total: 2 x 175 is 350 and 2.5 x 48 is 120. The whole and
    // the broken quantity give the two forms expected in the texts, x2 and x2.50.
    s.items
        = {SaleItem{QStringLiteral("Latte"), 2, 175, 350}, SaleItem{QStringLiteral("Scone"), 2.5, 48, 120}};
    return s;
}

// The sparse counterpart: no serial number, lines, statuses, cashier, subtotal or tax, so the
// texts have to fall back. The id's refund- prefix is the one thing here that tells a refund; the
// total is set positive and comes out as -5.00.
Sale bareRefund()
{
    Sale s;
    s.id = QStringLiteral("refund-9");
    s.setTotal(5);
    s.itemsCount = 1;
    s.labels.edit().paymentMethod = QString(); // sent empty: shown as missing
    return s;
}

// Passes one sale through a model of its own and returns the row as a map from role name to value,
// which outlives the model.
QVariantMap rowOf(const Sale &sale)
{
    SalesModel model;
    model.setRows(std::vector<Sale>{sale});
    return model.get(0);
}

// Sales that differ in their id alone, in the order given. Each call makes a new shared list,
// which matters where the holder's list is compared with next by pointer.
std::shared_ptr<const std::vector<Sale>> listOf(const QStringList &ids)
{
    std::vector<Sale> sales;
    for (const QString &id : ids) {
        Sale s = plainSale();
        s.id = id;
        s.items = {SaleItem{QStringLiteral("Tea"), 1, 5, 5}};
        sales.push_back(s);
    }
    return std::make_shared<const std::vector<Sale>>(std::move(sales));
}

QStringList invoices(const SalesModel &model)
{
    QStringList out;
    for (int i = 0; i < model.count(); ++i)
        out << model.row(i)->id.toString();
    return out;
}

// One key's values from a list of maps, as texts. A missing key gives an empty text and a missing
// list an empty column, so a comparison with an empty column can't tell an empty list from a
// missing one.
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
        // Without lines the text starts from the count, in the singular for 1. The empty method
        // reads unknown in small letters here but Unknown in the details rows.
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
        // Values follow the order of the labels checked below; the fifth is the date. Statuses
        // stand here as sent, partially_paid, not as the card's Partially Paid.
        QTest::newRow("sale") << plainSale() << QStringList{"#A100", "SN-7", "completed", "b1",
                                                            "",      "Mia",  "Card",      "partially_paid"}
                              << QStringList{"400.00", "70.00"} << QStringList{"Latte x2", "Scone x2.50"};
        // A missing branch stays empty while cashier, method and payment status read Unknown. With
        // no subtotal or tax the breakdown has no rows.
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
        // Comes first because it fixes the number of rows at eight: QCOMPARE leaves the function
        // on a mismatch, so got[4] below is within range.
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
        // The numbers are positions in rows, in the order to show: 1 puts the refund first though
        // it stands second in the list.
        model.setRows(rows, std::vector<int>{1, 0});
        QCOMPARE(model.count(), 2);
        QCOMPARE(model.get(0).value(QStringLiteral("invoice")).toString(),
                 QStringLiteral("Invoice #refund-9"));
        // An empty list of positions shows nothing, even with two sales in rows; it doesn't stand
        // for no filter. Asking for a row past the end then gives an empty map.
        model.setRows(rows, std::vector<int>{});
        QCOMPARE(model.count(), 0);
        QVERIFY(model.get(0).isEmpty());
    }

    // A refreshed list is filtered and its change planned off the UI
    // thread, with the search and filters of the moment it came. What the
    // owner does meanwhile still holds once it is shown.
    void aChoiceMadeWhileAListIsPreparedHolds_data()
    {
        QTest::addColumn<QStringList>("meanwhile"); // searches typed, in order
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<int>("insertions"); // -1: set anew
        // N1 goes in ahead of A1 and A2 as a single insertion, so the rows already shown stay.
        QTest::newRow("nothing") << QStringList{} << QStringList{"N1", "A1", "A2"} << 1;
        QTest::newRow("a search") << QStringList{"n1"} << QStringList{"N1"} << -1;
        QTest::newRow("a search, then cleared")
            << QStringList{"a2", ""} << QStringList{"N1", "A1", "A2"} << -1;
    }
    void aChoiceMadeWhileAListIsPreparedHolds()
    {
        QFETCH(QStringList, meanwhile);
        QFETCH(QStringList, shown);
        QFETCH(int, insertions);
        tarnvale::test::AppFixture f;
        auto next = listOf({"A1", "A2"});
        // Takes next by reference, so pointing next at another list changes what the following
        // reload serves.
        SalesView::Holder holder(f.context->scope(), f.context->preferences(),
                                 [&next](tarnvale::data::LoadRequest) -> QCoro::Task<std::shared_ptr<const std::vector<Sale>>> {
                                     // A copy: g++ 12 moves from a name given to co_return.
                                     std::shared_ptr<const std::vector<Sale>> served = next;
                                     co_return served;
                                 });
        SalesView view(holder, f.context->preferences());
        holder.watch();
        // The first list has to be shown before next is replaced, or the second would not arrive
        // as a change to rows on show.
        QTRY_VERIFY(!view.load()->busy() && view.loadedCount() == 2);
        QCOMPARE(invoices(*view.model()), (QStringList{"A1", "A2"}));

        next = listOf({"N1", "A1", "A2"});
        // The owner types as soon as the list has come, before it is shown.
        const QMetaObject::Connection typing
            = connect(&holder, &tarnvale::data::ScopedDataBase::changed, &view, [&] {
                  // The shared pointers are compared, not the sales, so a change signalled while
                  // the first list is still held types nothing.
                  if (holder.value() && *holder.value() == next)
                      for (const QString &text : std::as_const(meanwhile))
                          view.setSearchText(text);
              });
        QSignalSpy inserted(view.model(), &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(view.model(), &QAbstractItemModel::modelReset);
        holder.reload();
        // loadedCount counts sales before filtering: it reaches 3 even where the search n1 leaves
        // one row.
        QTRY_VERIFY(!view.load()->busy() && view.loadedCount() == 3);
        disconnect(typing);
        QCOMPARE(invoices(*view.model()), shown);
        QCOMPARE(view.filteredCount(), shown.size());
        // A reset would leave the right rows too, so the rows alone don't prove an insertion; the
        // two signal counts do.
        if (insertions >= 0) {
            QCOMPARE(inserted.count(), insertions);
            QCOMPARE(reset.count(), 0);
        }
    }
};

QTEST_GUILESS_MAIN(TestSalesModel)
#include "tst_salesmodel.moc"
