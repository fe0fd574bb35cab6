#include "BoxTorture.h"

#include "FaultyBoxIo.h"
#include "store/BoxFile.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QMap>
#include <QSet>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <optional>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnvale::test {

using store::BoxFile;
using store::BoxValue;

namespace {

using Call = FaultyBoxIo::Call;

constexpr int kKeys = 7;
const QString kName = QStringLiteral("settings");

QString keyFor(std::int64_t i)
{
    return QStringLiteral("key%1").arg(i % kKeys);
}

void fail(TortureReport &report, const QString &why)
{
    ++report.failures;
    if (report.firstFailure.isEmpty())
        report.firstFailure = why;
}

// What the writer tells the parent of each write it made: the values
// first .. first + count - 1, acknowledged or refused.
struct Event {
    std::int64_t first;
    std::int16_t count;
    std::int16_t refused; // 0: acknowledged
    std::int32_t injected; // faults made so far in the writer
};

// How a writer that failed a check ends.
enum WriterExit : int {
    kPipeBroken = 2,
    kUnprovoked = 3,
    kNoReason = 4,
    kValueChanged = 5,
    kOtherError = 6,
};

QString exitText(int code)
{
    switch (code) {
    case kPipeBroken:
        return QStringLiteral("could not report to the harness");
    case kUnprovoked:
        return QStringLiteral("was refused a write or an open with no fault made");
    case kNoReason:
        return QStringLiteral("was refused with a message that does not name the fault's reason");
    case kValueChanged:
        return QStringLiteral("found a value changed by a refused write");
    case kOtherError:
        return QStringLiteral("caught something other than a BoxError");
    }
    return QStringLiteral("ended by itself with %1").arg(code);
}

struct FaultPlan {
    Fault fault;
    int nth; // which call of its kind fails first
    qint64 keep; // what a short write keeps
};

FaultPlan drawPlan(Fault fault, std::mt19937 &rng)
{
    // A round makes some tens of writes (hundreds in a release build) and
    // most make a compaction (one every 61 writes or so, the file carries
    // its obsolete frames from round to round). The box's open is open 1;
    // a compaction makes three more opens, two syncs and one rename.
    int last = 30;
    if (fault == Fault::SyncError)
        last = 2;
    else if (fault == Fault::RenameFails)
        last = 1;
    else if (fault == Fault::OpenFails)
        last = 4;
    // A short write keeps up to three of the writer's frames and a bit.
    return {fault, std::uniform_int_distribution<int>(1, last)(rng),
            std::uniform_int_distribution<qint64>(1, 80)(rng)};
}

void arm(FaultyBoxIo &io, const FaultPlan &plan)
{
    switch (plan.fault) {
    case Fault::ShortWrite:
        io.shorten(plan.nth, plan.keep);
        break;
    case Fault::DiskFullMidWrite:
        io.shorten(plan.nth, plan.keep).fail(Call::Write, plan.nth + 1, ENOSPC);
        break;
    case Fault::DiskFull:
        io.fail(Call::Write, plan.nth, ENOSPC, 3);
        break;
    case Fault::WriteError:
        io.fail(Call::Write, plan.nth, EIO);
        break;
    case Fault::SyncError:
        io.fail(Call::Sync, plan.nth, EIO);
        break;
    case Fault::RenameFails:
        io.fail(Call::Rename, plan.nth, EIO);
        break;
    case Fault::OpenFails:
        io.fail(Call::Open, plan.nth, EMFILE);
        break;
    case Fault::CutFails:
        io.shorten(plan.nth, plan.keep).fail(Call::Write, plan.nth + 1, EIO).fail(Call::Truncate, 1, EIO, 2);
        break;
    }
}

// The writer: sequential values over a few keys (so compactions happen
// often), alone or three in a batch, each write reported on the pipe once
// the box has taken or refused it. With a plan its file calls go through a
// fault injector, else they are the real ones.
[[noreturn]] void writer(const QString &folder, std::int64_t first, int eventFd,
                         const std::optional<FaultPlan> &plan)
{
    FaultyBoxIo faulty;
    if (plan)
        arm(faulty, *plan);
    store::BoxIo &io = plan ? faulty : store::BoxIo::system();
    const auto send = [&](std::int64_t from, int count, bool refused) {
        const Event event{from, std::int16_t(count), refused, faulty.injected()};
        if (::write(eventFd, &event, sizeof event) != sizeof event)
            _exit(kPipeBroken);
    };
    // A refusal must come of a fault made during the call, and say why.
    const auto checkRefusal = [&](const store::BoxError &e, int injectedBefore) {
        if (faulty.injected() == injectedBefore)
            _exit(kUnprovoked);
        if (!e.message().endsWith(QString::fromUtf8(std::strerror(faulty.lastError()))))
            _exit(kNoReason);
    };
    try {
        std::unique_ptr<BoxFile> box;
        while (!box) {
            const int injectedBefore = faulty.injected();
            try {
                box = BoxFile::open(folder, kName, io);
            } catch (const store::BoxError &e) {
                checkRefusal(e, injectedBefore);
                send(0, 0, true);
            }
        }
        // Every third write is a batch of three values, one append.
        for (std::int64_t i = first, writes = 0;; ++writes) {
            const int count = writes % 3 == 2 ? 3 : 1;
            std::vector<BoxFile::Change> batch;
            std::vector<std::optional<BoxValue>> before;
            for (int c = 0; c < count; ++c) {
                batch.push_back({keyFor(i + c), i + c});
                before.push_back(box->get(keyFor(i + c)));
            }
            const int injectedBefore = faulty.injected();
            bool refused = false;
            try {
                box->write(batch);
            } catch (const store::BoxError &e) {
                checkRefusal(e, injectedBefore);
                for (int c = 0; c < count; ++c) {
                    if (box->get(keyFor(i + c)) != before[std::size_t(c)])
                        _exit(kValueChanged);
                }
                refused = true;
            }
            send(i, count, refused);
            i += count;
        }
    } catch (...) {
        _exit(kOtherError);
    }
}

// What the rounds in one folder carry from one to the next.
struct Ledger {
    QMap<QString, std::int64_t> acknowledged;
    std::int64_t next = 0;
};

// One round: a writer (with `plan`'s fault, if any) killed after `delay`
// microseconds, then the box reopened and checked against every write
// acknowledged so far. False when the harness itself cannot go on.
bool killRound(const QString &folder, int round, int delay, const std::optional<FaultPlan> &plan,
               Ledger &ledger, FaultReport &report)
{
    int fds[2];
    if (::pipe(fds) != 0) {
        fail(report, QStringLiteral("pipe failed"));
        return false;
    }
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        fail(report, QStringLiteral("fork failed"));
        return false;
    }
    if (child == 0) {
        ::close(fds[0]);
        writer(folder, ledger.next, fds[1], plan);
    }
    ::close(fds[1]);
    ::usleep(useconds_t(delay));
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    if (WIFEXITED(status))
        fail(report, QStringLiteral("round %1: the writer %2").arg(round).arg(exitText(WEXITSTATUS(status))));
    else if (WIFSIGNALED(status) && WTERMSIG(status) != SIGKILL)
        fail(report,
             QStringLiteral("round %1: the writer died of signal %2").arg(round).arg(WTERMSIG(status)));

    Event event;
    int injected = 0;
    bool recovered = false;
    QSet<std::int64_t> refused; // since the last acknowledged write
    QSet<std::int64_t> buried; // refused, then a write acknowledged after them
    while (::read(fds[0], &event, sizeof event) == sizeof event) {
        injected = std::max(injected, int(event.injected));
        ledger.next = std::max(ledger.next, event.first + event.count);
        if (event.refused) {
            ++report.refusals;
            for (int c = 0; c < event.count; ++c)
                refused.insert(event.first + c);
            continue;
        }
        buried.unite(refused);
        refused.clear();
        recovered = recovered || event.injected > 0;
        for (int c = 0; c < event.count; ++c)
            ledger.acknowledged[keyFor(event.first + c)] = event.first + c;
        ++report.acknowledgedWrites;
    }
    ::close(fds[0]);
    report.injected += injected;
    report.recovered += recovered ? 1 : 0;

    try {
        auto box = BoxFile::open(folder, kName);
        for (auto it = ledger.acknowledged.cbegin(); it != ledger.acknowledged.cend(); ++it) {
            const auto stored = box->get(it.key());
            // A write may land without its acknowledgement, never the reverse.
            if (!stored || !std::holds_alternative<std::int64_t>(*stored)
                || std::get<std::int64_t>(*stored) < it.value()) {
                fail(report,
                     QStringLiteral("round %1: %2 lost its acknowledged value %3")
                         .arg(round)
                         .arg(it.key())
                         .arg(it.value()));
                break;
            }
        }
        for (const QString &key : box->keys()) {
            const auto stored = box->get(key);
            if (!stored || !std::holds_alternative<std::int64_t>(*stored))
                continue;
            const std::int64_t value = std::get<std::int64_t>(*stored);
            ledger.next = std::max(ledger.next, value + 1);
            // What is left of a refused write may come back only while
            // nothing was appended after it: the next append cuts it off.
            if (buried.contains(value))
                fail(report,
                     QStringLiteral("round %1: %2 holds %3, refused before a later acknowledged write")
                         .arg(round)
                         .arg(key)
                         .arg(value));
        }
    } catch (const std::exception &e) {
        fail(report,
             QStringLiteral("round %1: reopening failed: %2").arg(round).arg(QString::fromUtf8(e.what())));
    }
    return true;
}

} // namespace

const char *faultName(Fault fault)
{
    switch (fault) {
    case Fault::ShortWrite:
        return "short write";
    case Fault::DiskFullMidWrite:
        return "short write, then ENOSPC";
    case Fault::DiskFull:
        return "ENOSPC on write (x3)";
    case Fault::WriteError:
        return "EIO on write";
    case Fault::SyncError:
        return "EIO on fsync";
    case Fault::RenameFails:
        return "rename fails";
    case Fault::OpenFails:
        return "open fails";
    case Fault::CutFails:
        return "write and cut fail";
    }
    return "?";
}

TortureReport killRounds(const QString &folder, int rounds, std::mt19937 &rng, int maxDelayMicros)
{
    FaultReport report;
    Ledger ledger;
    std::uniform_int_distribution<int> delay(0, maxDelayMicros);
    for (int round = 0; round < rounds; ++round, ++report.rounds) {
        if (!killRound(folder, round, delay(rng), std::nullopt, ledger, report))
            break;
    }
    return report;
}

std::array<FaultReport, kFaultKinds> faultRounds(const QString &folder, int rounds, std::mt19937 &rng,
                                                 int maxDelayMicros)
{
    std::array<FaultReport, kFaultKinds> reports;
    std::array<qint64, kFaultKinds> nanoseconds{};
    Ledger ledger;
    std::uniform_int_distribution<int> delay(0, maxDelayMicros);
    QElapsedTimer clock;
    for (int round = 0; round < rounds; ++round) {
        const auto kind = std::size_t(round % kFaultKinds);
        const FaultPlan plan = drawPlan(Fault(kind), rng);
        clock.start();
        const bool goOn = killRound(folder, round, delay(rng), plan, ledger, reports[kind]);
        nanoseconds[kind] += clock.nsecsElapsed();
        ++reports[kind].rounds;
        if (!goOn)
            break;
    }
    for (std::size_t kind = 0; kind < reports.size(); ++kind)
        reports[kind].elapsedMs = nanoseconds[kind] / 1000000;
    return reports;
}

TortureReport damageRounds(const QString &folder, int rounds, std::mt19937 &rng)
{
    TortureReport report;
    const QString dataPath = QDir(folder).filePath(kName + QLatin1String(BoxFile::kDataExtension));
    std::uniform_int_distribution<int> writes(1, 50);
    std::uniform_int_distribution<int> coin(0, 1);

    for (int round = 0; round < rounds; ++round, ++report.rounds) {
        QFile::remove(dataPath);
        // Fewer than 61 overwrites, so no compaction moves frames around.
        const int count = writes(rng);
        std::vector<qint64> ends;
        {
            auto box = BoxFile::open(folder, kName);
            for (int i = 0; i < count; ++i) {
                if (i % 5 == 4)
                    box->remove(keyFor(i - 1));
                else
                    box->put(keyFor(i), std::int64_t(i));
                ends.push_back(box->endOffset());
                ++report.acknowledgedWrites;
            }
        }
        QFile file(dataPath);
        file.open(QIODevice::ReadWrite);
        const qint64 size = file.size();
        const qint64 at = std::uniform_int_distribution<qint64>(0, size - 1)(rng);
        if (coin(rng) == 0) {
            file.resize(at);
        } else {
            file.seek(at);
            char byte = 0;
            file.getChar(&byte);
            file.seek(at);
            file.putChar(char(byte ^ (1 << std::uniform_int_distribution<int>(0, 7)(rng))));
        }
        file.close();

        // Exactly the writes whose frames end at or before the damage survive.
        QMap<QString, std::int64_t> expected;
        for (int i = 0; i < count && ends[i] <= at; ++i) {
            if (i % 5 == 4)
                expected.remove(keyFor(i - 1));
            else
                expected[keyFor(i)] = i;
        }
        try {
            auto box = BoxFile::open(folder, kName);
            QMap<QString, std::int64_t> actual;
            for (const QString &key : box->keys())
                actual[key] = std::get<std::int64_t>(*box->get(key));
            if (actual != expected)
                fail(report,
                     QStringLiteral("round %1: damage at %2 of %3 left other values")
                         .arg(round)
                         .arg(at)
                         .arg(size));
        } catch (const std::exception &e) {
            fail(
                report,
                QStringLiteral("round %1: reopening failed: %2").arg(round).arg(QString::fromUtf8(e.what())));
        }
    }
    return report;
}

} // namespace tarnvale::test
