// A live tick's part of the window and how its answer is merged into the
// sales held.
#include "features/sales/SalesUpdate.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::sales;

namespace {

constexpr qint64 kMinute = 60 * 1000;
// Minutes in the rows below count from this moment, 10:00 UTC, not from midnight: minute 60 is
// 11:00.
const QDateTime kDayStart(QDate(2024, 3, 5), QTime(10, 0), Qt::UTC);
const settings::ReportWindow kWindow{kDayStart, kDayStart.addDays(1)};
const qint64 kStart = kDayStart.toMSecsSinceEpoch();

Sale at(const char *id, qint64 minutesIntoDay, double total = 1, const char *branch = "b1")
{
    Sale s;
    s.id = QString::fromLatin1(id);
    s.labels.edit().branchId = QString::fromLatin1(branch);
    s.createdAtMs = kStart + minutesIntoDay * kMinute;
    s.setTotal(total);
    return s;
}

// The flag says the time came from the reading, not from the sale, so tickWindow and mergeNewer
// must not treat it as a real creation time.
Sale readingTimed(const char *id, qint64 minutesIntoDay)
{
    Sale s = at(id, minutesIntoDay);
    s.createdAtIsFallback = true;
    return s;
}

// Gives one text per sale, so a failed compare shows order, branch, id, minute and total at once:
// at("c", 130, 9) becomes "b1/c@130=9". The division drops parts of a minute.
QStringList describe(const std::vector<Sale> &sales)
{
    QStringList out;
    for (const Sale &s : sales)
        out << QStringLiteral("%1/%2@%3=%4")
                   .arg(s.branchId(), s.id.toString())
                   .arg((s.createdAtMs - kStart) / kMinute)
                   .arg(s.total());
    return out;
}

} // namespace

// Lets QTest carry the vector as a column type. The macro has to stand outside any namespace and
// before the first use of the column.
Q_DECLARE_METATYPE(std::vector<tarnvale::sales::Sale>)

class TestSalesUpdate : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // The expected start is ten minutes before the newest sale held: 120 gives 110.
    void tickWindow_data()
    {
        QTest::addColumn<std::vector<Sale>>("held");
        QTest::addColumn<qint64>("nowMinute");
        QTest::addColumn<qint64>("startMinute"); // -1: the whole window
        QTest::newRow("nothing held") << std::vector<Sale>{} << qint64(600) << qint64(-1);
        QTest::newRow("before the newest held") << std::vector<Sale>{at("b", 120), at("a", 60)} << qint64(600)
                                                << qint64(110);
        // A sale timed after now would push the start too far forward, so now stands in for it:
        // 600 - 10 = 590, not 890.
        QTest::newRow("a till's clock ahead: before now")
            << std::vector<Sale>{at("ahead", 900), at("a", 60)} << qint64(600) << qint64(590);
        // 5 - 10 would fall before the window, so the start stays at the window's own.
        QTest::newRow("never before the window's start")
            << std::vector<Sale>{at("a", 5)} << qint64(600) << qint64(-1);
        // x is the newest by time but is passed over, so a decides: 60 - 10 = 50.
        QTest::newRow("a reading-timed sale is no clue")
            << std::vector<Sale>{readingTimed("x", 590), at("a", 60)} << qint64(600) << qint64(50);
        QTest::newRow("only reading-timed sales") << std::vector<Sale>{readingTimed("x", 590)} << qint64(600)
                                                  << qint64(-1);
    }

    void tickWindow()
    {
        QFETCH(std::vector<Sale>, held);
        QFETCH(qint64, nowMinute);
        QFETCH(qint64, startMinute);
        const settings::ReportWindow part = sales::tickWindow(held, kWindow, kStart + nowMinute * kMinute);
        QCOMPARE(part.end, kWindow.end);
        // A negative startMinute is a marker, not an offset; it stands for the window's own start.
        QCOMPARE(part.start, startMinute < 0 ? kWindow.start : kDayStart.addMSecs(startMinute * kMinute));
    }

    // The part read starts at minute 110 in each row. Held sales from there on are replaced by the
    // answer, and older ones are kept.
    void mergeNewer_data()
    {
        QTest::addColumn<std::vector<Sale>>("held");
        QTest::addColumn<std::vector<Sale>>("fresh");
        QTest::addColumn<QStringList>("merged"); // empty: nothing changed

        const std::vector<Sale> held{at("c", 130), at("b", 115), at("a", 60)};
        QTest::newRow("the same part again") << held << std::vector<Sale>{at("c", 130), at("b", 115)}
                                             << QStringList{};
        QTest::newRow("nothing held, nothing new") << std::vector<Sale>{} << std::vector<Sale>{} << QStringList{};
        QTest::newRow("a new sale") << held << std::vector<Sale>{at("d", 140), at("c", 130), at("b", 115)}
                                    << QStringList{"b1/d@140=1", "b1/c@130=1", "b1/b@115=1", "b1/a@60=1"};
        QTest::newRow("a changed sale") << held << std::vector<Sale>{at("c", 130, 9), at("b", 115)}
                                        << QStringList{"b1/c@130=9", "b1/b@115=1", "b1/a@60=1"};
        // b at 115 lies in the part and is not in the answer, so it goes; a at 60 lies before the
        // part, so its absence says nothing.
        QTest::newRow("a sale gone") << held << std::vector<Sale>{at("c", 130)}
                                     << QStringList{"b1/c@130=1", "b1/a@60=1"};
        // The held a at 60 is outside the part, so only matching by branch and id stops it from
        // staying beside the a at 120.
        QTest::newRow("an older sale moved into the part is held once")
            << held << std::vector<Sale>{at("c", 130), at("a", 120), at("b", 115)}
            << QStringList{"b1/c@130=1", "b1/a@120=1", "b1/b@115=1"};
        QTest::newRow("another branch's sale of the same id stays")
            << std::vector<Sale>{at("c", 130), at("a", 60, 1, "b2")}
            << std::vector<Sale>{at("c", 130), at("a", 125)}
            << QStringList{"b1/c@130=1", "b1/a@125=1", "b2/a@60=1"};
        // b sits exactly on minute 110. The start belongs to the part, so b is dropped when the
        // answer lacks it.
        QTest::newRow("a sale at the part's start is read again")
            << std::vector<Sale>{at("c", 130), at("b", 110), at("a", 60)} << std::vector<Sale>{at("c", 130)}
            << QStringList{"b1/c@130=1", "b1/a@60=1"};
        // x at 130 seems to lie in the part, but its time is only that of a reading, so its
        // absence does not prove it gone.
        QTest::newRow("a reading-timed sale the answer leaves out stays")
            << std::vector<Sale>{readingTimed("x", 130), at("c", 120), at("a", 60)}
            << std::vector<Sale>{at("c", 120)} << QStringList{};
        QTest::newRow("and stays in place beside a new sale")
            << std::vector<Sale>{readingTimed("x", 130), at("c", 120), at("a", 60)}
            << std::vector<Sale>{at("d", 140), at("c", 120)}
            << QStringList{"b1/d@140=1", "b1/x@130=1", "b1/c@120=1", "b1/a@60=1"};
        // Times 130 and 131 differ, yet both are reading times; counting that as a change would
        // report one on each tick.
        QTest::newRow("a reading time alone is no change")
            << std::vector<Sale>{readingTimed("x", 130), at("a", 60)}
            << std::vector<Sale>{readingTimed("x", 131)} << QStringList{};
    }

    void mergeNewer()
    {
        QFETCH(std::vector<Sale>, held);
        QFETCH(std::vector<Sale>, fresh);
        QFETCH(QStringList, merged);
        // An empty optional means the held list can stay as it is. The rows use an empty merged
        // list for that, so they cannot express a merge that leaves no sales.
        const std::optional<std::vector<Sale>> result = sales::mergeNewer(held, fresh, kStart + 110 * kMinute);
        if (merged.isEmpty()) {
            // The result is described only if there is one, as an empty optional must not be
            // dereferenced.
            QVERIFY2(!result, result ? qPrintable(describe(*result).join(QLatin1Char(' '))) : "");
            return;
        }
        QVERIFY(result);
        QCOMPARE(describe(*result), merged);
    }
};

QTEST_GUILESS_MAIN(TestSalesUpdate)
#include "tst_salesupdate.moc"
