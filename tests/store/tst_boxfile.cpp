// The settings box file: open, replay, recovery, writes, compaction, lock.
#include "CaptureStderr.h"
#include "TempFolder.h"
#include "store/BoxFile.h"
#include "store/BoxFrame.h"

#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace tarnvale::store;
using tarnvale::test::CaptureStderr;
using tarnvale::test::TempFolder;

namespace {

// Checks a settings box from outside: the tests drive a BoxFile through openBox, then compare the
// bytes in a temporary folder with frames built by frameOf and the values with those read by
// valueOf. Many tests close the box and open it again, since a reopen rebuilds memory from the
// file alone and shows whether both agree. Only one box may be open on a folder at a time, so a
// test must let go of its box before it reopens. Damage, leftovers of a compaction and failing
// writes are made with real files and system limits.
const QString kData = QStringLiteral("settings.box");

// The returned pointer holds the folder's lock for as long as it lives, so a second call while it
// lives throws BoxLockedError. Tests end a scope, call reset() or use the result as a temporary to
// close the box first.
std::unique_ptr<BoxFile> openBox(const TempFolder &dir)
{
    return BoxFile::open(dir.path(), QStringLiteral("settings"));
}

// A value of nullopt gives the frame of a removal, while std::monostate gives the frame of a
// stored empty value. The expected bytes come from the frame functions themselves, so comparing
// with them checks which frames are in the file and in what order, not the encoding.
QByteArray frameOf(const QString &key, const std::optional<BoxValue> &value)
{
    QByteArray out;
    frame::append(out, frame::encodeKey(key), value);
    return out;
}

// Throws instead of using QVERIFY, because that macro returns without a value and so cannot stand
// in a function that returns T. Asking for the exact type also catches a value that came back as
// another alternative, such as a whole number as a double.
template <typename T> T valueOf(const BoxFile &box, const QString &key)
{
    const auto v = box.get(key);
    if (!v || !std::holds_alternative<T>(*v))
        throw std::runtime_error("missing or other type: " + key.toStdString());
    return std::get<T>(*v);
}

} // namespace

// Qt Test runs the private slots as tests; a slot ending in _data fills the table for the test of
// the same name, which then runs once for each row. Each test makes its own TempFolder, so none
// depends on the files of another.
class TestBoxFile : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void firstOpenCreatesAnEmptyBox()
    {
        TempFolder dir;
        auto box = openBox(dir);
        QCOMPARE(box->size(), 0);
        QVERIFY(QFile::exists(dir.file(kData)));
        QVERIFY(QFile::exists(dir.file(QStringLiteral("settings.lock"))));
        // A new data file has no header: the first frame written starts at offset 0.
        QCOMPARE(QFileInfo(dir.file(kData)).size(), 0);
    }

    void valuesSurviveReopening()
    {
        TempFolder dir;
        {
            auto box = openBox(dir);
            box->write({{QStringLiteral("text"), QStringLiteral("Grüße")},
                        {QStringLiteral("whole"), std::int64_t(6)},
                        {QStringLiteral("flag"), true},
                        {QStringLiteral("real"), 0.25},
                        {QStringLiteral("empty"), std::monostate{}},
                        {QStringLiteral("gone"), QStringLiteral("x")}});
            box->remove(QStringLiteral("gone"));
        }
        auto box = openBox(dir);
        // Six keys were written and one removed. The key holding std::monostate still counts,
        // because a stored empty value is an entry and not a removal.
        QCOMPARE(box->size(), 5);
        QCOMPARE(valueOf<QString>(*box, QStringLiteral("text")), QStringLiteral("Grüße"));
        QCOMPARE(valueOf<std::int64_t>(*box, QStringLiteral("whole")), 6);
        QCOMPARE(valueOf<bool>(*box, QStringLiteral("flag")), true);
        QCOMPARE(valueOf<double>(*box, QStringLiteral("real")), 0.25);
        QVERIFY(std::holds_alternative<std::monostate>(*box->get(QStringLiteral("empty"))));
        QVERIFY(!box->contains(QStringLiteral("gone")));
    }

    void threeWritesLeaveThreeFramesAndTwoObsolete()
    {
        TempFolder dir;
        {
            auto box = openBox(dir);
            box->put(QStringLiteral("auto_refresh_enabled"), true);
            box->put(QStringLiteral("auto_refresh_enabled"), false);
            box->put(QStringLiteral("auto_refresh_enabled"), true);
            QCOMPARE(box->obsoleteFrames(), 2);
        }
        // The third write restores the first value but is still appended, so the file holds true,
        // false, true. Only the last frame is live, which makes two obsolete; the reopen must
        // reach the same count by replaying.
        const QByteArray one = frameOf(QStringLiteral("auto_refresh_enabled"), true);
        const QByteArray zero = frameOf(QStringLiteral("auto_refresh_enabled"), false);
        QCOMPARE(dir.read(kData), one + zero + one);
        auto box = openBox(dir);
        QCOMPARE(box->obsoleteFrames(), 2);
        QCOMPARE(valueOf<bool>(*box, QStringLiteral("auto_refresh_enabled")), true);
    }

    void batchIsOneAppendOfFramesInOrder()
    {
        TempFolder dir;
        auto box = openBox(dir);
        box->write({{QStringLiteral("a"), QStringLiteral("1")},
                    {QStringLiteral("b"), std::nullopt},
                    {QStringLiteral("c"), std::int64_t(3)}});
        // Removing the absent "b" is no change, so it writes no frame.
        QCOMPARE(dir.read(kData),
                 frameOf(QStringLiteral("a"), QStringLiteral("1"))
                     + frameOf(QStringLiteral("c"), std::int64_t(3)));
        // A removal of an absent key on its own must not append either, so both the file and the
        // offset for the next write stay where they were.
        const qint64 size = QFileInfo(dir.file(kData)).size();
        box->remove(QStringLiteral("nothing-here"));
        QCOMPARE(QFileInfo(dir.file(kData)).size(), size);
        QCOMPARE(box->endOffset(), size);
    }

    void removalFrameIsWrittenAndReplayed()
    {
        TempFolder dir;
        {
            auto box = openBox(dir);
            box->put(QStringLiteral("jwt_token"), QStringLiteral("abc"));
            box->remove(QStringLiteral("jwt_token"));
        }
        const QByteArray file = dir.read(kData);
        // The removal frame is 19 bytes here: nine for the key and ten for the rest.
        QCOMPARE(file.right(19), frameOf(QStringLiteral("jwt_token"), std::nullopt));
        auto box = openBox(dir);
        QVERIFY(!box->contains(QStringLiteral("jwt_token")));
        // Two frames are in the file but only the put counts as obsolete; the removal frame itself
        // is not counted.
        QCOMPARE(box->obsoleteFrames(), 1);
    }

    void damagedTailIsCutAtTheFirstBadFrame_data()
    {
        QTest::addColumn<int>(
            "damage"); // 0: torn last frame, 1: flipped byte in the second frame, 2: garbage tail
        QTest::addColumn<int>("survivors");
        // The second number is how many frames are left. A flipped byte in the second frame leaves
        // only one, because the intact third frame behind it is dropped too: replay stops at the
        // first bad frame.
        QTest::newRow("torn last write") << 0 << 2;
        QTest::newRow("flipped byte") << 1 << 1;
        QTest::newRow("zeros after the last frame") << 2 << 3;
    }

    void damagedTailIsCutAtTheFirstBadFrame()
    {
        QFETCH(int, damage);
        QFETCH(int, survivors);
        TempFolder dir;
        const QByteArray f1 = frameOf(QStringLiteral("company_id"), QStringLiteral("c1"));
        const QByteArray f2 = frameOf(QStringLiteral("branch_id"), QStringLiteral("b1"));
        const QByteArray f3 = frameOf(QStringLiteral("remember_me"), true);
        QByteArray file = f1 + f2 + f3;
        if (damage == 0)
            file.chop(3);
        else if (damage == 1)
            file[f1.size() + 7] = char(file[f1.size() + 7] ^ 0x01);
        else
            file.append(QByteArray(13, '\0'));
        dir.write(kData, file);

        // Must be in place before the open, which is what reports the recovery.
        CaptureStderr err;
        auto box = openBox(dir);
        QCOMPARE(err.text(), QByteArray("Recovering corrupted box.\n"));
        QCOMPARE(box->size(), survivors);
        // The end of each frame in the undamaged file, so ends[survivors - 1] is the length that
        // must be left: with 2 survivors, ends[1] is the size of f1 and f2 together.
        const qsizetype ends[] = {f1.size(), f1.size() + f2.size(), f1.size() + f2.size() + f3.size()};
        const QByteArray kept = (f1 + f2 + f3).left(ends[survivors - 1]);
        QCOMPARE(dir.read(kData), kept);
        QCOMPARE(box->endOffset(), kept.size());
        // The next write goes right after the last good frame.
        box->put(QStringLiteral("x"), true);
        // Closes the box so that the next open can take the lock. Finding one entry more shows
        // that the new frame was not written behind leftover damage, where a replay would not
        // reach it.
        box.reset();
        QCOMPARE(openBox(dir)->size(), survivors + 1);
    }

    // A frame whose checksum matches but whose content cannot be read is not treated as a torn
    // tail: the open throws and cuts nothing, so the data is still there afterwards.
    void errorInsideAGoodFrameFailsTheOpenAndKeepsTheFile()
    {
        TempFolder dir;
        QByteArray bad = frameOf(QStringLiteral("k"), std::monostate{});
        // An empty value has no bytes after its type, so the type byte sits right before the four
        // checksum bytes, at size - 5. Without the fresh checksum the frame would count as damage
        // and be cut off instead.
        bad[bad.size() - 5] = 13; // the type byte, then a fresh checksum
        bad.chop(4);
        char crc[4];
        qToLittleEndian(frame::crc32(bad.constData(), bad.size()), crc);
        bad.append(crc, 4);
        const QByteArray file = frameOf(QStringLiteral("a"), true) + bad;
        dir.write(kData, file);
        // Twice: the failed open released its lock.
        for (int attempt = 0; attempt < 2; ++attempt) {
            try {
                openBox(dir);
                QFAIL("opened a box with an unreadable frame");
            } catch (const BoxError &e) {
                QCOMPARE(e.message(),
                         QStringLiteral(
                             "Cannot read, unknown typeId: 13. Did you forget to register an adapter?"));
            }
        }
        QCOMPARE(dir.read(kData), file);
    }

    // The rows sit on both sides of two conditions that must hold together: more than 60 obsolete
    // frames, and a ratio of obsolete to live above a limit between 0.1499 and 0.1502. For
    // example, 61 / 407 is too low while 61 / 406 is enough.
    void compactionRule_data()
    {
        QTest::addColumn<int>("live");
        QTest::addColumn<int>("overwrites");
        QTest::addColumn<bool>("compacted");
        QTest::newRow("60 obsolete is not enough") << 1 << 60 << false;
        QTest::newRow("61 obsolete over 1 live") << 1 << 61 << true;
        QTest::newRow("61 over 407 live: ratio 0.1499") << 407 << 61 << false;
        QTest::newRow("61 over 406 live: ratio 0.1502") << 406 << 61 << true;
        QTest::newRow("62 over 407 live: ratio 0.1523") << 407 << 62 << true;
    }

    void compactionRule()
    {
        QFETCH(int, live);
        QFETCH(int, overwrites);
        QFETCH(bool, compacted);
        TempFolder dir;
        auto box = openBox(dir);
        std::vector<BoxFile::Change> batch;
        // All keys are new and go in one write, so the box starts with no obsolete frames; each
        // later put to key0 then adds exactly one.
        for (int i = 0; i < live; ++i)
            batch.push_back({QStringLiteral("key%1").arg(i), std::int64_t(i)});
        box->write(batch);
        for (int i = 1; i <= overwrites; ++i)
            box->put(QStringLiteral("key0"), std::int64_t(1000 + i));
        // In the compacting rows the rule is first met by the last overwrite, so the count is
        // exactly 0. Compacting one write too early would leave 1.
        QCOMPARE(box->obsoleteFrames() == 0, compacted);
        QCOMPARE(box->size(), live);
        QCOMPARE(valueOf<std::int64_t>(*box, QStringLiteral("key0")), 1000 + overwrites);
    }

    void allRemovedCompactsToAnEmptyFile()
    {
        TempFolder dir;
        auto box = openBox(dir);
        for (int i = 0; i < 61; ++i) {
            box->put(QStringLiteral("k"), std::int64_t(i)); // new each time: not obsolete
            box->remove(QStringLiteral("k")); // makes the put obsolete
        }
        // 61 obsolete with no live entries: the ratio counts as infinite.
        QCOMPARE(box->obsoleteFrames(), 0);
        // The removal frames are dropped along with the puts, since no older frame is left for
        // them to cancel.
        QCOMPARE(QFileInfo(dir.file(kData)).size(), 0);
    }

    void compactionKeepsLiveFramesInFileOrder()
    {
        TempFolder dir;
        {
            auto box = openBox(dir);
            box->put(QStringLiteral("first"), QStringLiteral("1"));
            box->put(QStringLiteral("second"), std::int64_t(2));
            for (int i = 0; i < 62; ++i) // the first is new, the 61 after it are obsolete
                box->put(QStringLiteral("third"), (i % 2) == 0);
            // The 62nd put of "third" makes the 61st obsolete frame; over 3 live entries that is
            // far above the ratio, so this put compacts. Its value is false, because i is 61 and
            // odd.
            QCOMPARE(box->obsoleteFrames(), 0);
            QVERIFY(!QFile::exists(dir.file(QStringLiteral("settings.boxc"))));
            // Offsets were renumbered: later writes and a reopen agree.
            box->put(QStringLiteral("fourth"), 4.5);
        }
        QCOMPARE(dir.read(kData),
                 frameOf(QStringLiteral("first"), QStringLiteral("1"))
                     + frameOf(QStringLiteral("second"), std::int64_t(2))
                     + frameOf(QStringLiteral("third"), false) + frameOf(QStringLiteral("fourth"), 4.5));
        auto box = openBox(dir);
        QCOMPARE(box->size(), 4);
        QCOMPARE(box->obsoleteFrames(), 0);
    }

    // The 61st overwrite compacts, at 61 obsolete over 100 live. At that moment the live frames
    // are the old ones of k61 to k99 followed by the new ones of k0 to k60, so file order differs
    // from the order in which the keys were first written.
    void compactionOfManyEntriesCopiesInChunks()
    {
        // More than one 64000-byte chunk of live frames.
        TempFolder dir;
        const QString big(3000, QLatin1Char('v'));
        {
            auto box = openBox(dir);
            for (int i = 0; i < 100; ++i)
                box->put(QStringLiteral("k%1").arg(i), big + QString::number(i));
            for (int i = 0; i < 100; ++i)
                box->put(QStringLiteral("k%1").arg(i), big + QString::number(i + 1));
            QCOMPARE(box->obsoleteFrames(), 39); // compacted at 61, then 39 more
        }
        auto box = openBox(dir);
        for (int i = 0; i < 100; ++i)
            QCOMPARE(valueOf<QString>(*box, QStringLiteral("k%1").arg(i)), big + QString::number(i + 1));
    }

    // With both files present the data file wins and the .boxc file is deleted unread, since it
    // may be incomplete.
    void interruptedCompactionIsDropped()
    {
        TempFolder dir;
        // The box is a temporary, closed at the end of this statement, so the lock is free for the
        // open below.
        openBox(dir)->put(QStringLiteral("company_id"), QStringLiteral("c1"));
        const QByteArray file = dir.read(kData);
        dir.write(QStringLiteral("settings.boxc"), QByteArray("half a compaction"));
        auto box = openBox(dir);
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("settings.boxc"))));
        QCOMPARE(dir.read(kData), file);
        QCOMPARE(valueOf<QString>(*box, QStringLiteral("company_id")), QStringLiteral("c1"));
    }

    // With only the .boxc file present, it holds the sole copy of the settings, so the open
    // renames it back instead of deleting it as in the test above.
    void compactedFileIsRestored()
    {
        TempFolder dir;
        openBox(dir)->put(QStringLiteral("company_id"), QStringLiteral("c1"));
        QVERIFY(QFile::rename(dir.file(kData), dir.file(QStringLiteral("settings.boxc"))));
        CaptureStderr err;
        auto box = openBox(dir);
        QCOMPARE(err.text(), QByteArray("Restoring compacted file.\n"));
        QVERIFY(QFile::exists(dir.file(kData)));
        QVERIFY(!QFile::exists(dir.file(QStringLiteral("settings.boxc"))));
        QCOMPARE(valueOf<QString>(*box, QStringLiteral("company_id")), QStringLiteral("c1"));
    }

    void secondOpenerIsRefused()
    {
        TempFolder dir;
        auto box = openBox(dir);
        box->put(QStringLiteral("a"), true);
        QVERIFY_THROWS_EXCEPTION(BoxLockedError, openBox(dir));

        // Another process too, and it leaves the files alone.
        dir.write(QStringLiteral("settings.boxc"), "in progress");
        // The child reports through its exit code: 0 if the open succeeded, 3 if it was refused by
        // the lock, 4 for any other exception. It leaves by _exit, which runs no destructors, so
        // its copies of dir and box are not cleaned up while the parent still uses the real ones.
        const pid_t child = fork();
        if (child == 0) {
            try {
                BoxFile::open(dir.path(), QStringLiteral("settings"));
                _exit(0);
            } catch (const BoxLockedError &) {
                _exit(3);
            } catch (...) {
                _exit(4);
            }
        }
        int status = 0;
        waitpid(child, &status, 0);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 3);
        // An opener must take the lock before it clears leftovers; otherwise it would delete a
        // compaction the owner is still writing.
        QVERIFY(QFile::exists(dir.file(QStringLiteral("settings.boxc"))));

        box.reset();
        QCOMPARE(openBox(dir)->size(), 1);
    }

    void failedWriteUndoesTheChange()
    {
        TempFolder dir;
        auto box = openBox(dir);
        box->put(QStringLiteral("company_id"), QStringLiteral("c1"));
        const qint64 size = QFileInfo(dir.file(kData)).size();

        // Let the file grow no further: the next append fails for real.
        std::signal(SIGXFSZ, SIG_IGN);
        // By default SIGXFSZ ends the process; when it is ignored, a write past the limit fails
        // with an error instead. Ten bytes of room are fewer than the first frame needs, so part
        // of it may reach the file before the failure, and that part must be cut off again.
        rlimit old{};
        getrlimit(RLIMIT_FSIZE, &old);
        rlimit capped = old;
        capped.rlim_cur = rlim_t(size) + 10;
        setrlimit(RLIMIT_FSIZE, &capped);
        bool threw = false;
        try {
            box->write({{QStringLiteral("company_id"), QStringLiteral("c2")},
                        {QStringLiteral("branch_id"), QStringLiteral("b2")}});
        } catch (const BoxError &) {
            threw = true;
        }
        // The limit holds for the whole process, so it is lifted before the checks: a failing
        // QVERIFY returns at once and would leave it in force.
        setrlimit(RLIMIT_FSIZE, &old);
        QVERIFY(threw);
        QCOMPARE(valueOf<QString>(*box, QStringLiteral("company_id")), QStringLiteral("c1"));
        QVERIFY(!box->contains(QStringLiteral("branch_id")));
        // The failed overwrite must not leave the old "c1" frame counted as obsolete, as it is
        // still the live one.
        QCOMPARE(box->obsoleteFrames(), 0);
        QCOMPARE(QFileInfo(dir.file(kData)).size(), size);

        box->put(QStringLiteral("branch_id"), QStringLiteral("b3"));
        // The reset is needed: the assignment below calls openBox before it frees the old box,
        // which would still hold the lock.
        box.reset();
        box = openBox(dir);
        QCOMPARE(valueOf<QString>(*box, QStringLiteral("company_id")), QStringLiteral("c1"));
        QCOMPARE(valueOf<QString>(*box, QStringLiteral("branch_id")), QStringLiteral("b3"));
    }

    // The valid change comes first in the batch, so this shows that one bad key rejects the whole
    // batch: "a" is neither kept in memory nor written.
    void tooLongKeyChangesNothing()
    {
        TempFolder dir;
        auto box = openBox(dir);
        QVERIFY_THROWS_EXCEPTION(
            BoxError, box->write({{QStringLiteral("a"), true}, {QString(256, QLatin1Char('k')), true}}));
        QVERIFY(!box->contains(QStringLiteral("a")));
        QCOMPARE(QFileInfo(dir.file(kData)).size(), 0);
    }
};

// Runs the tests under a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(TestBoxFile)
#include "tst_boxfile.moc"
