/*
 * Loads the summary and the chart totals of the period before, as coroutines that let the current
 * load finish first. Both work out the earlier window, wait in afterLoadsOf and only then ask. The
 * summary is a single call; the chart reads branch after branch, has a worker reduce each list to
 * times and signed amounts, and finally buckets them all. The workers share one vector without a
 * lock, which holds only because each is awaited before the next starts.
 */
#include "features/dashboard/PeriodBefore.h"

#include "features/dashboard/AnalyticsRepository.h"
#include "features/dashboard/SalesChart.h"
#include "features/settings/WindowBefore.h"
#include "store/Await.h"

#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <memory>

namespace tarnvale::dashboard {

QCoro::Task<void> afterLoadsOf(QPointer<data::ScopedDataBase> current)
{
    // Tested again after each emission, as a change need not mean that the load has ended. The
    // pointer is checked first because the holder may be destroyed during the wait.
    while (current && current->isBusy())
        co_await nextEmission(current.data(), &data::ScopedDataBase::changed);
}

QCoro::Task<SummaryBefore> loadSummaryBefore(api::ApiClient &client, QPointer<data::ScopedDataBase> current,
                                             settings::BusinessDayPeriod period, data::LoadRequest request)
{
    // The clock is read before the wait, so a slow current load does not move the cut.
    const settings::ReportWindow before
        = settings::windowBeforeSoFar(request.window, period, QDateTime::currentDateTime());
    co_await afterLoadsOf(current);
    SalesSummary summary = co_await loadSummary(client, BranchScope::of(request.target), before);
    co_return SummaryBefore{summary, before};
}

QCoro::Task<ChartBefore> loadChartBefore(sales::SalesRepository &repository,
                                         QPointer<data::ScopedDataBase> current, bool wanted, int startHour,
                                         settings::BusinessDayPeriod period, data::LoadRequest request,
                                         std::optional<ChartBefore> shown)
{
    if (!wanted)
        co_return ChartBefore{};
    ChartBefore chart{
        settings::windowBefore(request.window, period), request.target.ids(), startHour, period, {}};
    // Decided before any waiting, so a chart that still applies comes back at once. A first load
    // reads again even when window, branches, start hour and period all match.
    if (shown && request.reason != data::LoadReason::first && shown->window == chart.window
        && shown->branchIds == chart.branchIds && shown->startHour == startHour && shown->period == period)
        co_return std::move(*shown);
    co_await afterLoadsOf(current);

    // Sixteen bytes a sale are kept while the branches are read, never a
    // branch's list beyond its turn.
    auto points = std::make_shared<std::vector<ChartSale>>();
    // The window is half open: a sale at exactly `toMs` is left out, so adjoining windows never
    // count it twice.
    const qint64 fromMs = chart.window.start.toMSecsSinceEpoch();
    const qint64 toMs = chart.window.end.toMSecsSinceEpoch();
    for (const QString &id : chart.branchIds) {
        std::vector<sales::Sale> list = co_await repository.fetchBranchSales(id, chart.window);
        auto sales = std::make_shared<std::vector<sales::Sale>>(std::move(list));
        // The future is made in a statement of its own (see DashboardView.cpp);
        // the list is the worker's alone, and freed there.
        QFuture<void> taken = QtConcurrent::run([points, sales = std::move(sales), fromMs, toMs]() mutable {
            points->reserve(points->size() + sales->size());
            for (const sales::Sale &sale : *sales)
                if (sale.createdAtMs >= fromMs && sale.createdAtMs < toMs)
                    points->push_back({sale.createdAtMs, sales::signedTotal(sale)});
            // The size has to be read before reset() lets the list go, and memory can be given
            // back only after that.
            const bool large = sales->size() >= sales::kLargeList;
            sales.reset();
            if (large)
                sales::giveBackFreedMemory();
        });
        // Keeps the appends to `points` in turn, and the next branch is not fetched until this one
        // has been reduced.
        co_await qCoro(taken).waitForFinished();
    }
    QFuture<QList<double>> bucketing = QtConcurrent::run([points, startHour, period, window = chart.window] {
        QList<double> totals;
        for (const ChartBucket &b :
             buildChartBuckets(*points, startHour, settings::chartModeFor(period), window))
            totals.append(b.total);
        return totals;
    });
    chart.totals = co_await bucketing;
    co_return chart;
}

} // namespace tarnvale::dashboard
