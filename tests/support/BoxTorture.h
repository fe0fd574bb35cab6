#pragma once

#include <QString>

#include <array>
#include <cstdint>
#include <random>

namespace tarnvale::test {

// Damage rounds against the settings box: a writing process killed at a
// random moment (often inside a compaction), with or without a failing
// file call before that, and files truncated or with a byte flipped at a
// random offset. After each, the box must open and hold every write
// acknowledged before the damage.
struct TortureReport {
    int rounds = 0;
    int failures = 0;
    qint64 acknowledgedWrites = 0;
    QString firstFailure;
};

// `rounds` kill rounds in one folder: a forked writer is killed after a
// random delay of up to `maxDelayMicros`.
TortureReport killRounds(const QString &folder, int rounds, std::mt19937 &rng, int maxDelayMicros = 20000);

// `rounds` rounds of writing a fresh box, then truncating it or flipping one
// byte at a random offset, and checking the reopened content exactly.
TortureReport damageRounds(const QString &folder, int rounds, std::mt19937 &rng);

// The file call faults of the fault rounds, each at a random call of its kind.
enum class Fault {
    ShortWrite, // a write writes part of what it was given
    DiskFullMidWrite, // a write is short and the next one fails with ENOSPC
    DiskFull, // three writes in a row fail with ENOSPC
    WriteError, // a write fails with EIO
    SyncError, // an fsync fails with EIO (a compaction's, of its file or folder)
    RenameFails, // a compaction's rename fails with EIO
    OpenFails, // an open fails with EMFILE (the box's, or one of a compaction)
    CutFails, // a write fails halfway with EIO, and the next two cuts fail too
};
constexpr int kFaultKinds = 8;
const char *faultName(Fault fault);

struct FaultReport : TortureReport {
    qint64 injected = 0; // calls made to fail or come back short
    qint64 refusals = 0; // writes and opens the box refused, each with its reason
    int recovered = 0; // rounds with a write acknowledged after their fault
    qint64 elapsedMs = 0;
};

// `rounds` kill rounds as above, each with one fault in its writer, the
// kinds in turn. Besides what the kill rounds check, the writer checks as
// it goes: the box refuses a write or an open only when a fault was just
// made, with the fault's reason in its message, a refused write leaves
// the value as it was, and nothing else is thrown. A writer that fails a
// check exits, and its round fails.
std::array<FaultReport, kFaultKinds> faultRounds(const QString &folder, int rounds, std::mt19937 &rng,
                                                 int maxDelayMicros = 20000);

} // namespace tarnvale::test
