// Company and branch records, and when a till counts as online.
#include "api/JsonRead.h"
#include "features/company/Records.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::company;
using api::JsonValue;

namespace {

// The result is dereferenced without a check, so the text passed in must be well-formed JSON. The
// bad inputs in these tests are valid JSON of the wrong shape, which the readers reject
// afterwards.
JsonValue parse(const QByteArray &text)
{
    return *JsonValue::parse(text);
}

// A fixed UTC moment passed to isBranchOnline, so the age of a contact depends neither on the wall
// clock nor on the local time zone.
const QDateTime kNow = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// A positive secondsAgo puts the last contact before kNow, and a negative one puts it after: -1
// becomes kNow plus one second. Without a value, lastSeenAt stays unset.
Branch branchWith(std::optional<QString> status, std::optional<bool> flag, std::optional<qint64> secondsAgo)
{
    Branch b{QStringLiteral("b"), QStringLiteral("B"), QString(), std::nullopt, status, flag, std::nullopt};
    if (secondsAgo)
        b.lastSeenAt = kNow.addSecs(-*secondsAgo);
    return b;
}

} // namespace

class TestRecords : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void companies()
    {
        const auto list = readCompanies(parse(
            R"([{"id":"c1","name":"Harbour","code":"HJE92MMR","ownerId":"o"},{"_id":"c2","name":""}])"));
        QCOMPARE(list.size(), size_t(2));
        QCOMPARE(list[0], (Company{"c1", "Harbour", "HJE92MMR"}));
        QCOMPARE(list[1], (Company{"c2", "", ""})); // no code: empty
    }

    // A list longer than any owner's is a broken answer, said in so many words.
    void listsAreBounded()
    {
        // Builds ids b0 to b10000, which is 10,001 records and one over the limit. The comma goes
        // before each record but the first, to keep the text valid JSON.
        QByteArray many = "[";
        for (int i = 0; i < 10001; ++i)
            many += QByteArray(i ? "," : "") + "{\"id\":\"b" + QByteArray::number(i) + "\",\"name\":\"B\"}";
        many += "]";
        try {
            readBranches(parse(many));
            QFAIL("read 10,001 branches");
        } catch (const api::ReadError &e) {
            QCOMPARE(QString::fromUtf8(e.what()), QStringLiteral("The service listed more than 10,000 branches"));
        }
        // The last ",{" is where the final record starts. Cutting there also removes the closing
        // bracket, which is why it is added again. What remains is exactly 10,000 branches, the
        // largest list that is accepted.
        many.truncate(many.lastIndexOf(",{"));
        many += "]";
        QCOMPARE(readBranches(parse(many)).size(), size_t(10000));
    }

    // Two of the rows put a good record before the bad one, so a reader that skipped bad records
    // and returned the rest would fail here.
    void rejectedCompaniesFailTheList_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::newRow("ownerId a number")
            << QByteArray(R"([{"id":"c1","name":"A"},{"id":"c2","name":"B","ownerId":7}])");
        QTest::newRow("no id") << QByteArray(R"([{"name":"A"}])");
        QTest::newRow("name not text") << QByteArray(R"([{"id":"c1","name":5}])");
        QTest::newRow("code not text") << QByteArray(R"([{"id":"c1","name":"A","code":123}])");
        QTest::newRow("element not an object") << QByteArray(R"([{"id":"c1","name":"A"},"c2"])");
        QTest::newRow("not a list") << QByteArray(R"({"id":"c1","name":"A"})");
    }

    void rejectedCompaniesFailTheList()
    {
        QFETCH(QByteArray, json);
        QVERIFY_THROWS_EXCEPTION(api::ReadError, readCompanies(parse(json)));
    }

    void branchAliases()
    {
        // Takes the other spelling of each field: the company as an object, the till number as a
        // number that becomes text, and the flag as "TRUE". The time 1797417000 is read as seconds
        // and so becomes 1797417000000 ms.
        const Branch legacy = readBranch(parse(
            R"({"_id":"b1","name":"Market Hall","companyId":{"_id":"c1"},"desktopId":40213,"connectionStatus":"ONLINE","online":"TRUE","lastHeartbeatAt":1797417000})"));
        QCOMPARE(legacy.id, QStringLiteral("b1"));
        QCOMPARE(legacy.companyId, QStringLiteral("c1"));
        QCOMPARE(legacy.desktopId, QStringLiteral("40213"));
        QCOMPARE(legacy.status, QStringLiteral("ONLINE"));
        QCOMPARE(legacy.isOnline, true);
        QCOMPARE(legacy.lastSeenAt->toMSecsSinceEpoch(), 1797417000000LL);

        // A company given as a number leaves companyId empty without failing the record, while the
        // object without an id further down is an error.
        const Branch numericCompany = readBranch(parse(R"({"id":"b2","name":"N","companyId":12})"));
        QCOMPARE(numericCompany.companyId, QString());
        QCOMPARE(numericCompany.desktopId, std::nullopt);
        QCOMPARE(numericCompany.status, std::nullopt);

        // The first present alias wins, even when it is unreadable.
        const Branch unreadable = readBranch(parse(
            R"({"id":"b3","name":"N","isOnline":"maybe","online":true,"lastSeenAt":"soon","lastSeen":1797417000})"));
        QCOMPARE(unreadable.isOnline, std::nullopt);
        QCOMPARE(unreadable.lastSeenAt, std::nullopt);

        // Null counts as missing: the next alias is read.
        const Branch nulls = readBranch(parse(
            R"({"id":"b4","name":"N","isOnline":null,"connected":false,"lastSeenAt":null,"lastSeen":1797417000000})"));
        QCOMPARE(nulls.isOnline, false);
        QCOMPARE(nulls.lastSeenAt->toMSecsSinceEpoch(), 1797417000000LL);

        QVERIFY_THROWS_EXCEPTION(api::ReadError,
                                 readBranch(parse(R"({"id":"b5","name":"N","companyId":{"name":"x"}})")));
        // A numeric time this large fails the whole list, whereas the text "soon" above just
        // leaves the time unset.
        QVERIFY_THROWS_EXCEPTION(
            api::ReadError, readBranches(parse(R"([{"id":"b6","name":"N","lastSeen":9000000000000000}])")));
    }

    void online_data()
    {
        QTest::addColumn<QString>("status"); // null: none
        QTest::addColumn<int>("flag"); // -1 none
        QTest::addColumn<qint64>("secondsAgo"); // -1: never seen
        QTest::addColumn<bool>("online");
        QTest::newRow("nothing known") << QString() << -1 << qint64(-1) << false;
        QTest::newRow("LIVE alone") << "LIVE" << -1 << qint64(-1) << true;
        QTest::newRow("flag alone") << QString() << 1 << qint64(-1) << true;
        QTest::newRow("flag, status, 11 minutes ago") << "online" << 1 << qint64(660) << false;
        // The ten-minute limit is inclusive: 600 seconds still counts as online, 660 does not,
        // even with the flag and the status both in favour.
        QTest::newRow("flag, status, exactly 10 minutes ago") << "online" << 1 << qint64(600) << true;
        QTest::newRow("one second in the future") << "online" << 1 << qint64(-1000) << false;
        QTest::newRow("recent contact, no flag") << QString() << -1 << qint64(60) << true;
        QTest::newRow("explicit false beats recent contact") << "online" << 0 << qint64(5) << false;
        QTest::newRow("disconnected in capitals") << "Disconnected" << 1 << qint64(5) << false;
        // With its trailing blank the status is not taken as offline. This row is false because
        // nothing else speaks for the till; in the next, a contact 60 seconds ago makes it online.
        QTest::newRow("offline with a blank, never seen") << "offline " << -1 << qint64(-1) << false;
        QTest::newRow("offline with a blank, seen a minute ago") << "offline " << -1 << qint64(60) << true;
    }

    void online()
    {
        QFETCH(QString, status);
        QFETCH(int, flag);
        QFETCH(qint64, secondsAgo);
        QFETCH(bool, online);
        // Turns the column markers into optionals. Since -1 already means never seen, the row in
        // the future uses -1000, which is mapped to -1 and so to one second after kNow.
        const Branch b = branchWith(status.isNull() ? std::nullopt : std::optional(status),
                                    flag < 0 ? std::nullopt : std::optional(flag == 1),
                                    secondsAgo == -1 ? std::nullopt
                                                     : std::optional(secondsAgo == -1000 ? -1 : secondsAgo));
        QCOMPARE(isBranchOnline(b, kNow), online);
    }
};

// Runs on QCoreApplication, without a display. The moc output is included below because the
// Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
