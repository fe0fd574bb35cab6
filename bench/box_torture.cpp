// Crash safety of the settings box, run long: kills a writing process at
// random moments, with and without a failing file call before the kill,
// and damages files at random offsets, then checks that the box always
// reopens with every acknowledged write. The fault rounds print their
// figures per kind of fault.
//   box_torture [kill rounds] [damage rounds] [seed] [fault rounds]
#include "BoxTorture.h"
#include "CaptureStderr.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <array>
#include <cstdio>

using namespace tarnvale::test;

// Runs three phases one after another (kills, damage, faults), each in its own temporary directory
// and all drawing on one seeded generator. Each phase hands back a report, and the printing waits
// until the last phase has ended. The fault phase returns one report per kind, which are summed
// into a closing row. The summed failures of all phases decide the exit status, so a script can
// tell a failed run without reading the output.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // A default applies only when the argument is absent: toInt() turns text that is not a number
    // into 0, so "abc" asks for 0 rounds, not 2000.
    const int killCount = args.size() > 1 ? args[1].toInt() : 2000;
    const int damageCount = args.size() > 2 ? args[2].toInt() : 20000;
    const unsigned seed = args.size() > 3 ? args[3].toUInt() : 1216u;
    const int faultCount = args.size() > 4 ? args[4].toInt() : 10000;
    std::mt19937 rng(seed);

    QElapsedTimer clock;
    clock.start();
    QTemporaryDir killDir;
    const TortureReport kills = killRounds(killDir.path(), killCount, rng);
    // restart() returns the time so far and sets the clock back to zero, so no phase's figure
    // includes an earlier one. Creating the phase's directory is counted.
    const qint64 killMs = clock.restart();

    QTemporaryDir damageDir;
    // Declared outside the block so that the report outlives the capture, which ends at the
    // closing brace, before any results are printed.
    TortureReport damage;
    {
        CaptureStderr quiet; // every round reports its recovery
        damage = damageRounds(damageDir.path(), damageCount, rng);
    }
    const qint64 damageMs = clock.restart();

    QTemporaryDir faultDir;
    std::array<FaultReport, kFaultKinds> faults;
    {
        CaptureStderr quiet; // reopening after a torn write reports its recovery
        faults = faultRounds(faultDir.path(), faultCount, rng);
    }
    const qint64 faultMs = clock.elapsed();

    std::printf("kill rounds:   %d, acknowledged writes %lld, failures %d (%lld ms)\n", kills.rounds,
                static_cast<long long>(kills.acknowledgedWrites), kills.failures,
                static_cast<long long>(killMs));
    std::printf("damage rounds: %d, acknowledged writes %lld, failures %d (%lld ms)\n", damage.rounds,
                static_cast<long long>(damage.acknowledgedWrites), damage.failures,
                static_cast<long long>(damageMs));
    std::printf("fault rounds:  %d (%lld ms); per fault:\n", faultCount, static_cast<long long>(faultMs));
    std::printf("  %-26s %7s %9s %8s %10s %13s %9s %9s\n", "fault", "rounds", "injected", "refused",
                "recovered", "acknowledged", "failures", "ms");
    FaultReport total;
    for (std::size_t kind = 0; kind < faults.size(); ++kind) {
        const FaultReport &f = faults[kind];
        // The array index is cast straight to Fault, so the reports must stay in the order of the
        // enumerators or rows get the wrong name. The widths repeat those of the header line.
        std::printf("  %-26s %7d %9lld %8lld %10d %13lld %9d %9lld\n", faultName(Fault(kind)), f.rounds,
                    static_cast<long long>(f.injected), static_cast<long long>(f.refusals), f.recovered,
                    static_cast<long long>(f.acknowledgedWrites), f.failures,
                    static_cast<long long>(f.elapsedMs));
        total.rounds += f.rounds;
        total.injected += f.injected;
        total.refusals += f.refusals;
        total.recovered += f.recovered;
        total.acknowledgedWrites += f.acknowledgedWrites;
        total.failures += f.failures;
        total.elapsedMs += f.elapsedMs;
    }
    // The time here is the sum of the kinds' own times, so it can differ from faultMs, which also
    // spans the directory's creation.
    std::printf("  %-26s %7d %9lld %8lld %10d %13lld %9d %9lld\n", "all", total.rounds,
                static_cast<long long>(total.injected), static_cast<long long>(total.refusals),
                total.recovered, static_cast<long long>(total.acknowledgedWrites), total.failures,
                static_cast<long long>(total.elapsedMs));
    std::printf("  (injected: calls made to fail or come back short; refused: writes and opens the box\n"
                "   refused with the reason; recovered: rounds with a write acknowledged after the fault)\n");
    // A second pass, so that these messages follow the finished table instead of splitting its
    // rows.
    for (std::size_t kind = 0; kind < faults.size(); ++kind) {
        if (!faults[kind].firstFailure.isEmpty())
            std::printf("first %s failure: %s\n", faultName(Fault(kind)),
                        qPrintable(faults[kind].firstFailure));
    }
    if (!kills.firstFailure.isEmpty())
        std::printf("first kill failure: %s\n", qPrintable(kills.firstFailure));
    if (!damage.firstFailure.isEmpty())
        std::printf("first damage failure: %s\n", qPrintable(damage.firstFailure));
    // With failures of 0, 2 and 0 the sum is 2 and the status is 1.
    return kills.failures + damage.failures + total.failures == 0 ? 0 : 1;
}
