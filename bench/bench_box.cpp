// The settings box: replay on open, one write batch, compaction.
#include "store/BoxFile.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using tarnvale::store::BoxFile;

namespace {

const QString kName = QStringLiteral("settings");

// A box file of `frames` frames over `keys` distinct keys.
void fill(const QString &folder, int frames, int keys)
{
    auto box = BoxFile::open(folder, kName);
    std::vector<BoxFile::Change> batch;
    for (int i = 0; i < frames; ++i) {
        const int k = i % keys;
        if (k % 3 == 0)
            batch.push_back(
                {QStringLiteral("company_id_%1").arg(k), QStringLiteral("c-%1-%2").arg(k).arg(i)});
        else if (k % 3 == 1)
            batch.push_back({QStringLiteral("business_day_start_hour_%1").arg(k), std::int64_t(i % 24)});
        else
            batch.push_back({QStringLiteral("auto_refresh_enabled_%1").arg(k), i % 2 == 0});
        if (batch.size() == 1000) {
            box->write(batch);
            batch.clear();
        }
    }
    if (!batch.empty())
        box->write(batch);
}

void BM_Replay(benchmark::State &state)
{
    QTemporaryDir dir;
    const int frames = int(state.range(0));
    const int keys = int(state.range(1));
    fill(dir.path(), frames, keys);
    const qint64 bytes = BoxFile::open(dir.path(), kName)->endOffset();
    for (auto _ : state) {
        auto box = BoxFile::open(dir.path(), kName);
        benchmark::DoNotOptimize(box->size());
        // The application never closes its box: freeing it is not part of the figure.
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["MB"] = double(bytes) / 1e6;
    state.SetBytesProcessed(state.iterations() * bytes);
}
BENCHMARK(BM_Replay)->Args({100000, 100000})->Unit(benchmark::kMillisecond);

void BM_WriteBatch(benchmark::State &state)
{
    QTemporaryDir dir;
    fill(dir.path(), 1000, 1000);
    auto box = BoxFile::open(dir.path(), kName);
    std::int64_t n = 0;
    for (auto _ : state) {
        // The writes of a sign-in: token aside, user then remembered credentials.
        box->write({{QStringLiteral("user"),
                     QStringLiteral(
                         "{\"id\":\"u1\",\"email\":\"owner@example.com\",\"name\":\"Owner\",\"role\":null}")},
                    {QStringLiteral("remember_me"), true},
                    {QStringLiteral("remembered_email"), QStringLiteral("owner@example.com")},
                    {QStringLiteral("business_day_start_hour"), n++ % 24}});
    }
}
BENCHMARK(BM_WriteBatch)->Unit(benchmark::kMicrosecond);

void BM_Compaction(benchmark::State &state)
{
    QTemporaryDir dir;
    const int live = int(state.range(0));
    fill(dir.path(), live, live);
    auto box = BoxFile::open(dir.path(), kName);
    for (auto _ : state)
        box->compact();
    state.counters["live"] = live;
    state.counters["MB"] = double(box->endOffset()) / 1e6;
}
BENCHMARK(BM_Compaction)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
