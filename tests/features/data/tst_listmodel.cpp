// The list model's update: what a view is told when a refreshed list keeps,
// drops and adds rows, so that it keeps the owner's place.
#include "features/data/ListModel.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

#include <future>

using tarnvale::data::ListModel;

namespace {

// Drives ListModel with rows of a key, which says whether two rows are the same one, and a
// version, which tells old values from new. rowsOf() makes a list from a string, one row for each
// character, and shown() reads the model back as a string. A new list reaches the model through
// updateRows(), or through plan(), made from shownNow() and possibly on another thread, followed
// by apply(). Both ways must give the view the same notices, and apply() refuses a plan once the
// model has changed since.
struct Row {
    QString key;
    int version = 0;
};

// The order here fixes the role numbers: key is kFirstRole and version the one after it, which the
// tests below use as kFirstRole + 1.
class Rows : public ListModel<Row> {
public:
    Rows()
        : ListModel<Row>({{"key", [](const Row &row) -> QVariant { return row.key; }},
                          {"version", [](const Row &row) -> QVariant { return row.version; }}})
    {
    }
};

// The list is shared and const, so a planning thread may read it while others hold it too.
std::shared_ptr<const std::vector<Row>> rowsOf(const QString &keys, int version = 0)
{
    std::vector<Row> rows;
    for (const QChar c : keys)
        rows.push_back({QString(c), version});
    return std::make_shared<const std::vector<Row>>(std::move(rows));
}

// Goes by the model's own rows, so under a filter only the positions shown appear, in their order.
QString shown(const Rows &model)
{
    QString out;
    for (int i = 0; i < model.rowCount(); ++i)
        out += model.row(i)->key;
    return out;
}

} // namespace

class TestListModel : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Each role is read under its own name, whatever its place in the list.
    void rolesAreReadByName()
    {
        Rows model;
        // Only position 1 is shown, so row 0 of the model is "b". Rows are counted as the view
        // sees them, not as they lie in the list.
        model.setRows(rowsOf(QStringLiteral("ab"), 7), std::vector<int>{1});
        const QHash<int, QByteArray> names = model.roleNames();
        QCOMPARE(names.size(), 2);
        for (auto it = names.cbegin(); it != names.cend(); ++it)
            QCOMPARE(model.data(model.index(0), it.key()), model.get(0).value(QString::fromLatin1(it.value())));
        QCOMPARE(model.get(0), (QVariantMap{{QStringLiteral("key"), QStringLiteral("b")},
                                            {QStringLiteral("version"), 7}}));
        // Two roles take up kFirstRole and the next number, so this one is the first unknown; it
        // gives an invalid value. Likewise get() past the one shown row gives an empty map,
        // although the list has a second row.
        QVERIFY(!model.data(model.index(0), ListModel<Row>::kFirstRole + 2).isValid());
        QVERIFY(model.get(1).isEmpty());
    }

    // Notices are written "+first-last" for rows inserted, "-first-last" for rows removed and
    // "reset" for a list set anew. The numbers are rows as they stand at the moment of the notice.
    void updateTellsTheViewWhatChanged_data()
    {
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("told"); // the view's notices, in order
        QTest::addColumn<bool>("plannedElsewhere");
        // The whole table is gone through twice, so updating at once and applying a plan are held
        // to the same notices. The suffix keeps the entries' names apart.
        for (const bool elsewhere : {false, true}) {
            const char *way = elsewhere ? ", planned elsewhere" : "";
            QTest::addRow("newer rows above%s", way) << "defg" << "abcdefg" << "+0-2" << elsewhere;
            QTest::addRow("nothing new%s", way) << "abc" << "abc" << "" << elsewhere;
            QTest::addRow("older rows gone at the end%s", way) << "abcdef" << "abcd" << "-4-5" << elsewhere;
            // Removing c at row 1 leaves bdef, adding a at row 0 gives abdef, and g then goes in
            // at row 5.
            QTest::addRow("gone in the middle, new at both ends%s", way)
                << "bcdef" << "abdefg" << "-1-1 +0-0 +5-5" << elsewhere;
            QTest::addRow("from nothing: set anew%s", way) << "" << "abc" << "reset" << elsewhere;
            QTest::addRow("to nothing: set anew%s", way) << "abc" << "" << "reset" << elsewhere;
            QTest::addRow("all rows new: set anew%s", way) << "abc" << "xyz" << "reset" << elsewhere;
            QTest::addRow("reordered: set anew%s", way) << "abc" << "acb" << "reset" << elsewhere;
            QTest::addRow("a key twice: set anew%s", way) << "abc" << "abca" << "reset" << elsewhere;
            QTest::addRow("a kept key again on top: set anew%s", way) << "abc" << "aabc" << "reset" << elsewhere;
            QTest::addRow("a kept key again between: set anew%s", way) << "abcd" << "abxbcd" << "reset" << elsewhere;
            // A repeated key alone does not force a reset: with the same keys in the same places
            // there is nothing to match up.
            QTest::addRow("a key twice, in the same places before and after%s", way)
                << "abca" << "abca" << "" << elsewhere;
            // c is removed at row 2, then x and y go in at rows 2 to 3, before d.
            QTest::addRow("new in the middle, the rest in place%s", way) << "abcd" << "abxyd" << "-2-2 +2-3"
                                                                          << elsewhere;
            // 200 different characters, so no key repeats. The shorter list takes the even ones,
            // which leaves one row to add or remove after each kept row.
            QString every, everyOther;
            for (int i = 0; i < 200; ++i) {
                every += QChar(0x100 + i);
                if (i % 2 == 0)
                    everyOther += QChar(0x100 + i);
            }
            // A hundred separate places: more than a refresh, a new list.
            QTest::addRow("new rows between all the others: set anew%s", way)
                << everyOther << every << "reset" << elsewhere;
            QTest::addRow("every other row gone: set anew%s", way)
                << every << everyOther << "reset" << elsewhere;
        }
    }

    void updateTellsTheViewWhatChanged()
    {
        QFETCH(QString, before);
        QFETCH(QString, after);
        QFETCH(QString, told);
        QFETCH(bool, plannedElsewhere);
        Rows model;
        // Checks the model's signals and indexes against Qt's rules at every change; a breach
        // fails the test. It is attached before the first rows are set, so that change is checked
        // as well.
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(before));
        QStringList notices;
        // Connected after the first setRows(), so that filling the model is not among the notices.
        connect(&model, &QAbstractItemModel::rowsInserted, this,
                [&](const QModelIndex &, int first, int last) { notices << QStringLiteral("+%1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::rowsRemoved, this,
                [&](const QModelIndex &, int first, int last) { notices << QStringLiteral("-%1-%2").arg(first).arg(last); });
        connect(&model, &QAbstractItemModel::modelReset, this, [&] { notices << QStringLiteral("reset"); });
        QSignalSpy counted(&model, &Rows::countChanged);

        const auto keyOf = [](const Row &r) { return r.key; };
        if (plannedElsewhere) {
            // Worked out on another thread, then only applied here.
            auto planning = std::async(std::launch::async,
                                       [from = model.shownNow(), rows = rowsOf(after, 1), keyOf] {
                                           // plan() works only on the captured copies. shownNow()
                                           // was called before the thread started, so the model
                                           // itself is not touched from there.
                                           return Rows::plan(from, rows, std::nullopt, keyOf);
                                       });
            QVERIFY(model.apply(planning.get()));
        } else {
            // nullopt in place of positions shows the whole list.
            model.updateRows(rowsOf(after, 1), std::nullopt, keyOf);
        }
        QCOMPARE(notices.join(QLatin1Char(' ')), told);
        QCOMPARE(shown(model), after);
        // One signal for the whole update and not one for each notice: bcdef to abdefg takes three
        // notices but goes from 5 rows to 6 once. A reset from abc to xyz gives none.
        QCOMPARE(counted.count(), before.size() == after.size() ? 0 : 1);
        // Kept rows are read again: they show the new list's values.
        for (int i = 0; i < model.rowCount(); ++i)
            QCOMPARE(model.data(model.index(i), ListModel<Row>::kFirstRole + 1).toInt(), 1);
    }

    // A plan fits only what the model showed when it was made: once the
    // model has changed, applying it changes nothing.
    void aPlanForAnEarlierStateIsRefused()
    {
        Rows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.setRows(rowsOf(QStringLiteral("bcd")));
        const auto keyOf = [](const Row &r) { return r.key; };
        // Both plans start from the same state: one is tried after the rows have changed, the
        // other after the same rows are back.
        Rows::Plan early = Rows::plan(model.shownNow(), rowsOf(QStringLiteral("abcd")), std::nullopt, keyOf);
        Rows::Plan again = Rows::plan(model.shownNow(), rowsOf(QStringLiteral("abcd")), std::nullopt, keyOf);
        model.updateRows(rowsOf(QStringLiteral("cde")), std::nullopt, keyOf);
        // The spies start after updateRows(), so the single reset counted below is that of
        // setRows(), and no insertion means that neither refused plan touched the rows.
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        QVERIFY(!model.apply(std::move(early)));
        model.setRows(rowsOf(QStringLiteral("bcd"))); // the same rows, set anew: a change all the same
        QVERIFY(!model.apply(std::move(again)));
        QCOMPARE(shown(model), QStringLiteral("bcd"));
        QCOMPARE(inserted.count(), 0);
        QCOMPARE(reset.count(), 1);
        // A fresh plan from here goes through.
        QVERIFY(model.apply(Rows::plan(model.shownNow(), rowsOf(QStringLiteral("abcd")), std::nullopt, keyOf)));
        QCOMPARE(shown(model), QStringLiteral("abcd"));
        QCOMPARE(inserted.count(), 1);
    }

    // A filtered view: only the positions shown count, in the order given.
    void updateFollowsTheShownPositions()
    {
        Rows model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // Positions 1, 3 and 5 of abcdef are b, d and f.
        model.setRows(rowsOf(QStringLiteral("abcdef")), std::vector<int>{1, 3, 5});
        QCOMPARE(shown(model), QStringLiteral("bdf"));
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
        QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
        // The positions belong to the new list, where z has moved the rest down by one: 0, 2, 4
        // and 6 are z, b, d and f. Rows are matched by key, so b counts as kept although its
        // position went from 1 to 2, and z is the only insertion.
        model.updateRows(rowsOf(QStringLiteral("zabcdef")), std::vector<int>{0, 2, 4, 6},
                         [](const Row &r) { return r.key; });
        QCOMPARE(shown(model), QStringLiteral("zbdf"));
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(reset.count(), 0);
    }
};

QTEST_GUILESS_MAIN(TestListModel)
#include "tst_listmodel.moc"
