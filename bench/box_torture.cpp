// Crash safety of the settings box, run long: kills a writing process at
// random moments and damages files at random offsets, then checks that the
// box always reopens with every acknowledged write.
//   box_torture [kill rounds] [damage rounds] [seed]
#include "BoxTorture.h"
#include "CaptureStderr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

using namespace tarnvale::test;

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int killCount = args.size() > 1 ? args[1].toInt() : 2000;
    const int damageCount = args.size() > 2 ? args[2].toInt() : 20000;
    const unsigned seed = args.size() > 3 ? args[3].toUInt() : 1216u;
    std::mt19937 rng(seed);

    QElapsedTimer clock;
    clock.start();
    QTemporaryDir killDir;
    const TortureReport kills = killRounds(killDir.path(), killCount, rng);
    const qint64 killMs = clock.restart();

    QTemporaryDir damageDir;
    TortureReport damage;
    {
        CaptureStderr quiet; // every round reports its recovery
        damage = damageRounds(damageDir.path(), damageCount, rng);
    }
    const qint64 damageMs = clock.elapsed();

    std::printf("kill rounds:   %d, acknowledged writes %lld, failures %d (%lld ms)\n", kills.rounds,
                static_cast<long long>(kills.acknowledgedWrites), kills.failures,
                static_cast<long long>(killMs));
    std::printf("damage rounds: %d, acknowledged writes %lld, failures %d (%lld ms)\n", damage.rounds,
                static_cast<long long>(damage.acknowledgedWrites), damage.failures,
                static_cast<long long>(damageMs));
    if (!kills.firstFailure.isEmpty())
        std::printf("first kill failure: %s\n", qPrintable(kills.firstFailure));
    if (!damage.firstFailure.isEmpty())
        std::printf("first damage failure: %s\n", qPrintable(damage.firstFailure));
    return kills.failures + damage.failures == 0 ? 0 : 1;
}
