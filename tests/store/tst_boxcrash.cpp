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
