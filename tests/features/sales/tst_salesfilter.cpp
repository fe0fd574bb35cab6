// The sales history's search and filters over a loaded list: the options,
// the search rules, the filtered list and total, clearing, a filter that
// outlives its option, and the CSV export of what is shown.
#include "features/sales/SalesCsv.h"
#include "features/sales/SalesFilter.h"

#include <QtTest>

#include <cmath>

using namespace tarnvale::sales;

namespace {

// Checks SalesFilter and the CSV export against small lists of sales built in memory. Tests write
// their sales as short rows, which listOf turns into Sale records through make; the shared list
// goes into a SalesFilter, filters and search are set on it, and shownIds reads the result back as
// ids in list order. Several tests start from the same six sales of fixture, so changing one of
// those shifts the ids, options and totals expected in more than one place. The CSV tests check
// single fields first, then pass a whole view to salesCsv.
struct SaleShape {
    const char *id;
    double total = 0;
    // No value means a sale without a serial number, which even the bare search "sn" does not
    // find.
    std::optional<qint64> serial = std::nullopt;
    // Null leaves the label unset, while a string of blanks sets it to blanks; the filter has to
    // treat both as no payment status. Null in the two fields below leaves their labels unset as
    // well.
    const char *payment = nullptr;
    const char *order = nullptr;
    const char *status = nullptr;
    std::vector<const char *> lines = {};
};

// Fills in only what the shape names. Whether the sale is a refund is not set here: it follows
// from the id, as for refund-C3, or from the status "refunded", as for E5.
Sale make(const SaleShape &shape)
{
    Sale s;
    s.id = QString::fromUtf8(shape.id);
    s.setTotal(shape.total);
    s.setSerialNumber(shape.serial);
    // edit() is called only for a label that is given, so a sale without labels keeps the empty
    // ones it began with. The last part of sharedLabels relies on this.
    if (shape.payment)
        s.labels.edit().paymentStatus = QString::fromUtf8(shape.payment);
    if (shape.order)
        s.labels.edit().orderType = QString::fromUtf8(shape.order);
    if (shape.status)
        s.labels.edit().saleStatus = QString::fromUtf8(shape.status);
    // Lines get quantity 1 and zero amounts, because the search looks at their names alone.
    for (const char *name : shape.lines)
        s.items.push_back(SaleItem{QString::fromUtf8(name), 1, 0, 0});
    // The count is a field of its own and does not follow from the lines, so it is made to agree
    // here. csvOfTheFilteredList later sets it apart from them.
    s.itemsCount = qint64(shape.lines.size());
    return s;
}

// Keeps the order of the rows, and the view shows its sales in that order, so expected ids can be
// written in the order of the rows.
SalesFilter::SalesList listOf(std::initializer_list<SaleShape> specs)
{
    auto list = std::make_shared<std::vector<Sale>>();
    for (const SaleShape &shape : specs)
        list->push_back(make(shape));
    return list;
}

// Walks the view by position up to filteredCount, so one comparison of the result checks number,
// order and content together.
QStringList shownIds(const SalesFilter &view)
{
    QStringList ids;
    for (qsizetype i = 0; i < view.filteredCount(); ++i)
        ids << view.filteredSale(i).id.toString();
    return ids;
}

// A small day of trade: paid, unpaid, a refund, no statuses.
SalesFilter::SalesList fixture()
{
    // The signed sum is 100 + 50 - 30 + 20 - 10 + 5 = 135, as refund-C3 and E5 count negatively.
    // D4 has no order type and is no refund, so it falls under "Sale".
    return listOf({
        {"A1", 100, 12, "paid", "dine_in", nullptr, {"Iced Latte", "Muffin"}},
        {"B2", 50, 120, "PAID", "take_away", nullptr, {"Tea"}},
        {"refund-C3", 30, 312, "Paid ", nullptr, nullptr, {"Latte"}},
        {"D4", 20, 7, "unpaid", nullptr, nullptr, {}},
        {"E5", 10, std::nullopt, nullptr, nullptr, "refunded", {"Scone 1"}},
        {"f6", 5, 45, "Pending", "DINE IN", nullptr, {"sn-12 bar"}},
    });
}

} // namespace

// Each test makes its own view, so no filter carries over to the next. QtTest calls a slot whose
// name ends in _data first, then runs the slot of the same name once for each row.
class TestSalesFilter : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Spellings are tidied before they are compared: "paid", "PAID" and "Paid " give one option,
    // "dine_in" and "DINE IN" another. A sale without an order type still yields "Refund" or
    // "Sale", while E5, without a payment status, adds no payment option.
    void optionsComeFromTheWholeList()
    {
        SalesFilter view;
        view.setSales(fixture());
        QCOMPARE(view.paymentStatusOptions(), (QStringList{"Paid", "Pending", "Unpaid"}));
        QCOMPARE(view.orderTypeOptions(), (QStringList{"Dine In", "Refund", "Sale", "Take Away"}));
        // Only B2 has tea, yet all three statuses stay on offer. Options taken from the filtered
        // list would shrink with the search and leave no way to pick another status.
        view.setSearchText(QStringLiteral("tea"));
        QCOMPARE(view.filteredCount(), 1);
        QCOMPARE(view.paymentStatusOptions().size(), 3);
    }

    // Sorting the raw spellings by character code would give A, B, aa, b_x, with capitals ahead of
    // small letters. Compared in lower case, aa comes before B.
    void optionsSortByLowerCase()
    {
        SalesFilter view;
        view.setSales(
            listOf({{"a", 0, {}, "b_x"}, {"b", 0, {}, "A"}, {"c", 0, {}, "aa"}, {"d", 0, {}, "B"}}));
        QCOMPARE(view.paymentStatusOptions(), (QStringList{"A", "Aa", "B", "B X"}));
    }

    // Sales read from one answer point at one set of labels when theirs are
    // equal; a sale and a refund among them are still told apart.
    void sharedLabels()
    {
        auto list = std::make_shared<std::vector<Sale>>();
        // Copies of one sale share its labels although their ids differ. The order type therefore
        // cannot be worked out once for each set of labels: with none given, the id decides
        // between "Refund" and "Sale".
        const Sale sale = make({"s1", 40, 1, "paid"});
        for (const char *id : {"s1", "refund-s2", "s3"}) {
            Sale copy = sale;
            copy.id = QString::fromUtf8(id);
            list->push_back(copy);
        }
        Sale takeAway = make({"t4", 5, 4, "unpaid", "take_away"});
        list->push_back(takeAway);
        // The id is not one of the labels, so changing it leaves this sale sharing them with t4.
        takeAway.id = QStringLiteral("refund-t5");
        list->push_back(takeAway);
        QVERIFY((*list)[0].labels.sharedWith((*list)[1].labels));
        QVERIFY((*list)[3].labels.sharedWith((*list)[4].labels));

        SalesFilter view;
        view.setSales(list);
        QCOMPARE(view.orderTypeOptions(), (QStringList{"Refund", "Sale", "Take Away"}));
        // s1 and refund-s2 cancel out, and so do t4 and refund-t5, which leaves the 40 of s3.
        QCOMPARE(view.filteredTotal(), 40 - 40 + 40 + 5 - 5);
        view.setOrderTypeFilter(QStringLiteral("Refund"));
        QCOMPARE(shownIds(view), QStringList{"refund-s2"});
        QCOMPARE(view.filteredTotal(), -40);
        view.setOrderTypeFilter(QStringLiteral("Sale"));
        QCOMPARE(shownIds(view), (QStringList{"s1", "s3"}));
        view.setOrderTypeFilter(QStringLiteral("Take Away"));
        // A refund that has an order type is listed under that type, so refund-t5 appears here and
        // not under "Refund".
        QCOMPARE(shownIds(view), (QStringList{"t4", "refund-t5"}));
        view.setPaymentStatusFilter(QStringLiteral("Paid"));
        QCOMPARE(shownIds(view), QStringList{});
        // Only the order type changes; the "Paid" filter is still on, and s1 and s3 pass both.
        view.setOrderTypeFilter(QStringLiteral("Sale"));
        QCOMPARE(shownIds(view), (QStringList{"s1", "s3"}));
        view.setSearchText(QStringLiteral("s3"));
        QCOMPARE(shownIds(view), QStringList{"s3"});

        // Sales without labels all point at the same empty ones.
        view.clearAll();
        view.setSales(listOf({{"n1", 7}, {"refund-n2", 3}, {"n3", 1}}));
        QCOMPARE(view.orderTypeOptions(), (QStringList{"Refund", "Sale"}));
        view.setOrderTypeFilter(QStringLiteral("Refund"));
        QCOMPARE(shownIds(view), QStringList{"refund-n2"});
        QCOMPARE(view.filteredTotal(), -3);
    }

    // Ids and lists of lines longer than 255 find their own sale, and the
    // sales after them find theirs.
    void longEntries()
    {
        auto list = std::make_shared<std::vector<Sale>>();
        Sale first;
        // The id has 301 characters and the sale 300 lines. Lengths kept in one byte would wrap to
        // 45 and 44, and the sales after this one would be looked up in the wrong place.
        first.id = QString(300, u'a') + u'x';
        for (int k = 0; k < 300; ++k)
            first.items.push_back(SaleItem{QStringLiteral("Water"), 1, 0, 0});
        list->push_back(first);
        Sale second;
        second.id = QStringLiteral("b1");
        second.items.push_back(SaleItem{QStringLiteral("Tea"), 1, 0, 0});
        list->push_back(second);
        list->push_back(make({"c2", 0, {}, nullptr, nullptr, nullptr, {"Water"}}));

        SalesFilter view;
        view.setSales(list);
        const QString firstId = first.id.toString();
        // These two letters meet only at the very end of the long id, so an entry cut short would
        // not be found.
        view.setSearchText(QStringLiteral("ax"));
        QCOMPARE(shownIds(view), QStringList{firstId});
        view.setSearchText(QStringLiteral("b1"));
        QCOMPARE(shownIds(view), QStringList{"b1"});
        view.setSearchText(QStringLiteral("xb")); // across two ids
        QCOMPARE(shownIds(view), QStringList{});
        view.setSearchText(QStringLiteral("tea"));
        QCOMPARE(shownIds(view), QStringList{"b1"});
        // Three hundred equal lines show their sale once, and c2 is still found by the same name.
        view.setSearchText(QStringLiteral("water"));
        QCOMPARE(shownIds(view), (QStringList{firstId, "c2"}));
    }

    // Past 65,536 distinct line names each sale still finds its own.
    void manyLineNames()
    {
        auto list = std::make_shared<std::vector<Sale>>();
        // The bound is included, which makes 65,537 names. Number 65536 would become 0 in 16 bits
        // and the last sale would be mixed up with s0, so both ends are searched for below.
        for (int k = 0; k <= 0x10000; ++k) {
            Sale s;
            s.id = QStringLiteral("s%1").arg(k);
            s.items.push_back(SaleItem{QStringLiteral("line %1 name").arg(k, 5, 10, QLatin1Char('0')), 1, 0, 0});
            list->push_back(std::move(s));
        }
        SalesFilter view;
        view.setSales(list);
        view.setSearchText(QStringLiteral("line 65536 name"));
        QCOMPARE(shownIds(view), QStringList{"s65536"});
        view.setSearchText(QStringLiteral("line 00000 name"));
        QCOMPARE(shownIds(view), QStringList{"s0"});
    }

    void search_data()
    {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        QTest::newRow("empty shows all") << "" << QStringList{"A1", "B2", "refund-C3", "D4", "E5", "f6"};
        QTest::newRow("blanks only show all")
            << "   " << QStringList{"A1", "B2", "refund-C3", "D4", "E5", "f6"};
        QTest::newRow("id, any case") << "f6" << QStringList{"f6"};
        QTest::newRow("id in upper case") << "REFUND" << QStringList{"refund-C3"};
        QTest::newRow("trimmed and lowered") << " Latte " << QStringList{"A1", "refund-C3"};
        QTest::newRow("line name inside") << "latte" << QStringList{"A1", "refund-C3"};
        QTest::newRow("serial digits, and a line name") << "12" << QStringList{"A1", "B2", "refund-C3", "f6"};
        // For serials the prefix and the hyphens are dropped, leaving 12, which is in 12, 120 and
        // 312. f6 has serial 45 and matches through its line "sn-12 bar" instead.
        QTest::newRow("sn- prefix on serials") << "sn-12" << QStringList{"A1", "B2", "refund-C3", "f6"};
        QTest::newRow("SN prefix any case") << "SN7" << QStringList{"D4"};
        // The blank is not dropped as a hyphen would be, so " 7" is looked for in the serial 7 and
        // not found.
        QTest::newRow("sn keeps its blank") << "SN 7" << QStringList{};
        // Nothing is left after the prefix, and every serial contains nothing. E5 has no serial
        // and stays out.
        QTest::newRow("sn alone matches every serial")
            << "sn" << QStringList{"A1", "B2", "refund-C3", "D4", "f6"};
        // The search becomes 31, which is inside 312.
        QTest::newRow("every hyphen goes") << "sn-3-1" << QStringList{"refund-C3"};
        QTest::newRow("names use the search unchanged") << "sn-12 b" << QStringList{"f6"};
        // Serials are searched for 1, names for "sn-1". The line "Scone 1" of E5 would match if
        // names were searched for the shortened form too.
        QTest::newRow("names never see the serial form")
            << "sn-1" << QStringList{"A1", "B2", "refund-C3", "f6"};
        QTest::newRow("nothing") << "zzz" << QStringList{};
        // A1 and B2 are neighbours: ids joined without a separator would read "a1b2" and contain
        // this search.
        QTest::newRow("no match across two ids") << "1b" << QStringList{};
        // Likewise the serials 12 and 120 joined would read 12120, which contains 21.
        QTest::newRow("no match across two serials") << "sn-21" << QStringList{};
    }

    void search()
    {
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        SalesFilter view;
        view.setSales(fixture());
        view.setSearchText(search);
        QCOMPARE(shownIds(view), ids);
        // The text is kept as typed, blanks and capitals included; trimming and lowering apply to
        // the matching alone.
        QCOMPARE(view.searchText(), search);
        // The indexed pass and the one-sale rule agree.
        QStringList oneByOne;
        // matchesSearch gets the text as typed and has to apply the blank, case and "sn" rules
        // itself, so a change made to only one of the two ways of searching fails here.
        for (const Sale &s : view.sales())
            if (SalesFilter::matchesSearch(s, search))
                oneByOne << s.id.toString();
        QCOMPARE(oneByOne, ids);
    }

    void filtersAndTotals_data()
    {
        QTest::addColumn<QString>("payment"); // empty: no filter
        QTest::addColumn<QString>("order");
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("ids");
        QTest::addColumn<double>("total");
        QTest::newRow("all, refunds count negatively")
            << ""
            << ""
            << "" << QStringList{"A1", "B2", "refund-C3", "D4", "E5", "f6"} << 135.0;
        // 100 + 50 - 30: a refund can be paid too, and it still lowers the total.
        QTest::newRow("paid, three spellings") << "Paid"
                                               << ""
                                               << "" << QStringList{"A1", "B2", "refund-C3"} << 120.0;
        QTest::newRow("order type") << ""
                                    << "Dine In"
                                    << "" << QStringList{"A1", "f6"} << 105.0;
        QTest::newRow("refund option") << ""
                                       << "Refund"
                                       << "" << QStringList{"refund-C3", "E5"} << -40.0;
        QTest::newRow("sale option") << ""
                                     << "Sale"
                                     << "" << QStringList{"D4"} << 20.0;
        QTest::newRow("both filters and a search") << "Paid"
                                                   << "Dine In"
                                                   << "latte" << QStringList{"A1"} << 100.0;
        // D4 is the only unpaid sale, and its order type is "Sale".
        QTest::newRow("no sale passes") << "Unpaid"
                                        << "Dine In"
                                        << "" << QStringList{} << 0.0;
    }

    void filtersAndTotals()
    {
        QFETCH(QString, payment);
        QFETCH(QString, order);
        QFETCH(QString, search);
        QFETCH(QStringList, ids);
        QFETCH(double, total);
        SalesFilter view;
        view.setSales(fixture());
        // The setter is skipped for an empty text, because an absent filter is a different state
        // from a filter on an empty label.
        if (!payment.isEmpty())
            view.setPaymentStatusFilter(payment);
        if (!order.isEmpty())
            view.setOrderTypeFilter(order);
        view.setSearchText(search);
        QCOMPARE(shownIds(view), ids);
        QCOMPARE(view.filteredTotal(), total);
        // 0.0 and -0.0 compare equal, so the line above cannot tell them apart; the sign bit is
        // checked so that an empty or zero total is never shown with a minus.
        QVERIFY(!std::signbit(view.filteredTotal()) || total < 0);
        QCOMPARE(view.filteredCount(), ids.size());
        QCOMPARE(view.loadedCount(), 6);
    }

    // No status and a status of blanks both count as none: they give no option, and neither sale
    // slips through when a status is chosen.
    void aSaleWithoutPaymentStatusNeverPassesItsFilter()
    {
        SalesFilter view;
        view.setSales(listOf({{"a", 1, {}, nullptr}, {"b", 2, {}, "  "}, {"c", 3, {}, "paid"}}));
        QCOMPARE(view.paymentStatusOptions(), QStringList{"Paid"});
        view.setPaymentStatusFilter(QStringLiteral("Paid"));
        QCOMPARE(shownIds(view), QStringList{"c"});
    }

    void clearing()
    {
        SalesFilter view;
        view.setSales(fixture());
        QVERIFY(!view.canClearAll());
        view.setSearchText(QStringLiteral("  "));
        QVERIFY(!view.canClearAll()); // blanks are no search
        view.setSearchText(QStringLiteral("latte"));
        view.setPaymentStatusFilter(QStringLiteral("Paid"));
        QVERIFY(view.canClearAll());
        // Clearing the search leaves the filters alone: the three paid sales stay shown, and
        // clearAll still has something to clear.
        view.clearSearch();
        QCOMPARE(view.searchText(), QString());
        QCOMPARE(view.paymentStatusFilter(), std::optional<QString>(QStringLiteral("Paid")));
        QCOMPARE(view.filteredCount(), 3);
        QVERIFY(view.canClearAll());
        view.setOrderTypeFilter(QStringLiteral("Dine In"));
        view.setSearchText(QStringLiteral("x"));
        view.clearAll();
        QVERIFY(!view.paymentStatusFilter() && !view.orderTypeFilter());
        QCOMPARE(view.searchText(), QString());
        QCOMPARE(view.filteredCount(), 6);
        QVERIFY(!view.canClearAll());
    }

    // After a reload the filter stays in force; the selector still shows it,
    // so the owner sees why nothing passes.
    void aFilterOutlivesItsOption()
    {
        SalesFilter view;
        view.setSales(fixture());
        view.setPaymentStatusFilter(QStringLiteral("Pending"));
        view.setOrderTypeFilter(QStringLiteral("Dine In"));
        QCOMPARE(shownIds(view), QStringList{"f6"});
        view.setSales(listOf({{"x", 1, {}, "paid", "dine_in"}, {"y", 2, {}, "unpaid", "dine in"}}));
        QCOMPARE(view.paymentStatusFilter(), std::optional<QString>(QStringLiteral("Pending")));
        QCOMPARE(view.filteredCount(), 0);
        QCOMPARE(view.filteredTotal(), 0.0);
        QCOMPARE(view.paymentStatusOptions(), (QStringList{"Paid", "Unpaid"}));
        // The filter in force is added to the entries at its sorted place, between "Paid" and
        // "Unpaid", though no loaded sale has it.
        QCOMPARE(view.paymentStatusEntries(), (QStringList{"Paid", "Pending", "Unpaid"}));
        QCOMPARE(view.orderTypeEntries(), QStringList{"Dine In"}); // still an option: not doubled
        const auto reloaded = fixture(); // with an index built elsewhere
        // The index must be built from the very list passed with it, since it is what finds that
        // list's sales. The filters set before both reloads still hold, so f6 passes again.
        view.setSales(reloaded, SalesIndex::build(*reloaded));
        QCOMPARE(shownIds(view), QStringList{"f6"});
    }

    // A view that was never given sales and one given null both act as an empty list, also with a
    // search already set.
    void emptyList()
    {
        SalesFilter view;
        QCOMPARE(view.loadedCount(), 0);
        view.setSearchText(QStringLiteral("sn"));
        view.setSales(nullptr);
        QCOMPARE(view.filteredCount(), 0);
        QVERIFY(view.paymentStatusOptions().isEmpty());
    }

    // ---- CSV ------------------------------------------------------------

    void csvFields_data()
    {
        // The second column tells written text from a formatted number. Only text gets the leading
        // apostrophe that stops a spreadsheet from reading it as a formula.
        QTest::addColumn<QString>("value");
        QTest::addColumn<bool>("text");
        QTest::addColumn<QByteArray>("field");
        QTest::newRow("plain") << "Latte" << true << QByteArray("Latte");
        QTest::newRow("comma quoted")
            << "Latte x2 3.50, Tea x1 1.00" << true << QByteArray("\"Latte x2 3.50, Tea x1 1.00\"");
        QTest::newRow("quotes doubled") << "say \"hi\"" << true << QByteArray("\"say \"\"hi\"\"\"");
        QTest::newRow("line break quoted") << "a\nb" << true << QByteArray("\"a\nb\"");
        QTest::newRow("formula") << "=SUM(A1)" << true << QByteArray("'=SUM(A1)");
        QTest::newRow("plus") << "+1" << true << QByteArray("'+1");
        QTest::newRow("minus text") << "-5 off" << true << QByteArray("'-5 off");
        QTest::newRow("at") << "@cmd" << true << QByteArray("'@cmd");
        QTest::newRow("tab") << "\tx" << true << QByteArray("'\tx");
        // The apostrophe is put in before the quoting, so it ends up inside the quotes.
        QTest::newRow("formula with comma") << "=A1,B1" << true << QByteArray("\"'=A1,B1\"");
        // An amount has to stay a number in the spreadsheet, so its minus is left as it is, unlike
        // the one in "-5 off".
        QTest::newRow("negative number left alone") << "-30.00" << false << QByteArray("-30.00");
        QTest::newRow("unicode") << "Café" << true << QByteArray("Caf\xc3\xa9");
    }

    void csvFields()
    {
        QFETCH(QString, value);
        QFETCH(bool, text);
        QFETCH(QByteArray, field);
        QCOMPARE(csvField(value, text), field);
    }

    void csvOfTheFilteredList()
    {
        auto list = std::make_shared<std::vector<Sale>>();
        Sale a = make({"=cmd()", 1234.5, 3, "paid", "dine_in", nullptr, {"Latte", "Muffin"}});
        // The list on the right is built before the assignment, so the Muffin line is copied while
        // the old lines still exist.
        a.items = {SaleItem{"Latte", 2, 3.5, 7}, a.items[1]};
        a.setSubtotal(1200);
        a.setGstAmount(34.5);
        a.labels.edit().branchId = QStringLiteral("b1");
        a.labels.edit().cashierName = QStringLiteral("Ann");
        a.labels.edit().paymentMethod = QStringLiteral("card");
        // The export prints local time, so the moment is built from local time too; 15:07 then
        // comes out as 03:07 PM in whatever zone the test runs.
        a.createdAtMs = QDateTime(QDate(2024, 3, 5), QTime(15, 7), Qt::LocalTime).toMSecsSinceEpoch();
        Sale refund = make({"refund-9", 0, std::nullopt, nullptr, nullptr, nullptr, {}});
        // A count without any lines: the Lines column then says "1 item" instead of naming them.
        refund.itemsCount = 1;
        refund.createdAtMs = a.createdAtMs;
        Sale hidden = make({"hidden", 5, 1, "unpaid"});
        list->push_back(a);
        list->push_back(refund);
        list->push_back(hidden);
        SalesFilter view;
        view.setSales(list);
        // A search and a filter are set and taken back before the export, which must then hold the
        // whole list in its first order.
        view.setSearchText(QStringLiteral("d()"));
        view.clearSearch();
        view.setOrderTypeFilter(QStringLiteral("Dine In"));
        view.clearAll();
        // Splitting at the line feed leaves each row its carriage return, hence the \r in the
        // expected rows. This works because no field here contains a line break.
        const QList<QByteArray> lines = salesCsv(view).split('\n');
        QCOMPARE(lines.size(), 5); // header, three sales, the empty rest after the last CRLF
        QCOMPARE(lines[0],
                 QByteArray(
                     "Invoice number,Serial number,Date,Time,Branch ID,Cashier,Payment method,Payment status,"
                     "Order type,Status,Items,Lines,Subtotal,GST amount,Service charges,Discount amount,"
                     "Delivery charges,Other charges,Total refunds,Total\r"));
        QCOMPARE(
            lines[1],
            QByteArray("'=cmd(),SN-3,\"Mar 05, 2024\",03:07 PM,b1,Ann,card,Paid,Dine In,Unknown,2,"
                       "\"Latte x2 3.50, Muffin x1 0.00\",1200.00,34.50,0.00,0.00,0.00,0.00,0.00,1234.50\r"));
        // A refund of 0 is "0.00", never "-0.00".
        QCOMPARE(lines[2],
                 QByteArray("refund-9,N/A,\"Mar 05, 2024\",03:07 PM,,Unknown,Unknown,Unknown,Refund,"
                            "Refunded,1,1 item,0.00,0.00,0.00,0.00,0.00,0.00,0.00,0.00\r"));
        QVERIFY(lines[3].startsWith("hidden,SN-1,"));
        view.setPaymentStatusFilter(QStringLiteral("Unpaid"));
        // The header and the one unpaid sale: the export follows the filter.
        QCOMPARE(salesCsv(view).count("\r\n"), 2);
    }
};

// The .moc include has to follow because a class with Q_OBJECT is defined in this source and not
// in a header.
QTEST_GUILESS_MAIN(TestSalesFilter)
#include "tst_salesfilter.moc"
