// The settings box when its file calls fail: writes, compaction and opening
// under short writes, a full disk, I/O errors and refused renames and opens.
#include "CaptureStderr.h"
#include "FaultyBoxIo.h"
#include "TempFolder.h"
#include "store/BoxFile.h"
#include "store/BoxFrame.h"

#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>

using namespace tarnvale::store;
using tarnvale::test::CaptureStderr;
using tarnvale::test::FaultyBoxIo;
using tarnvale::test::TempFolder;
using Call = FaultyBoxIo::Call;

// What goes wrong in a case: the faults it sets up.
using Plan = std::function<void(FaultyBoxIo &)>;
Q_DECLARE_METATYPE(Plan)

namespace {

const QString kName = QStringLiteral("settings");
const QString kData = QStringLiteral("settings.box");
const QString kCompact = QStringLiteral("settings.boxc");
const QString kCompany = QStringLiteral("company_id");
const QString kBranch = QStringLiteral("branch_id");
const QString kRemember = QStringLiteral("remember_me");

QByteArray frameOf(const QString &key, const std::optional<BoxValue> &value)
{
    QByteArray out;
    frame::append(out, frame::encodeKey(key), value);
    return out;
}

QString reason(int error)
{
    return QString::fromUtf8(std::strerror(error));
}

// The batch the append cases write, and the write that follows it.
const std::vector<BoxFile::Change> kBatch{
    {kCompany, QStringLiteral("c2")}, {kBranch, QStringLiteral("b2")}, {kRemember, true}};
const QByteArray kBatchFrames = frameOf(kCompany, QStringLiteral("c2"))
    + frameOf(kBranch, QStringLiteral("b2")) + frameOf(kRemember, true);
// As long as the batch's first frame: were the batch's tail left behind
// it, the batch's second frame would follow whole and replay over it.
const QString kLater = QStringLiteral("b33");

} // namespace

class TestBoxFaults : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void append_data()
    {
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<int>("error"); // what the batch fails with; 0: it lands
        QTest::addColumn<int>("refused"); // writes refused after it, before one lands

        // The first two frames whole and two bytes of the third.
        const qint64 twoAndABit = frameOf(kCompany, QStringLiteral("c2")).size()
            + frameOf(kBranch, QStringLiteral("b2")).size() + 2;
        QTest::newRow("a short write is followed by the rest")
            << Plan([](FaultyBoxIo &io) { io.shorten(1, 5); }) << 0 << 0;
        QTest::newRow("three short writes in a row")
            << Plan([](FaultyBoxIo &io) { io.shorten(1, 1).shorten(2, 1).shorten(3, 1); }) << 0 << 0;
        QTest::newRow("an interrupted write is made again")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Write, 1, EINTR); }) << 0 << 0;
        QTest::newRow("disk full") << Plan([](FaultyBoxIo &io) { io.fail(Call::Write, 1, ENOSPC); }) << ENOSPC
                                   << 0;
        QTest::newRow("I/O error") << Plan([](FaultyBoxIo &io) { io.fail(Call::Write, 1, EIO); }) << EIO << 0;
        QTest::newRow("disk full halfway through the batch")
            << Plan([=](FaultyBoxIo &io) { io.shorten(1, twoAndABit).fail(Call::Write, 2, ENOSPC); })
            << ENOSPC << 0;
        QTest::newRow("the cut after a failed write fails: the next write cuts first")
            << Plan([=](FaultyBoxIo &io) {
                   io.shorten(1, twoAndABit).fail(Call::Write, 2, EIO).fail(Call::Truncate, 1, EIO);
               })
            << EIO << 0;
        QTest::newRow("the cut keeps failing: writes are refused until it succeeds")
            << Plan([=](FaultyBoxIo &io) {
                   io.shorten(1, twoAndABit).fail(Call::Write, 2, EIO).fail(Call::Truncate, 1, EIO, 3);
               })
            << EIO << 2;
    }

    // A failed write leaves memory and file as they were (or, when the part
    // that reached the file cannot be cut off yet, is cut off before the
    // next write lands); a write that succeeds is whole on the disk.
    void append()
    {
        QFETCH(Plan, plan);
        QFETCH(int, error);
        QFETCH(int, refused);
        QCOMPARE(frameOf(kBranch, kLater).size(), frameOf(kCompany, QStringLiteral("c2")).size());
        TempFolder dir;
        BoxFile::open(dir.path(), kName)->put(kCompany, QStringLiteral("c1"));
        const QByteArray before = dir.read(kData);
        const QString cannotWrite = QStringLiteral("Cannot write the settings to %1: ").arg(dir.file(kData));

        FaultyBoxIo io;
        plan(io);
        auto box = BoxFile::open(dir.path(), kName, io);
        try {
            box->write(kBatch);
            QCOMPARE(0, error);
        } catch (const BoxError &e) {
            QCOMPARE(e.message(), cannotWrite + reason(error));
        }
        QCOMPARE(box->get(kCompany), BoxValue(error ? QStringLiteral("c1") : QStringLiteral("c2")));
        QCOMPARE(box->contains(kRemember), error == 0);

        int refusals = 0;
        for (;;) {
            try {
                box->put(kBranch, kLater);
                break;
            } catch (const BoxError &e) {
                QCOMPARE(e.message(), cannotWrite + reason(EIO));
                QVERIFY2(++refusals <= refused, "a write was refused after the fault was gone");
            }
        }
        QCOMPARE(refusals, refused);
        QVERIFY(io.spent());
        const QByteArray after = before + (error ? QByteArray() : kBatchFrames) + frameOf(kBranch, kLater);
        QCOMPARE(dir.read(kData), after);
        QCOMPARE(box->endOffset(), after.size());
        box.reset();
        QCOMPARE(io.openFiles(), 0);

        box = BoxFile::open(dir.path(), kName);
        QCOMPARE(box->get(kBranch), BoxValue(kLater));
        QCOMPARE(box->get(kCompany), BoxValue(error ? QStringLiteral("c1") : QStringLiteral("c2")));
    }

    void compaction_data()
    {
        // The write that compacts makes these calls, in this order, after
        // the open (open 1): write 1 (its frame), open 2 (the new file),
        // write 2 (its frames), sync 1, rename 1, open 3 and sync 2 (the
        // folder), open 4 (the new data file).
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<bool>("compacted");
        QTest::newRow("the new file cannot be made")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Open, 2, EACCES); }) << false;
        QTest::newRow("disk full writing the new file")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Write, 2, ENOSPC); }) << false;
        QTest::newRow("a short write into the new file")
            << Plan([](FaultyBoxIo &io) { io.shorten(2, 10); }) << true;
        QTest::newRow("syncing the new file fails")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Sync, 1, EIO); }) << false;
        QTest::newRow("the rename fails")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Rename, 1, EIO); }) << false;
        QTest::newRow("the rename fails, then reopening the old file")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Rename, 1, EIO).fail(Call::Open, 3, EMFILE); })
            << false;
        QTest::newRow("the folder cannot be opened to sync it")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Open, 3, EMFILE); }) << true;
        QTest::newRow("syncing the folder fails")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Sync, 2, EIO); }) << true;
        QTest::newRow("reopening the new data file fails")
            << Plan([](FaultyBoxIo &io) { io.fail(Call::Open, 4, EMFILE); }) << true;
    }

    // A compaction that fails is dropped and tried again with the next
    // write; the write that started it stands either way, and every write
    // after it lands where a reopen finds it.
    void compaction()
    {
        QFETCH(Plan, plan);
        QFETCH(bool, compacted);
        const QString k = QStringLiteral("k");
        TempFolder dir;
        {
            auto box = BoxFile::open(dir.path(), kName);
            box->put(QStringLiteral("first"), QStringLiteral("1"));
            for (int i = 0; i <= 60; ++i)
                box->put(k, std::int64_t(i));
            QCOMPARE(box->obsoleteFrames(), 60);
        }
        FaultyBoxIo io;
        plan(io);
        auto box = BoxFile::open(dir.path(), kName, io);
        // What a write of `value` throws; nothing, every time here.
        const auto put = [&](std::int64_t value) {
            try {
                box->put(k, value);
                return QString();
            } catch (const BoxError &e) {
                return e.message();
            }
        };
        QCOMPARE(put(61), QString()); // makes the 61st obsolete frame
        QVERIFY(io.spent());
        QCOMPARE(box->get(k), BoxValue(std::int64_t(61)));
        QCOMPARE(box->obsoleteFrames() == 0, compacted);
        QVERIFY(!QFile::exists(dir.file(kCompact)));

        QCOMPARE(put(62), QString()); // compacts now if it did not before
        QCOMPARE(box->obsoleteFrames(), compacted ? 1 : 0);
        const QByteArray first = frameOf(QStringLiteral("first"), QStringLiteral("1"));
        const QByteArray after = compacted
            ? first + frameOf(k, std::int64_t(61)) + frameOf(k, std::int64_t(62))
            : first + frameOf(k, std::int64_t(62));
        QCOMPARE(dir.read(kData), after);
        QCOMPARE(box->endOffset(), after.size());
        box.reset();
        QCOMPARE(io.openFiles(), 0);
        QCOMPARE(BoxFile::open(dir.path(), kName)->get(k), BoxValue(std::int64_t(62)));
    }

    void open_data()
    {
        QTest::addColumn<bool>("compactedOnly"); // only a compacted file, as a compaction left it
        QTest::addColumn<Plan>("plan");
        QTest::addColumn<QString>("message"); // %1: the folder
        QTest::newRow("the data file cannot be opened")
            << false << Plan([](FaultyBoxIo &io) { io.fail(Call::Open, 1, EACCES); })
            << QStringLiteral("Cannot open %1/settings.box: ") + reason(EACCES);
        QTest::newRow("the compacted file cannot be put in place")
            << true << Plan([](FaultyBoxIo &io) { io.fail(Call::Rename, 1, EIO); })
            << QStringLiteral("Cannot restore %1/settings.boxc: ") + reason(EIO);
    }

    // An open that fails says why, changes no file, leaves nothing open or
    // locked, and the next open succeeds.
    void open()
    {
        QFETCH(bool, compactedOnly);
        QFETCH(Plan, plan);
        QFETCH(QString, message);
        TempFolder dir;
        BoxFile::open(dir.path(), kName)->put(kCompany, QStringLiteral("c1"));
        if (compactedOnly)
            QVERIFY(QFile::rename(dir.file(kData), dir.file(kCompact)));
        const QString name = compactedOnly ? kCompact : kData;
        const QByteArray bytes = dir.read(name);

        CaptureStderr quiet; // the restore says so
        FaultyBoxIo io;
        plan(io);
        try {
            BoxFile::open(dir.path(), kName, io);
            QFAIL("the open succeeded");
        } catch (const BoxError &e) {
            QCOMPARE(e.message(), message.arg(dir.path()));
        }
        QVERIFY(io.spent());
        QCOMPARE(io.openFiles(), 0);
        QVERIFY(QFile::exists(dir.file(name)));
        QCOMPARE(dir.read(name), bytes);

        auto box = BoxFile::open(dir.path(), kName, io);
        QCOMPARE(box->get(kCompany), BoxValue(QStringLiteral("c1")));
        QCOMPARE(box->size(), 1);
    }

    // A torn tail that the open cannot cut off does not stop the open: the
    // first write cuts it before it lands.
    void tornTailThatCannotBeCutIsCutByTheNextWrite()
    {
        TempFolder dir;
        BoxFile::open(dir.path(), kName)->put(kCompany, QStringLiteral("c1"));
        const QByteArray good = dir.read(kData);
        // Longer than the frame written after it.
        const QByteArray torn = frameOf(kBranch, QString(100, QLatin1Char('b'))).left(60);
        dir.write(kData, good + torn);

        CaptureStderr quiet; // the repair says so
        FaultyBoxIo io;
        io.fail(Call::Truncate, 1, EIO);
        auto box = BoxFile::open(dir.path(), kName, io);
        QCOMPARE(box->size(), 1);
        QCOMPARE(box->endOffset(), good.size());
        QCOMPARE(dir.read(kData), good + torn);
        box->put(kBranch, kLater);
        QCOMPARE(dir.read(kData), good + frameOf(kBranch, kLater));
    }
};

QTEST_GUILESS_MAIN(TestBoxFaults)
#include "tst_boxfaults.moc"
