/*
 * Feeds the home screen with texts from the loaded summary and top products, and with a chart
 * built from the sales list on a worker thread. Summary texts are worked out when read, while the
 * product list and the chart are kept in members, so old content can stay on screen during a load.
 * Signals of the holders and the preferences update these members or tell QML to read again.
 * watch() has to be called to start the loads; runRefresh() reloads a given set of holders and
 * keeps the count behind the refreshing property.
 */
#include "features/dashboard/qml/DashboardView.h"

#include "app/core/AppContext.h"

#include "features/data/QmlAction.h"
#include "features/data/Formats.h"
#include "features/settings/BusinessDay.h"

#include <QDateTime>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <cmath>
#include <new>

namespace tarnvale::dashboard {

namespace {

QVariantMap row(const char *label, double amount)
{
    return {{QStringLiteral("label"), QString::fromUtf8(label)},
            {QStringLiteral("amount"), data::moneyText(amount)}};
}

// The result of one build, made wholly on the worker and then moved into the view's members
// together. Totals and labels run in parallel, one entry per bucket in the same order.
struct ChartData {
    QList<double> totals;
    QStringList labels;
    ChartFigures figures;
};

// The chart of `sales` (none: no sale yet) in the window of now; a walk over
// the whole list.
ChartData chartData(const std::vector<sales::Sale> *sales, int startHour, settings::BusinessDayPeriod period,
                    const QDateTime &now)
{
    std::vector<ChartSale> points;
    if (sales) {
        points.reserve(sales->size());
        for (const sales::Sale &sale : *sales)
            points.push_back({sale.createdAtMs, sales::signedTotal(sale)});
    }
    // Reached with no points too, so a window without sales still goes through the same bucketing.
    const std::vector<ChartBucket> buckets = buildChartBuckets(points, startHour, period, now);
    ChartData chart;
    for (const ChartBucket &b : buckets) {
        chart.totals.append(b.total);
        chart.labels.append(b.axisLabel);
    }
    chart.figures = chartFigures(buckets);
    return chart;
}

} // namespace

DashboardView::DashboardView(data::ScopedData<ScopeSummary> &summary,
                             data::ScopedData<TopProducts> &topProducts,
                             data::ScopedData<SalesList> &salesList, settings::Preferences &preferences,
                             QObject *parent)
    : QObject(parent),
      m_summary(summary),
      m_topProducts(topProducts),
      m_salesList(salesList),
      m_preferences(preferences)
{
    connect(&m_summary, &data::ScopedDataBase::changed, this, &DashboardView::summaryChanged);
    // The date of the header moves on with every load.
    connect(&m_summary, &data::ScopedDataBase::changed, this, &DashboardView::headerChanged);
    connect(&m_topProducts, &data::ScopedDataBase::changed, this, &DashboardView::onProductsChanged);
    connect(&m_salesList, &data::ScopedDataBase::changed, this, &DashboardView::onSalesListChanged);
    connect(&m_preferences, &settings::Preferences::changed, this, &DashboardView::onPreferencesChanged);
    // Products loaded before this object existed will not be signalled again, so they are taken
    // over here.
    if (m_topProducts.value())
        m_shownProducts = *m_topProducts.value();
    // m_chartWindow is still empty, so this first call cannot match the last request and a build
    // is started even if no list is there yet.
    rebuildChart();
}

// Reads the clock at each call, but QML learns of a new date through headerChanged: on a summary
// signal, a change of preferences or watch().
QString DashboardView::todayText() const
{
    return data::dateText(QDateTime::currentDateTime());
}

QVariantMap DashboardView::tips() const
{
    // The phrase depends on the period and the start hour, which is why the tips are notified by
    // headerChanged, sent on each change of preferences.
    const QString window
        = settings::windowPhrase(m_preferences.businessDayPeriod(), m_preferences.businessDayStartHour());
    return {
        {QStringLiteral("netSales"),
         QStringLiteral("Net sales in %1: subtotal plus GST and service, delivery and other charges, "
                        "less discounts and refunds.")
             .arg(window)},
        {QStringLiteral("orders"),
         QStringLiteral("Sales made in %1. Refunds are not counted here; the Sales screen lists every sale, "
                        "refunds included.")
             .arg(window)},
        {QStringLiteral("subtotal"),
         QStringLiteral("The sales' item totals in %1, before GST, charges, discounts and refunds.").arg(window)},
        {QStringLiteral("discounts"),
         QStringLiteral("Discounts given on the sales of %1, taken off the net sales.").arg(window)},
        {QStringLiteral("refunds"), QStringLiteral("Money refunded in %1, taken off the net sales.").arg(window)},
    };
}

// Gives a default summary while none is loaded, so the text methods need no check of their own.
SalesSummary DashboardView::currentSummary() const
{
    return m_summary.value() ? m_summary.value()->total : SalesSummary{};
}

QString DashboardView::netSalesText() const
{
    return data::moneyText(netTotal(currentSummary()));
}

// The rows appear in this order. Discounts and refunds are passed on as stored, with no sign
// added, although they lower the net total.
QVariantList DashboardView::breakdown() const
{
    const SalesSummary s = currentSummary();
    return {row("Subtotal", s.subtotal),
            row("GST amount", s.gstAmount),
            row("Service charges", s.serviceCharges),
            row("Discount amount", s.discountAmount),
            row("Delivery charges", s.deliveryCharges),
            row("Other charges", s.otherCharges),
            row("Total refunds", s.totalRefund)};
}

QString DashboardView::subtotalText() const
{
    return data::moneyText(currentSummary().subtotal);
}

QString DashboardView::discountsText() const
{
    return data::moneyText(currentSummary().discountAmount);
}

QString DashboardView::refundsText() const
{
    return data::moneyText(currentSummary().totalRefund);
}

// Follows the preferences at once, but QML is told to read it again by chartChanged, which comes
// with the new bars.
QString DashboardView::chartTitle() const
{
    // The qualifier is needed: inside the class the member of the same name hides the free
    // function.
    return dashboard::chartTitle(settings::chartModeFor(m_preferences.businessDayPeriod()));
}

QString DashboardView::chartSubtitle() const
{
    return dashboard::chartSubtitle(m_preferences.businessDayPeriod(), m_preferences.businessDayStartHour());
}

QVariantList DashboardView::products() const
{
    QVariantList out;
    for (const TopProduct &p : m_shownProducts.products) {
        // llround has no defined result for NaN or infinity, so these count as 0. Halves round
        // away from zero: 2.5 gives "3 sold".
        const qint64 sold = std::isfinite(p.quantity) ? std::llround(p.quantity) : 0;
        out.append(QVariantMap{
            {QStringLiteral("name"), p.name},
            {QStringLiteral("soldText"), QString::number(sold) + QStringLiteral(" sold")},
            {QStringLiteral("revenueText"), data::moneyText(p.revenue)},
            {QStringLiteral("profitText"), QStringLiteral("Profit ") + data::moneyText(p.profit)}});
    }
    return out;
}

// A value is taken whenever the holder has one, whatever its status. Without one, the list is kept
// while loading and emptied on other states, such as a failure.
void DashboardView::onProductsChanged()
{
    // A restart drops the holder's value; the old list stays on screen
    // until the new load has an outcome.
    if (m_topProducts.value())
        m_shownProducts = *m_topProducts.value();
    else if (m_topProducts.status() != data::LoadStatus::loading)
        m_shownProducts = {};
    Q_EMIT productsChanged();
}

void DashboardView::onSalesListChanged()
{
    // Built again even when only the loading state changed: the window of
    // the buckets follows the clock, so a new business day shows its own
    // buckets before its sales arrive.
    rebuildChart();
}

void DashboardView::onPreferencesChanged()
{
    Q_EMIT headerChanged();
    // Compared with what the last build was asked for, not with the chart on screen, so further
    // signals during that build do not ask for it again.
    if (m_preferences.businessDayStartHour() != m_chartStartHour
        || m_preferences.businessDayPeriod() != m_chartPeriod)
        rebuildChart();
}

// Callers drop the returned task; the coroutine runs on without it. Up to the co_await it runs
// straight in the caller. The worker gets copies of its inputs and touches no member, and the
// members of the shown chart are replaced after the await.
QCoro::Task<void> DashboardView::rebuildChart()
{
    // Null when nothing is loaded. This shared pointer, copied into the worker's lambda, keeps the
    // list alive even if the holder publishes another one meanwhile.
    const SalesList list = m_salesList.value().value_or(nullptr);
    const int hour = m_preferences.businessDayStartHour();
    const settings::BusinessDayPeriod period = m_preferences.businessDayPeriod();
    // Taken from the clock to notice a new business day, when list, hour and period may all be
    // unchanged.
    const settings::ReportWindow window = settings::reportWindow(QDateTime::currentDateTime(), hour, period);
    // A tick that found nothing new publishes the same list: the chart
    // asked for last is the one to show (a list that ended meanwhile may
    // have left its address to another).
    if (hour == m_chartStartHour && period == m_chartPeriod && window == m_chartWindow
        && data::isSameShared(m_chartList, list))
        co_return;
    // The request is recorded before the await, so a call that arrives during the build is
    // compared with it.
    m_chartStartHour = hour;
    m_chartPeriod = period;
    m_chartWindow = window;
    // Kept as a weak pointer, so remembering the list does not hold it in memory once its owners
    // let go.
    m_chartList = list;
    // Numbers the builds. If build 5 is still running when build 6 is asked for, 5 finds the
    // counter at 6 and drops its result, whichever of them ends first.
    const quint64 generation = ++m_chartGeneration;
    // The first argument is false in one case: a list is there, but the chart shown was built
    // without one. The second stays true until the matching call after the await.
    m_chartLoad.setPresented(m_chartOfSales || !list, true);
    QPointer<DashboardView> self(this);
    // The future is made in a statement of its own: GCC 12 destroys the
    // temporaries of a co_await expression (here a lambda holding the
    // list) twice.
    QFuture<ChartData> building
        = QtConcurrent::run([list, hour, period] {
              // Caught on the worker, since an exception carried by the future would skip the code
              // after the await and leave the chart marked as being built. The fallback walks no
              // list and so needs far less memory.
              try {
                  return chartData(list.get(), hour, period, QDateTime::currentDateTime());
              } catch (const std::bad_alloc &) {
                  return chartData(nullptr, hour, period, QDateTime::currentDateTime()); // no room: no bars
              }
          });
    ChartData chart = co_await building;
    // The view may have been destroyed during the await. `self` has to be tested first, as the
    // counter is itself a member.
    if (!self || generation != m_chartGeneration)
        co_return; // gone, or a newer build was asked for
    m_chartTotals = std::move(chart.totals);
    m_chartLabels = std::move(chart.labels);
    m_figures = chart.figures;
    // Read at the start of the next build, to tell whether the chart on screen came from a list.
    m_chartOfSales = list != nullptr;
    m_chartLoad.setPresented(true, false);
    Q_EMIT chartChanged();
}

void DashboardView::watch()
{
    m_summary.watch();
    m_topProducts.watch();
    m_salesList.watch();
    // Time may have passed since the view was made, so the header is read again.
    Q_EMIT headerChanged();
}

QCoro::QmlTask DashboardView::refresh()
{
    // Passed as one set, so the three reloads count as a single refresh.
    return data::qmlAction(runRefresh({&m_summary, &m_topProducts, &m_salesList}));
}

QCoro::Task<void> DashboardView::runRefresh(QList<data::ScopedDataBase *> holders)
{
    // A count and not a flag, because a refresh and a Retry of one area can overlap. With two at
    // once it goes 1, 2, 1, 0, and the signal is sent at the first 1 and at the 0.
    ++m_refreshing;
    if (m_refreshing == 1)
        Q_EMIT refreshingChanged();
    // The lambda captures nothing and takes what it needs as parameters: those are copied into the
    // coroutine's frame, while captures would be gone with the temporary lambda at the first
    // suspension. QPointers let the view or a holder be destroyed during the wait.
    return [](QPointer<DashboardView> self, QList<QPointer<data::ScopedDataBase>> targets) -> QCoro::Task<void> {
        // Every reload starts before the first is awaited, so they run together.
        std::vector<QCoro::Task<void>> running;
        for (const QPointer<data::ScopedDataBase> &t : targets)
            if (t)
                running.push_back(t->refreshAndWait());
        // Awaited one by one, but as all are running already, the wait lasts about as long as the
        // slowest.
        for (QCoro::Task<void> &task : running)
            co_await task;
        // The count is lowered only if the view still exists; the test must stay in front of the
        // decrement.
        if (self && --self->m_refreshing == 0)
            Q_EMIT self->refreshingChanged();
    }(this, {holders.begin(), holders.end()});
}

// The QML engine calls this and owns the result, so no parent is given.
DashboardView *DashboardView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    return new DashboardView(context.summary(), context.topProducts(), context.salesList(),
                             context.preferences());
}

} // namespace tarnvale::dashboard
