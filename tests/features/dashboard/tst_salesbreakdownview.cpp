// Home's sales breakdown over a sales list holder: the rows of the latest
// list, whichever breakdown finishes first on the workers.
#include "AppFixture.h"
#include "features/dashboard/qml/SalesBreakdownView.h"

#include <QThreadPool>
#include <QtTest>

using namespace tarnvale;
using dashboard::SalesBreakdownView;
using test::AppFixture;

namespace {

using SalesList = SalesBreakdownView::SalesList;

SalesList salesPaidBy(const QString &method, int count)
{
    auto list = std::make_shared<std::vector<sales::Sale>>(size_t(count));
    for (int i = 0; i < count; ++i) {
        (*list)[size_t(i)].id = QStringLiteral("s%1").arg(i);
        (*list)[size_t(i)].setTotal(10);
        (*list)[size_t(i)].labels.edit().paymentMethod = method;
    }
    return list;
}

QStringList labels(const SalesBreakdownView &view)
{
    QStringList out;
    for (const QVariant &row : view.rows())
        out << row.toMap().value(QStringLiteral("label")).toString();
    return out;
}

} // namespace

class TestSalesBreakdownView : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A long list, then at once a short one: the short one's breakdown is
    // done first, and the long one's, finishing later, is not shown.
    void theLatestListIsShown()
    {
        AppFixture f;
        const SalesList slow = salesPaidBy(QStringLiteral("Cash"), 400'000);
        const SalesList quick = salesPaidBy(QStringLiteral("Card"), 1);
        int loads = 0;
        data::ScopedData<SalesList> holder(f.context->scope(), f.context->preferences(),
                                           [&](data::LoadRequest) -> QCoro::Task<SalesList> {
                                               co_return ++loads == 1 ? slow : quick;
                                           });
        SalesBreakdownView view(holder);
        bool reloaded = false;
        connect(&holder, &data::ScopedDataBase::changed, this, [&] {
            if (!reloaded && holder.value() && *holder.value() == slow) {
                reloaded = true;
                holder.reload(); // while the long list is broken down
            }
        });
        holder.watch();
        QTRY_VERIFY(reloaded);
        QTRY_COMPARE(labels(view), QStringList{QStringLiteral("Card")});
        // The long list's breakdown has finished and been dropped.
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(50);
        QCOMPARE(labels(view), QStringList{QStringLiteral("Card")});
        QCOMPARE(view.load()->status(), data::LoadState::Status::Ready);
        QVERIFY(!view.load()->busy());
    }

    // A load that found nothing new publishes the list already shown: it is
    // not broken down again (five years of sales would be, every ten
    // seconds). A new list is.
    void theSameListAgainIsNotBrokenDownAgain()
    {
        AppFixture f;
        const SalesList first = salesPaidBy(QStringLiteral("Cash"), 3);
        SalesList next = first;
        data::ScopedData<SalesList> holder(f.context->scope(), f.context->preferences(),
                                           [&](data::LoadRequest) -> QCoro::Task<SalesList> {
                                               co_return SalesList(next); // a copy: g++ 12 would move `next` out
                                           });
        SalesBreakdownView view(holder);
        holder.watch();
        QTRY_COMPARE(labels(view), QStringList{QStringLiteral("Cash")});
        QTRY_VERIFY(!holder.isBusy() && !view.load()->busy());

        int shown = 0;
        connect(&view, &SalesBreakdownView::changed, this, [&] { ++shown; });
        holder.refreshAndWait(); // as a tick's load, keeping what is shown
        QTRY_VERIFY(!holder.isBusy());
        QThreadPool::globalInstance()->waitForDone();
        QTest::qWait(20);
        QCOMPARE(shown, 0);

        next = salesPaidBy(QStringLiteral("Card"), 2);
        holder.refreshAndWait();
        QTRY_COMPARE(labels(view), QStringList{QStringLiteral("Card")});
        QVERIFY(shown > 0);
    }

    void choosingADimension_data()
    {
        QTest::addColumn<int>("dimension");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("payment method") << 0 << QStringList{"Cash"};
        QTest::newRow("cashier") << 1 << QStringList{"No cashier"};
        QTest::newRow("order type") << 2 << QStringList{"Sale"};
        QTest::newRow("none such: unchanged") << 3 << QStringList{"Cash"};
        QTest::newRow("below: unchanged") << -1 << QStringList{"Cash"};
    }
    void choosingADimension()
    {
        QFETCH(int, dimension);
        QFETCH(QStringList, expected);
        AppFixture f;
        const SalesList list = salesPaidBy(QStringLiteral("Cash"), 3);
        data::ScopedData<SalesList> holder(f.context->scope(), f.context->preferences(),
                                           [&](data::LoadRequest) -> QCoro::Task<SalesList> { co_return list; });
        SalesBreakdownView view(holder);
        holder.watch();
        QTRY_COMPARE(labels(view), QStringList{QStringLiteral("Cash")});
        view.setDimension(dimension);
        QCOMPARE(labels(view), expected);
    }
};

QTEST_MAIN(TestSalesBreakdownView)
#include "tst_salesbreakdownview.moc"
