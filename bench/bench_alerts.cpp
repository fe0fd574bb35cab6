// What the alerts cost as the sales grow: finding the refunds among a
// sales list (on a worker) and telling which of them are new (on the UI
// thread), for 100,000 and 524,000 sales with one in fifty a refund.
#include "features/alerts/AlertRules.h"

#include <benchmark/benchmark.h>

using namespace tarnvale;
using namespace tarnvale::alerts;

namespace {

std::vector<sales::Sale> salesOf(int count)
{
    std::vector<sales::Sale> out(static_cast<size_t>(count));
    sales::LabelKeeper kept; // as a reader shares them
    for (int i = 0; i < count; ++i) {
        sales::Sale &s = out[size_t(i)];
        const bool refund = i % 50 == 0;
        s.id = (refund ? QStringLiteral("refund-") : QStringLiteral("INV-")) + QString::number(i);
        sales::SaleLabels labels;
        labels.branchId = QStringLiteral("br_") + QString::number(i % 3);
        s.labels = kept.keep(std::move(labels));
        s.setTotal(refund ? -(20 + i % 400) : 10 + i % 90);
        s.setSerialNumber(i + 1);
    }
    return out;
}

void BM_RefundsIn(benchmark::State &state)
{
    const auto sales = salesOf(int(state.range(0)));
    size_t found = 0;
    for (auto _ : state) {
        const auto refunds = refundsIn(sales);
        found = refunds.size();
        benchmark::DoNotOptimize(refunds.data());
    }
    state.counters["sales"] = double(state.range(0));
    state.counters["refunds"] = double(found);
}
BENCHMARK(BM_RefundsIn)->Arg(100'000)->Arg(524'000)->Unit(benchmark::kMillisecond);

// A tick: the list seen before, with one new large refund.
void BM_ObserveRefunds(benchmark::State &state)
{
    auto sales = salesOf(int(state.range(0)));
    const auto before = refundsIn(sales);
    sales::Sale late;
    late.id = QStringLiteral("refund-late");
    late.labels.edit().branchId = QStringLiteral("br_0");
    late.setTotal(-900);
    sales.push_back(late);
    const auto after = refundsIn(sales);
    size_t told = 0;
    for (auto _ : state) {
        state.PauseTiming();
        AlertTracker tracker;
        tracker.observeRefunds(before, 100, {});
        state.ResumeTiming();
        told = tracker.observeRefunds(after, 100, {}).size();
    }
    state.counters["refunds"] = double(after.size());
    state.counters["told"] = double(told);
}
BENCHMARK(BM_ObserveRefunds)->Arg(100'000)->Arg(524'000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
