#pragma once

#include <QString>

#include <cstdint>
#include <random>

namespace tarnvale::test {

// Damage rounds against the settings box: a writing process killed at a
// random moment (often inside a compaction), and files truncated or with a
// byte flipped at a random offset. After each, the box must open and hold
// every write acknowledged before the damage.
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

} // namespace tarnvale::test
