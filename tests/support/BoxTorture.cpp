#include "BoxTorture.h"

#include "store/BoxFile.h"

#include <QDir>
#include <QFile>
#include <QMap>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnvale::test {

using store::BoxFile;
using store::BoxValue;

namespace {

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

// The writer: sequential values over a few keys (so compactions happen
// often), each acknowledged on the pipe once write() has returned.
[[noreturn]] void writer(const QString &folder, std::int64_t first, int ackFd)
{
    try {
        auto box = BoxFile::open(folder, kName);
        for (std::int64_t i = first;; ++i) {
            box->put(keyFor(i), i);
            if (::write(ackFd, &i, sizeof i) != sizeof i)
                _exit(2);
        }
    } catch (...) {
        _exit(1);
    }
}

} // namespace

TortureReport killRounds(const QString &folder, int rounds, std::mt19937 &rng, int maxDelayMicros)
{
    TortureReport report;
    std::uniform_int_distribution<int> delay(0, maxDelayMicros);
    QMap<QString, std::int64_t> acknowledged;
    std::int64_t next = 0;

    for (int round = 0; round < rounds; ++round, ++report.rounds) {
        int fds[2];
        if (::pipe(fds) != 0) {
            fail(report, QStringLiteral("pipe failed"));
            break;
        }
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(fds[0]);
            writer(folder, next, fds[1]);
        }
        ::close(fds[1]);
        ::usleep(useconds_t(delay(rng)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
        if (WIFEXITED(status)) {
            fail(report, QStringLiteral("writer ended by itself with %1").arg(WEXITSTATUS(status)));
            ::close(fds[0]);
            break;
        }
        std::int64_t value;
        while (::read(fds[0], &value, sizeof value) == sizeof value) {
            acknowledged[keyFor(value)] = value;
            next = value + 1;
            ++report.acknowledgedWrites;
        }
        ::close(fds[0]);

        try {
            auto box = BoxFile::open(folder, kName);
            for (auto it = acknowledged.cbegin(); it != acknowledged.cend(); ++it) {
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
                next = std::max(next, std::get<std::int64_t>(*stored) + 1);
            }
            for (const QString &key : box->keys()) {
                const auto stored = box->get(key);
                if (stored && std::holds_alternative<std::int64_t>(*stored))
                    next = std::max(next, std::get<std::int64_t>(*stored) + 1);
            }
        } catch (const std::exception &e) {
            fail(
                report,
                QStringLiteral("round %1: reopening failed: %2").arg(round).arg(QString::fromUtf8(e.what())));
        }
    }
    return report;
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
