// When a tick may read only the newest part of a long list: after a whole
// read of the same branches and window, for five minutes.
#include "features/data/TickRead.h"

#include <QtTest>

using namespace tarnvale;
using data::LoadReason;
using data::LoadRequest;

namespace {

// The window is exactly one day long (86,400,000 ms), and the moment of the whole read below lies
// 50,000 seconds after its start, so inside it.
const settings::ReportWindow kWindow{QDateTime::fromMSecsSinceEpoch(1'700'000'000'000, Qt::UTC),
                                     QDateTime::fromMSecsSinceEpoch(1'700'086'400'000, Qt::UTC)};
constexpr qint64 kReadAt = 1'700'050'000'000;

// Only the branch's id is filled in, so two requests with the same id and window stand for the
// same read whatever their reason.
LoadRequest request(LoadReason reason, const QString &branch = QStringLiteral("b1"),
                    const settings::ReportWindow &window = kWindow)
{
    company::Branch b;
    b.id = branch;
    return {company::ScopeTarget{false, {b}}, window, reason};
}

} // namespace

class TestTickRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each row after the first changes one thing about a tick that may read the newest part.
    // "after" is the time in ms since the whole read, and the enum travels as an int so that it
    // needs no metatype.
    void mayReadNewest_data()
    {
        QTest::addColumn<int>("reason");
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("branch");
        QTest::addColumn<bool>("sameWindow");
        QTest::addColumn<qint64>("after");
        QTest::addColumn<bool>("expected");
        const int tick = int(LoadReason::tick);
        QTest::newRow("a tick after a whole read") << tick << true << "b1" << true << qint64(10'000) << true;
        // The limit itself is excluded: one millisecond short of it still allows a part, the exact
        // value asks for a whole read.
        QTest::newRow("just under five minutes on")
            << tick << true << "b1" << true << data::kWholeWindowEveryMs - 1 << true;
        QTest::newRow("five minutes on") << tick << true << "b1" << true << data::kWholeWindowEveryMs << false;
        QTest::newRow("nothing shown") << tick << false << "b1" << true << qint64(10'000) << false;
        QTest::newRow("an explicit refresh")
            << int(LoadReason::refresh) << true << "b1" << true << qint64(10'000) << false;
        QTest::newRow("a first load") << int(LoadReason::first) << true << "b1" << true << qint64(10'000) << false;
        QTest::newRow("other branches") << tick << true << "b2" << true << qint64(10'000) << false;
        QTest::newRow("another window") << tick << true << "b1" << false << qint64(10'000) << false;
    }

    void mayReadNewest()
    {
        QFETCH(int, reason);
        QFETCH(bool, shown);
        QFETCH(QString, branch);
        QFETCH(bool, sameWindow);
        QFETCH(qint64, after);
        QFETCH(bool, expected);
        data::WholeReads reads;
        QVERIFY(!reads.mayReadNewest(request(LoadReason::tick), true, kReadAt)); // never read whole
        reads.readWhole(request(LoadReason::first), kReadAt);
        // Both ends move by a minute, so the length stays the same and only the position tells the
        // two windows apart.
        const settings::ReportWindow window
            = sameWindow ? kWindow : settings::ReportWindow{kWindow.start.addSecs(60), kWindow.end.addSecs(60)};
        QCOMPARE(reads.mayReadNewest(request(LoadReason(reason), branch, window), shown, kReadAt + after),
                 expected);
    }

    // From ten minutes before the newest record, or before now when that
    // record claims a later time; the whole window when that is earlier
    // than its start, or when nothing held has a time.
    void newestPart()
    {
        const qint64 start = kWindow.start.toMSecsSinceEpoch();
        const auto startOf = [](const settings::ReportWindow &w) { return w.start.toMSecsSinceEpoch(); };
        const qint64 newest = start + 3'600'000;
        // The newest record is 60 minutes into the window, so the part starts at minute 50.
        QCOMPARE(startOf(data::newestPart(kWindow, newest, newest + 1000)), newest - data::kTickOverlapMs);
        // Now is minute 59 while the record claims minute 60: the overlap is taken from now,
        // giving minute 49.
        QCOMPARE(startOf(data::newestPart(kWindow, newest, newest - 60'000)),
                 newest - 60'000 - data::kTickOverlapMs); // a till's clock ahead
        // Ten minutes before a record at minute 1 would be nine minutes ahead of the window, so
        // the start is held at the window's own.
        QCOMPARE(data::newestPart(kWindow, start + 60'000, newest).start, kWindow.start);
        QCOMPARE(data::newestPart(kWindow, std::nullopt, newest).start, kWindow.start);
        QCOMPARE(data::newestPart(kWindow, newest, newest).end, kWindow.end);
    }
};

QTEST_GUILESS_MAIN(TestTickRead)
#include "tst_tickread.moc"
