// The settings box: replay on open (page cache and disk), one write batch
// alone, and the write that triggers a compaction. The replay figures say
// which they are: each checks with mincore how many of the file's pages
// were in the page cache when the open began. The file lives in the
// temporary folder, or in BENCH_BOX_DIR when set (the disk figure needs a
// folder on a disk: it refuses tmpfs, whose pages never leave memory).
#include "store/BoxFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <limits>
#include <memory>
#include <vector>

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

// The file's pages, and how many of them are in the page cache now.
struct Residency {
    size_t pages = 0;
    size_t cached = 0;
    bool known = false;
};
Residency residency(const QString &path)
{
    Residency r;
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    if (fd < 0)
        return r;
    struct stat st{};
    if (::fstat(fd, &st) == 0 && st.st_size > 0) {
        const size_t size = size_t(st.st_size);
        const size_t page = size_t(::sysconf(_SC_PAGESIZE));
        // Mapping a file reads none of it; mincore only reports.
        void *map = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
        if (map != MAP_FAILED) {
            std::vector<unsigned char> in((size + page - 1) / page);
            if (::mincore(map, size, in.data()) == 0) {
                r.pages = in.size();
                for (unsigned char p : in)
                    r.cached += p & 1;
                r.known = true;
            }
            ::munmap(map, size);
        }
    }
    ::close(fd);
    return r;
}

bool onTmpfs(const QString &folder)
{
    struct statfs fs{};
    return ::statfs(QFile::encodeName(folder).constData(), &fs) == 0 && fs.f_type == TMPFS_MAGIC;
}

// Where the box files are made: BENCH_BOX_DIR, else the temporary folder.
std::unique_ptr<QTemporaryDir> benchFolder()
{
    const QString base = qEnvironmentVariable("BENCH_BOX_DIR");
    return base.isEmpty() ? std::make_unique<QTemporaryDir>()
                          : std::make_unique<QTemporaryDir>(base + QStringLiteral("/bench_box-XXXXXX"));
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
// Before each open, mincore tells how much of the file is cached: the disk
// figure is refused unless none of it is, the page-cache one unless all of
// it is; the label says which was measured.
void replay(benchmark::State &state, bool fromDisk)
{
    const auto dir = benchFolder();
    if (!dir->isValid()) {
        state.SkipWithError("no folder for the box file");
        return;
    }
    if (fromDisk && onTmpfs(dir->path())) {
        state.SkipWithError("the folder is on tmpfs, whose pages never leave memory: no disk figure (set "
                            "BENCH_BOX_DIR to a folder on a disk)");
        return;
    }
    const int frames = int(state.range(0));
    const int keys = int(state.range(1));
    fill(dir->path(), frames, keys);
    const QString path = dir->path() + QStringLiteral("/settings.box");
    const qint64 bytes = QFileInfo(path).size();
    size_t pages = 0;
    size_t mostCached = 0; // the most pages found cached at the start of an open
    size_t leastCached = std::numeric_limits<size_t>::max();
    for (auto _ : state) {
        state.PauseTiming();
        if (fromDisk && !dropCachedPages(path)) {
            state.SkipWithError("the file's cached pages cannot be dropped here");
            break;
        }
        const Residency r = residency(path);
        if (!r.known) {
            state.SkipWithError("mincore cannot tell which of the file's pages are cached");
            break;
        }
        pages = r.pages;
        mostCached = std::max(mostCached, r.cached);
        leastCached = std::min(leastCached, r.cached);
        if (fromDisk && r.cached > 0) {
            state.SkipWithError("pages of the file stayed cached after the drop: this would be a page-cache "
                                "figure, not a disk one");
            break;
        }
        if (!fromDisk && r.cached < r.pages) {
            state.SkipWithError("part of the file is not cached: this would not be a page-cache figure");
            break;
        }
        state.ResumeTiming();
        auto box = BoxFile::open(dir->path(), kName);
        benchmark::DoNotOptimize(box->size());
        // The application never closes its box: freeing it is not part of the figure.
        state.PauseTiming();
        box.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["MB"] = double(bytes) / 1e6;
    state.counters["pages"] = double(pages);
    state.counters["cached"] = double(mostCached); // at the start of an open, at most
    state.SetBytesProcessed(state.iterations() * bytes);
    if (pages > 0 && mostCached == 0)
        state.SetLabel("from disk: mincore found none of the file's pages cached at any start");
    else if (pages > 0 && leastCached == pages)
        state.SetLabel("from the page cache: mincore found every page cached at each start");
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
    const auto dir = benchFolder();
    fill(dir->path(), 1000, 1000);
    auto box = BoxFile::open(dir->path(), kName);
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
