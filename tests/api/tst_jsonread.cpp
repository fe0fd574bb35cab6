// The JSON alias readers every record is built with.
#include "api/JsonRead.h"

#include <QtTest>

#include <ctime>
#include <limits>

using namespace tarnvale::api;

namespace {

// The result of the parse is dereferenced unchecked, so every text handed in must be valid JSON.
// The length is taken from the terminating NUL, so a text can't hold one inside.
JsonValue parse(const char *text)
{
    return *JsonValue::parse(QByteArrayView(text));
}

} // namespace

// QtTest runs initTestCase() once before the other slots, and a slot with a _data() partner once
// for each row. Rows carry the JSON as text and the slot parses it itself. Most texts wrap the
// value as "v" and pick it with ["v"], so that a missing member goes through the same reader as a
// present one.
class TestJsonRead : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Zone-less times are local: read them in a zone away from UTC, with
    // daylight saving, whatever the machine's (or the runner's).
    void initTestCase()
    {
        // tzset() makes the C library read TZ again, so the variable has to be set first, and both
        // before a test makes a local time.
        qputenv("TZ", "America/New_York");
        tzset();
    }

    // An object's values and members, in the order written (the ASan build
    // also checks that iterating them reads nothing that has gone).
    void objectItemsAndMembers()
    {
        const JsonValue object = parse(R"({"a":1,"b":"two","c":[3]})");
        const std::vector<JsonValue> values = object.items();
        // A failed QCOMPARE leaves the slot, so checking the size first keeps the indexing below
        // within the vector.
        QCOMPARE(values.size(), size_t(3));
        QCOMPARE(values[0].toInteger(), 1);
        QCOMPARE(values[1].toString(), QStringLiteral("two"));
        QVERIFY(values[2].isArray());
        const auto members = object.members();
        QCOMPARE(members.size(), size_t(3));
        QCOMPARE(members[1].first, QStringLiteral("b"));
        QCOMPARE(members[2].second.items().size(), size_t(1));
    }

    // A real gives its whole part; one beyond the range, the nearer end.
    void integersOfReals_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("integer");
        constexpr qint64 kMax = std::numeric_limits<qint64>::max();
        constexpr qint64 kMin = std::numeric_limits<qint64>::min();
        QTest::newRow("whole part") << QByteArray("5.9") << qint64(5);
        // The fraction is dropped, not rounded down: -5.9 gives -5, where a floor would give -6.
        QTest::newRow("towards zero") << QByteArray("-5.9") << qint64(-5);
        // kMax is 2^63 - 1, which no double holds exactly; this value is one more, so it must be
        // held to kMax before any cast. -2^63 is itself a double and comes through unchanged.
        QTest::newRow("2^63 lies beyond") << QByteArray("9223372036854775808.0") << kMax;
        QTest::newRow("far beyond") << QByteArray("1e300") << kMax;
        QTest::newRow("-2^63 is the smallest") << QByteArray("-9223372036854775808.0") << kMin;
        QTest::newRow("far below") << QByteArray("-1e300") << kMin;
    }

    void integersOfReals()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, integer);
        const JsonValue v = parse(json.constData());
        // Keeps each row on the road for reals: a number written without a point or exponent could
        // be stored as an integer and prove nothing here.
        QVERIFY(v.isReal());
        QCOMPARE(v.toInteger(), integer);
    }

    void firstPresentAliasSkipsNull()
    {
        const JsonValue o = parse(R"({"a":null,"b":2,"c":3})");
        // "a" is there but null, so the search goes on to "b" and stops there: 2, not 3.
        QCOMPARE(read::first(o, {"a", "b", "c"}).toInteger(), 2);
        // When the only alias present is null the result is missing, not the null itself, so
        // callers have one case to test. An array, which has no members, ends the same way.
        QVERIFY(read::first(o, {"x", "a"}).isMissing());
        QVERIFY(read::first(parse("[1]"), {"a"}).isMissing());
    }

    void textForm_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text"); // null: none
        QTest::newRow("string") << QByteArray(R"({"v":"DT-1"})") << "DT-1";
        QTest::newRow("whole number") << QByteArray(R"({"v":5})") << "5";
        // The text keeps the mark of a real: 5.0 gives "5.0" while 5 gives "5", so the two stay
        // different texts.
        QTest::newRow("real written as 5.0") << QByteArray(R"({"v":5.0})") << "5.0";
        QTest::newRow("real") << QByteArray(R"({"v":2.5})") << "2.5";
        QTest::newRow("large real in full") << QByteArray(R"({"v":1000000.0})") << "1000000.0";
        QTest::newRow("small real in full") << QByteArray(R"({"v":0.0001})") << "0.0001";
        QTest::newRow("shortest digits") << QByteArray(R"({"v":0.1})") << "0.1";
        QTest::newRow("huge real as an exponent") << QByteArray(R"({"v":1e21})") << "1e+21";
        QTest::newRow("negative") << QByteArray(R"({"v":-40213})") << "-40213";
        QTest::newRow("boolean") << QByteArray(R"({"v":true})") << "true";
        // A byte order mark at the start is a character of the text, escaped or not.
        QTest::newRow("initial U+FEFF escaped")
            << QByteArray(R"({"v":"\ufeffDT-1"})") << QStringLiteral("\uFEFFDT-1");
        // The bytes EF BB BF are U+FEFF in UTF-8, here unescaped. The text after them begins with
        // "m" because a hex escape in C++ swallows every hex digit that follows, as the "D" of
        // "DT-1" would be.
        QTest::newRow("initial U+FEFF twice")
            << QByteArray("{\"v\":\"\xef\xbb\xbf\xef\xbb\xbfms\"}") << QStringLiteral("\uFEFF\uFEFFms");
        QTest::newRow("null") << QByteArray(R"({"v":null})") << QString();
        QTest::newRow("missing") << QByteArray(R"({})") << QString();
    }

    void textForm()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        const auto form = read::textForm(parse(json.constData())["v"]);
        // A null QString in the row stands for no text at all; an empty but non-null one would
        // still demand a value.
        QCOMPARE(form.has_value(), !text.isNull());
        if (form)
            QCOMPARE(*form, text);
    }

    void numbers()
    {
        const JsonValue o = parse(R"({"i":12,"r":12.75,"s":" 3.5 ","w":"7","bad":"x","whole":4.0,)"
                                  R"("huge":1e308,"hugeText":"-2e15","inf":"inf","top":1e15})");
        QCOMPARE(read::amount(o["i"]), 12.0);
        QCOMPARE(read::amount(o["r"]), 12.75);
        QCOMPARE(read::amount(o["s"]), 3.5);
        QCOMPARE(read::amount(o["bad"]), 0.0);
        // The second argument is what comes back when there is no usable amount. Passing -1 tells
        // that fallback apart from the default of 0.
        QCOMPARE(read::amount(o["missing"], -1), -1.0);
        // A finite number can still be too large for an amount: 1e308 and the text "-2e15" give
        // the fallback, while 1e15 below is still accepted.
        QCOMPARE(read::amount(o["huge"], -1), -1.0);
        QCOMPARE(read::amount(o["hugeText"], -1), -1.0);
        QCOMPARE(read::amount(o["inf"], -1), -1.0);
        QCOMPARE(read::amount(o["top"]), 1e15);
        QCOMPARE(read::wholeNumber(o["w"]), std::optional<qint64>(7));
        QCOMPARE(read::wholeNumber(o["whole"]), std::optional<qint64>(4));
        // A fraction is refused, not cut off as toInteger() does: 12.75 gives none, while 4.0
        // above gives 4.
        QCOMPARE(read::wholeNumber(o["r"]), std::nullopt);
    }

    void flags_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<int>("flag"); // -1 none, 0 false, 1 true
        QTest::newRow("true") << QByteArray(R"({"v":true})") << 1;
        QTest::newRow("TRUE text") << QByteArray(R"({"v":"TRUE"})") << 1;
        QTest::newRow("False text") << QByteArray(R"({"v":"False"})") << 0;
        // Case is ignored but blanks are not trimmed, unlike in amount(), where " 3.5 " reads as
        // 3.5.
        QTest::newRow("padded text") << QByteArray(R"({"v":" true"})") << -1;
        QTest::newRow("one is no flag") << QByteArray(R"({"v":1})") << -1;
        QTest::newRow("yes") << QByteArray(R"({"v":"yes"})") << -1;
    }

    void flags()
    {
        QFETCH(QByteArray, json);
        QFETCH(int, flag);
        const auto f = read::flag(parse(json.constData())["v"]);
        // Folds the three outcomes into one int, so that an absent flag can't pass for false.
        QCOMPARE(f.has_value() ? int(*f) : -1, flag);
    }

    void refIds()
    {
        QCOMPARE(read::refId(parse(R"({"v":"c1"})")["v"]), QStringLiteral("c1"));
        QCOMPARE(read::refId(parse(R"({"v":{"_id":"c2"}})")["v"]), QStringLiteral("c2"));
        // With both names present "id" wins over "_id".
        QCOMPARE(read::refId(parse(R"({"v":{"id":"c3","_id":"x"}})")["v"]), QStringLiteral("c3"));
        QCOMPARE(read::refId(parse(R"({"v":42})")["v"]), QString());
        QCOMPARE(read::refId(parse(R"({})")["v"]), QString());
        // An object must carry a usable id: one without it, or with a number as its id, throws. A
        // bare number or a missing value only gives an empty text.
        QVERIFY_THROWS_EXCEPTION(ReadError, read::refId(parse(R"({"v":{"name":"no id"}})")["v"]));
        QVERIFY_THROWS_EXCEPTION(ReadError, read::refId(parse(R"({"v":{"id":7}})")["v"]));
    }

    void instants_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<qint64>("ms"); // -1: none
        const qint64 base = QDateTime(QDate(2026, 12, 16), QTime(10, 30), Qt::UTC).toMSecsSinceEpoch();
        QTest::newRow("Z") << QByteArray(R"({"v":"2026-12-16T10:30:00Z"})") << base;
        QTest::newRow("fraction") << QByteArray(R"({"v":"2026-12-16T10:30:00.250Z"})") << base + 250;
        // Digits past the millisecond are cut, not rounded: .250999 gives 250, not 251.
        QTest::newRow("microseconds") << QByteArray(R"({"v":"2026-12-16T10:30:00.250999Z"})") << base + 250;
        // The offset is subtracted to reach UTC: 15:30 at +05:00 is 10:30Z. In the next row 05:30
        // at -0500 gains five hours and gives the same instant.
        QTest::newRow("offset") << QByteArray(R"({"v":"2026-12-16T15:30:00+05:00"})") << base;
        QTest::newRow("offset without colon") << QByteArray(R"({"v":"2026-12-16T05:30-0500"})") << base;
        QTest::newRow("blank separator, no seconds") << QByteArray(R"({"v":"2026-12-16 10:30Z"})") << base;
        QTest::newRow("seconds") << QByteArray(R"({"v":1797417000})") << base;
        // The unit of a whole number follows from its size. 9999999999 is the last one taken as
        // seconds and is multiplied by 1000; the next number up is already milliseconds and stays
        // as it is.
        QTest::newRow("9999999999 is seconds") << QByteArray(R"({"v":9999999999})") << 9999999999000LL;
        QTest::newRow("10000000000 is milliseconds") << QByteArray(R"({"v":10000000000})") << 10000000000LL;
        QTest::newRow("empty text") << QByteArray(R"({"v":""})") << qint64(-1);
        QTest::newRow("not a date") << QByteArray(R"({"v":"yesterday"})") << qint64(-1);
        QTest::newRow("month 13") << QByteArray(R"({"v":"2026-13-01"})") << qint64(-1);
        // Only whole numbers count as times: a real gives none, even where its whole part would be
        // a valid one.
        QTest::newRow("a real") << QByteArray(R"({"v":1797417000.5})") << qint64(-1);
        QTest::newRow("a boolean") << QByteArray(R"({"v":true})") << qint64(-1);
    }

    void instants()
    {
        QFETCH(QByteArray, json);
        QFETCH(qint64, ms);
        const auto t = read::instant(parse(json.constData())["v"]);
        // -1 marks a row without an instant, so no row can expect the millisecond just before the
        // epoch.
        QCOMPARE(t.has_value(), ms != -1);
        if (t)
            QCOMPARE(t->toMSecsSinceEpoch(), ms);
    }

    void zonelessTextIsLocalTime()
    {
        const auto t = read::instant(parse(R"({"v":"2026-12-16"})")["v"]);
        QVERIFY(t);
        QCOMPARE(*t, QDateTime(QDate(2026, 12, 16), QTime(0, 0), Qt::LocalTime));
        // Comparing two QDateTimes compares instants only, so the local time spec needs a check of
        // its own.
        QCOMPARE(t->timeSpec(), Qt::LocalTime);
        const auto u = read::instant(parse(R"({"v":"2026-12-16T08:15:30"})")["v"]);
        QCOMPARE(*u, QDateTime(QDate(2026, 12, 16), QTime(8, 15, 30), Qt::LocalTime));
        // In this test's zone (New York) the same wall time in UTC is another instant.
        QVERIFY(*u != QDateTime(QDate(2026, 12, 16), QTime(8, 15, 30), Qt::UTC));
    }

    void instantsBeyondTheBoundFailTheRead()
    {
        // The bound itself, 100,000,000 days from the epoch in milliseconds, is still accepted;
        // one more throws ReadError instead of giving none as unreadable text does.
        QVERIFY(read::instant(parse(R"({"v":8640000000000000})")["v"]).has_value());
        QVERIFY_THROWS_EXCEPTION(ReadError, read::instant(parse(R"({"v":8640000000000001})")["v"]));
        // Negative numbers of this size are read as seconds: -8640000000000 times 1000 is exactly
        // the lower bound, and one second further is past it.
        QVERIFY_THROWS_EXCEPTION(ReadError, read::instant(parse(R"({"v":-8640000000001})")["v"]));
        QVERIFY(read::instant(parse(R"({"v":-8640000000000})")["v"]).has_value());
    }
};

// Gives a main() with a QCoreApplication, so no display is needed. The moc output included after
// it holds the meta-object code through which QtTest finds the slots by name.
QTEST_GUILESS_MAIN(TestJsonRead)
#include "tst_jsonread.moc"
