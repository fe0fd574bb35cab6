// A short run of the box's crash-safety harness (bench/box_torture runs it long).
#include "BoxTorture.h"
#include "CaptureStderr.h"
#include "TempFolder.h"

#include <QtTest>

using namespace tarnvale::test;

class TestBoxCrash : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void killedWriterLosesNoAcknowledgedWrite()
    {
        TempFolder dir;
        std::mt19937 rng(20261216);
        const TortureReport report = killRounds(dir.path(), 40, rng);
        QVERIFY2(report.failures == 0, qPrintable(report.firstFailure));
        QVERIFY(report.acknowledgedWrites > 0);
    }

    // A few hundred rounds, each kind of fault in turn: none may lose an
    // acknowledged write, leave a file that does not open, or end its
    // writer; and every kind must have been made to happen.
    void faultsBeforeTheKillLoseNoAcknowledgedWrite()
    {
        TempFolder dir;
        std::mt19937 rng(20261217);
        CaptureStderr quiet; // reopening after a torn write reports its recovery
        const auto reports = faultRounds(dir.path(), 40 * kFaultKinds, rng);
        for (std::size_t kind = 0; kind < reports.size(); ++kind) {
            const FaultReport &report = reports[kind];
            const QString name = QString::fromUtf8(faultName(Fault(kind)));
            QVERIFY2(report.failures == 0, qPrintable(name + QStringLiteral(": ") + report.firstFailure));
            QVERIFY2(report.injected > 0, qPrintable(name + QStringLiteral(": never made")));
            QVERIFY2(report.recovered > 0, qPrintable(name + QStringLiteral(": no write after it")));
        }
    }

    void truncatedOrFlippedFileKeepsEverythingBeforeTheDamage()
    {
        TempFolder dir;
        std::mt19937 rng(1216);
        CaptureStderr quiet; // every round reports its recovery
        const TortureReport report = damageRounds(dir.path(), 300, rng);
        QVERIFY2(report.failures == 0, qPrintable(report.firstFailure));
    }
};

QTEST_GUILESS_MAIN(TestBoxCrash)
#include "tst_boxcrash.moc"
