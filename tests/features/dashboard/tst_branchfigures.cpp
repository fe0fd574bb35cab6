// The branches table's rows: the figures of each branch answer, the names
// and online marks from the branch list, and the sort orders.
#include "features/dashboard/BranchFigures.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::dashboard;

// Lets these types travel through QVariant, which addColumn and QFETCH use. The macro has to stand
// outside every namespace, so the types are written with their full names.
Q_DECLARE_METATYPE(tarnvale::dashboard::ScopeSummary)
Q_DECLARE_METATYPE(std::vector<tarnvale::dashboard::BranchFigureRow>)

namespace {

// Passed to branchFigureRows as the current time, so a branch's online mark follows from its age
// in kListed and not from the real clock.
const QDateTime kNow(QDate(2026, 3, 14), QTime(12, 0), Qt::UTC);

// Fields not set here keep their defaults, so the net sales expected in the rows are simply the
// subtotal less the refund, such as 300 - 10 = 290.
BranchSummary answer(const char *id, double subtotal, qint64 count, double refund = 0)
{
    SalesSummary s;
    s.subtotal = subtotal;
    s.salesCount = count;
    s.totalRefund = refund;
    return {QString::fromLatin1(id), s};
}

company::Branch listed(const char *id, const char *name, int minutesSinceSeen)
{
    company::Branch b;
    b.id = QString::fromLatin1(id);
    b.name = QString::fromLatin1(name);
    b.lastSeenAt = kNow.addSecs(-60 * minutesSinceSeen);
    return b;
}

// Contact 2 minutes ago makes b1 online and 90 minutes ago makes b2 offline. b9 is left out on
// purpose, for the row about a branch that is no longer listed.
const std::vector<company::Branch> kListed{listed("b1", "Quay Street", 2), listed("b2", "Market Hall", 90)};

// A row as one line: id, name, listed, online, net, orders, average,
// refunds, share (as a percentage, or "--").
QString line(const BranchFigureRow &r)
{
    // A missing figure prints as "--", which keeps it apart from a real 0.00. The scale turns a
    // share of 0.725 into 72.50.
    const auto figure = [](const std::optional<double> &v, double scale) {
        return v ? QString::number(*v * scale, 'f', 2) : QStringLiteral("--");
    };
    // All nine values go into one arg() call, which fills the markers in a single pass, so a
    // percent sign in a name cannot be taken for a marker. That form accepts only strings, hence
    // the numbers are converted first.
    return QStringLiteral("%1 %2 %3 %4 net=%5 orders=%6 avg=%7 refunds=%8 share=%9")
        .arg(r.branchId, r.name, r.listed ? "listed" : "unlisted", r.online ? "online" : "offline",
             QString::number(r.netSales, 'f', 2), QString::number(r.orders), figure(r.averageSale, 1),
             QString::number(r.refunds, 'f', 2), figure(r.share, 100));
}

QStringList lines(const std::vector<BranchFigureRow> &rows)
{
    QStringList out;
    for (const BranchFigureRow &r : rows)
        out << line(r);
    return out;
}

// Builds a row for the sort tests. It is marked as listed, and the average and share are taken as
// given and not worked out from the other figures. The values are filled in by position, so a
// change in the field order of BranchFigureRow must be followed here.
BranchFigureRow row(const char *id, const char *name, double net, qint64 orders, std::optional<double> average,
                    double refunds, std::optional<double> share, bool online)
{
    return {QString::fromLatin1(id), QString::fromLatin1(name), true, online, net, orders, average, refunds, share};
}

// Ties on every figure column, a missing average and share, names that
// differ only in case, and both online states.
const std::vector<BranchFigureRow> kRows{
    row("d", "delta", 50, 5, 10, 0, 0.25, true),
    row("a", "Alpha", 100, 5, 20, 7, 0.5, false),
    row("c", "Charlie", 50, 0, std::nullopt, 7, 0.25, true),
    row("b", "bravo", 0, 2, 0, 1, std::nullopt, false),
};

QStringList ids(const std::vector<BranchFigureRow> &rows)
{
    QStringList out;
    for (const BranchFigureRow &r : rows)
        out << r.branchId;
    return out;
}

} // namespace

// Two parts are tested: rows() checks how the answers become table rows, comparing each row as one
// line of text, and the sort tests start from finished rows and compare only the order of the
// identifiers.
class TestBranchFigures : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void rows_data()
    {
        QTest::addColumn<ScopeSummary>("summary");
        QTest::addColumn<QStringList>("expected");

        // b1 has 290 net over 3 orders, an average of 96.67. Its share is 290 of 290 + 110, which
        // is 72.50. The total in the summary is left at its default here and below, so the shares
        // have to come from the branch answers themselves.
        QTest::newRow("figures, average and share")
            << ScopeSummary{{}, {answer("b1", 300, 3, 10), answer("b2", 110, 2)}}
            << QStringList{"b1 Quay Street listed online net=290.00 orders=3 avg=96.67 refunds=10.00 share=72.50",
                           "b2 Market Hall listed offline net=110.00 orders=2 avg=55.00 refunds=0.00 share=27.50"};
        // Without orders there is nothing to divide by, so the average is missing, but the branch
        // still has its share: 40 of 100.
        QTest::newRow("no orders: no average")
            << ScopeSummary{{}, {answer("b1", 40, 0), answer("b2", 60, 1)}}
            << QStringList{"b1 Quay Street listed online net=40.00 orders=0 avg=-- refunds=0.00 share=40.00",
                           "b2 Market Hall listed offline net=60.00 orders=1 avg=60.00 refunds=0.00 share=60.00"};
        QTest::newRow("a total of 0: no share")
            << ScopeSummary{{}, {answer("b1", 0, 0), answer("b2", 0, 0)}}
            << QStringList{"b1 Quay Street listed online net=0.00 orders=0 avg=-- refunds=0.00 share=--",
                           "b2 Market Hall listed offline net=0.00 orders=0 avg=-- refunds=0.00 share=--"};
        // The nets of -50 and 20 add up to -30. A share of a negative total would turn the signs
        // round, so none is given; the averages do not depend on the total and stay.
        QTest::newRow("a negative total: no share")
            << ScopeSummary{{}, {answer("b1", 0, 1, 50), answer("b2", 20, 1)}}
            << QStringList{"b1 Quay Street listed online net=-50.00 orders=1 avg=-50.00 refunds=50.00 share=--",
                           "b2 Market Hall listed offline net=20.00 orders=1 avg=20.00 refunds=0.00 share=--"};
        // The total is 100 - 20 = 80, so the shares are 100/80 and -20/80. A share may lie outside
        // 0 to 100 as long as the total is above 0.
        QTest::newRow("a refunding branch in a positive total")
            << ScopeSummary{{}, {answer("b1", 100, 1), answer("b2", 0, 0, 20)}}
            << QStringList{"b1 Quay Street listed online net=100.00 orders=1 avg=100.00 refunds=0.00 share=125.00",
                           "b2 Market Hall listed offline net=-20.00 orders=0 avg=-- refunds=20.00 share=-25.00"};
        // An unlisted branch shows its identifier as its name and counts as offline. The rows keep
        // the order of the answers, so b9 stays ahead of b1.
        QTest::newRow("a branch no longer listed, in answer order")
            << ScopeSummary{{}, {answer("b9", 10, 1), answer("b1", 30, 1)}}
            << QStringList{"b9 b9 unlisted offline net=10.00 orders=1 avg=10.00 refunds=0.00 share=25.00",
                           "b1 Quay Street listed online net=30.00 orders=1 avg=30.00 refunds=0.00 share=75.00"};
        // The rows come from the answers and not from the branch list, so the two listed branches
        // give no rows here.
        QTest::newRow("no answers") << ScopeSummary{} << QStringList{};
    }

    void rows()
    {
        QFETCH(ScopeSummary, summary);
        QFETCH(QStringList, expected);
        QCOMPARE(lines(branchFigureRows(summary, kListed, kNow)), expected);
    }

    // In each column but the name, rows with equal figures stay in order of name, A to Z, in both
    // directions. Reversing the finished ascending list would therefore be wrong.
    void sort_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::addColumn<QStringList>("expected");

        using C = BranchColumn;
        // Names ignore case.
        QTest::newRow("name, A to Z") << int(C::name) << false << QStringList{"a", "b", "c", "d"};
        QTest::newRow("name, Z to A") << int(C::name) << true << QStringList{"d", "c", "b", "a"};
        // c and d tie at 50: by name both ways.
        QTest::newRow("net sales, largest first") << int(C::netSales) << true << QStringList{"a", "c", "d", "b"};
        QTest::newRow("net sales, smallest first") << int(C::netSales) << false << QStringList{"b", "c", "d", "a"};
        // a and d tie at 5 orders, so a comes before d here and in the row below.
        QTest::newRow("orders, largest first") << int(C::orders) << true << QStringList{"a", "d", "b", "c"};
        QTest::newRow("orders, smallest first") << int(C::orders) << false << QStringList{"c", "b", "a", "d"};
        // c has no average: last both ways.
        QTest::newRow("average, largest first") << int(C::averageSale) << true << QStringList{"a", "d", "b", "c"};
        // b has an average of 0, which is a real figure and sorts first; c has none and stays
        // last.
        QTest::newRow("average, smallest first") << int(C::averageSale) << false << QStringList{"b", "d", "a", "c"};
        QTest::newRow("refunds, largest first") << int(C::refunds) << true << QStringList{"a", "c", "b", "d"};
        QTest::newRow("refunds, smallest first") << int(C::refunds) << false << QStringList{"d", "b", "a", "c"};
        // b has no share: last both ways.
        QTest::newRow("share, largest first") << int(C::share) << true << QStringList{"a", "c", "d", "b"};
        QTest::newRow("share, smallest first") << int(C::share) << false << QStringList{"c", "d", "a", "b"};
        // Online counts as the larger value, so descending puts c and d first; each group is in
        // order of name.
        QTest::newRow("online first") << int(C::online) << true << QStringList{"c", "d", "a", "b"};
        QTest::newRow("offline first") << int(C::online) << false << QStringList{"a", "b", "c", "d"};
    }

    void sort()
    {
        QFETCH(int, column);
        QFETCH(bool, descending);
        QFETCH(QStringList, expected);
        // A copy, because the sort works in place and kRows is shared by all the rows of the
        // table.
        std::vector<BranchFigureRow> rows = kRows;
        sortBranchRows(rows, BranchColumn(column), descending);
        QCOMPARE(ids(rows), expected);
        // The order never depends on the order of the answers.
        std::vector<BranchFigureRow> reversed(kRows.rbegin(), kRows.rend());
        // The same rows fed in backwards must give the same result, which fails if a tie is left
        // to the order of the input.
        sortBranchRows(reversed, BranchColumn(column), descending);
        QCOMPARE(ids(reversed), expected);
    }

    // The name and all the figures are equal, so only the identifier is left to decide. b2 is put
    // in first, so a sort that merely kept the input order would fail.
    void tiesOnEverythingButTheIdAreOrderedById()
    {
        std::vector<BranchFigureRow> rows{row("b2", "Quay", 10, 1, 10, 0, 0.5, true),
                                          row("b1", "Quay", 10, 1, 10, 0, 0.5, true)};
        sortBranchRows(rows, BranchColumn::netSales, true);
        QCOMPARE(ids(rows), (QStringList{"b1", "b2"}));
    }

    // The direction a column takes when it is first chosen: names from A to Z, the figures from
    // the largest down, and the online branches before the offline ones.
    void firstDirection_data()
    {
        QTest::addColumn<int>("column");
        QTest::addColumn<bool>("descending");
        QTest::newRow("name") << int(BranchColumn::name) << false;
        QTest::newRow("net sales") << int(BranchColumn::netSales) << true;
        QTest::newRow("orders") << int(BranchColumn::orders) << true;
        QTest::newRow("average") << int(BranchColumn::averageSale) << true;
        QTest::newRow("refunds") << int(BranchColumn::refunds) << true;
        QTest::newRow("share") << int(BranchColumn::share) << true;
        QTest::newRow("online") << int(BranchColumn::online) << true;
    }

    void firstDirection()
    {
        // The column travels through the table as an int, since BranchColumn is not declared as a
        // metatype here, and is turned back for the call.
        QFETCH(int, column);
        QFETCH(bool, descending);
        QCOMPARE(sortsDescendingFirst(BranchColumn(column)), descending);
    }
};

// No GUI application is needed, as only row data and sort orders are tested.
QTEST_GUILESS_MAIN(TestBranchFigures)
#include "tst_branchfigures.moc"
