// The settings box: replay on open (page cache and disk), one write batch
// alone, and the write that triggers a compaction.
#include "store/BoxFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

using tarnvale::store::BoxFile;

namespace {

// Asks the kernel to forget the file's cached pages, so that the next read
// comes from the disk. False where that is not possible.
bool dropCachedPages(const QString &path)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return false;
    ::fdatasync(fd);
    const bool ok = ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED) == 0;
    ::close(fd);
    return ok;
}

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

// Replay of `frames` frames over `keys` keys, from the page cache, and, where
// the system lets this process drop the file's cached pages first, from disk.
void replay(benchmark::State &state, bool fromDisk)
{
    QTemporaryDir dir;
    const int frames = int(state.range(0));
    const int keys = int(state.range(1));
    fill(dir.path(), frames, keys);
    const QString path = dir.path() + QStringLiteral("/settings.box");
    const qint64 bytes = QFileInfo(path).size();
    for (auto _ : state) {
        if (fromDisk) {
            state.PauseTiming();
            if (!dropCachedPages(path)) {
                state.SkipWithError("the file's cached pages cannot be dropped here");
                break;
            }
            state.ResumeTiming();
        }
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
void BM_ReplayFromPageCache(benchmark::State &state)
{
    replay(state, false);
}
void BM_ReplayFromDisk(benchmark::State &state)
{
    replay(state, true);
}
BENCHMARK(BM_ReplayFromPageCache)->Args({100000, 100000})->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayFromDisk)->Args({100000, 100000})->Unit(benchmark::kMillisecond);

// One write batch alone: the writes of a sign-in. Each batch names keys of
// its own, so no frame becomes obsolete and no compaction is ever due.
void BM_WriteBatch(benchmark::State &state)
{
    QTemporaryDir dir;
    fill(dir.path(), 1000, 1000);
    auto box = BoxFile::open(dir.path(), kName);
    std::int64_t n = 0;
    for (auto _ : state) {
        const QString tag = QStringLiteral("_signin_") + QString::number(n++);
        box->write({{QStringLiteral("user_") + tag,
                     QStringLiteral(
                         "{\"id\":\"u1\",\"email\":\"owner@example.com\",\"name\":\"Owner\",\"role\":null}")},
                    {QStringLiteral("remember_me_") + tag, true},
                    {QStringLiteral("remembered_email_") + tag, QStringLiteral("owner@example.com")},
                    {QStringLiteral("business_day_start_hour_") + tag, n % 24}});
    }
    if (box->obsoleteFrames() != 0)
        state.SkipWithError("a frame became obsolete: the figure would include a compaction");
}
BENCHMARK(BM_WriteBatch)->Unit(benchmark::kMicrosecond);

// The write that crosses the compaction trigger (more than 15 % of the
// frames obsolete) over `live` keys, compaction and its two fsyncs included.
// Each pass starts from a copy of a file just below the trigger.
void BM_WriteThatCompacts(benchmark::State &state)
{
    const int live = int(state.range(0));
    QTemporaryDir templateDir;
    fill(templateDir.path(), live, live);
    int obsolete = 0;
    {
        auto box = BoxFile::open(templateDir.path(), kName);
        // Overwrite keys one by one until the next overwrite would trigger.
        for (int k = 0; double(obsolete + 1) / double(live) <= BoxFile::kCompactionRatio; k += 3, ++obsolete)
            box->write({{QStringLiteral("company_id_%1").arg(k), QStringLiteral("again")}});
    }
    const QString source = templateDir.path() + QStringLiteral("/settings.box");
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        QFile::copy(source, dir.path() + QStringLiteral("/settings.box"));
        auto box = BoxFile::open(dir.path(), kName);
        state.ResumeTiming();
        box->write({{QStringLiteral("company_id_0"), QStringLiteral("once more")}});
        state.PauseTiming();
        if (box->obsoleteFrames() != 0)
            state.SkipWithError("the write did not compact");
        box.reset();
        state.ResumeTiming();
    }
    state.counters["live"] = live;
    state.counters["obsolete"] = obsolete + 1;
}
BENCHMARK(BM_WriteThatCompacts)->Arg(10000)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
