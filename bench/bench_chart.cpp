// The sales chart: 100,000 sales into the buckets of each mode (goal: at
// most 5 ms each). Beside it, Home's other walk over the same list: the
// breakdowns by payment method, cashier and order type.
#include "features/dashboard/SalesBreakdown.h"
#include "features/dashboard/SalesChart.h"

#include <QDateTime>

#include <benchmark/benchmark.h>

#include <cmath>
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

// 100,000 sales as a till's answer reads: a handful of payment methods and
// order types and a dozen cashiers, each text shared by the sales that
// carry it (the reader keeps one copy of a repeated text); one in twenty a
// refund, one in fifty without a method or cashier.
std::vector<sales::Sale> breakdownSales()
{
    const QStringList methods{"Cash", "card", "UPI", "credit_card", "Wallet"};
    const QStringList orders{"dine_in", "take_away", "delivery", "Dine In"};
    QStringList cashiers;
    for (int i = 0; i < 12; ++i)
        cashiers << QStringLiteral("Cashier %1").arg(i);
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> amount(50, 5000);
    std::vector<sales::Sale> list(kSales);
    sales::LabelKeeper kept; // as a reader shares them
    for (int i = 0; i < kSales; ++i) {
        sales::Sale &s = list[size_t(i)];
        s.id = QStringLiteral("%1%2").arg(i % 20 == 0 ? "refund-" : "s-").arg(i);
        s.setTotal(std::round(amount(random) * 100) / 100); // tills send cents
        sales::SaleLabels labels;
        if (i % 50 != 1) {
            labels.paymentMethod = methods[qsizetype(random() % 5)];
            labels.cashierName = cashiers[qsizetype(random() % 12)];
        }
        if (i % 7 != 0)
            labels.orderType = orders[qsizetype(random() % 4)];
        s.labels = kept.keep(std::move(labels));
    }
    return list;
}

// All three breakdowns of the list, as Home's card makes them on a worker.
void BM_SalesBreakdown(benchmark::State &state)
{
    const std::vector<sales::Sale> list = breakdownSales();
    size_t rows = 0;
    for (auto _ : state) {
        const SalesBreakdown result = breakDownSales(list);
        rows = result.rows[0].size() + result.rows[1].size() + result.rows[2].size();
        benchmark::DoNotOptimize(result.rows.data());
    }
    state.counters["sales"] = kSales;
    state.counters["rows"] = double(rows);
    state.SetItemsProcessed(state.iterations() * kSales);
}
BENCHMARK(BM_SalesBreakdown)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
