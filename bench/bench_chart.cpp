// The sales chart: 100,000 sales into the buckets of each mode (goal: at
// most 5 ms each).
#include "features/dashboard/SalesChart.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <random>

using namespace tarnvale;
using namespace tarnvale::dashboard;
using settings::BusinessDayPeriod;

namespace {

constexpr int kSales = 100'000;

// A fixed clock, so that every run buckets the same window.
const QDateTime kNow(QDate(2026, 6, 10), QTime(10, 0), Qt::LocalTime);

// `count` sales spread over the period's window, in no particular order,
// with one in twenty a refund.
std::vector<ChartSale> salesOver(BusinessDayPeriod period, int count)
{
    const settings::ReportWindow w = settings::reportWindow(kNow, 6, period);
    std::mt19937_64 random(42);
    std::uniform_int_distribution<qint64> when(w.start.toMSecsSinceEpoch(), w.end.toMSecsSinceEpoch() - 1);
    std::uniform_real_distribution<double> amount(50, 5000);
    std::vector<ChartSale> sales;
    sales.reserve(size_t(count));
    for (int i = 0; i < count; ++i)
        sales.push_back({when(random), (i % 20 == 0 ? -1 : 1) * amount(random)});
    return sales;
}

void BM_Bucket(benchmark::State &state)
{
    const auto period = BusinessDayPeriod(state.range(0));
    const std::vector<ChartSale> sales = salesOver(period, kSales);
    size_t buckets = 0;
    for (auto _ : state) {
        const auto result = buildChartBuckets(sales, 6, period, kNow);
        buckets = result.size();
        benchmark::DoNotOptimize(result.data());
    }
    state.SetLabel(chartTitle(settings::chartModeFor(period)).toStdString());
    state.counters["sales"] = kSales;
    state.counters["buckets"] = double(buckets);
    state.SetItemsProcessed(state.iterations() * kSales);
}
// Hourly (one day), daily (one month), weekly (one year), monthly (five years).
BENCHMARK(BM_Bucket)
    ->Arg(int(BusinessDayPeriod::oneDay))
    ->Arg(int(BusinessDayPeriod::oneMonth))
    ->Arg(int(BusinessDayPeriod::oneYear))
    ->Arg(int(BusinessDayPeriod::fiveYears))
    ->Unit(benchmark::kMillisecond);

// The hourly mode over sales of five years: the local hour of each sale
// across many changes of the clock.
void BM_HourlyOverYears(benchmark::State &state)
{
    const std::vector<ChartSale> sales = salesOver(BusinessDayPeriod::fiveYears, kSales);
    for (auto _ : state) {
        const auto result = buildChartBuckets(sales, 6, ChartMode::hourly, {});
        benchmark::DoNotOptimize(result.data());
    }
    state.SetItemsProcessed(state.iterations() * kSales);
}
BENCHMARK(BM_HourlyOverYears)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
