// What is new and what crosses a threshold: the rules behind the desktop
// notifications, over sequences of observations.
#include "features/alerts/AlertRules.h"
#include "features/data/Formats.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::alerts;

namespace {

// Every time in these tests is counted from this one UTC moment, so no result depends on the
// machine's clock. A step's "@11", for example, means 12:11.
const QDateTime kStart = QDateTime(QDate(2026, 12, 16), QTime(12, 0), Qt::UTC);

// The keys of the alerts of one observation, joined by blanks.
QString keysOf(const std::vector<Alert> &alerts)
{
    // The alerts keep the order the tracker gave them in, so the expected strings fix that order
    // too. No alerts join to an empty string, which is how the tables write silence.
    QStringList keys;
    for (const Alert &a : alerts)
        keys << a.key;
    return keys.join(QLatin1Char(' '));
}

// "a+" online, "a-" offline (by the flag), "a~N" last contact at minute N;
// "@M" observes at minute M.
std::vector<company::Branch> tills(const QString &step, QDateTime &now)
{
    std::vector<company::Branch> out;
    // Set anew on each call: a step without "@" is observed at minute 0, not at the time of the
    // step before.
    now = kStart;
    for (const QString &token : step.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1Char('@'))) {
            now = kStart.addSecs(token.mid(1).toInt() * 60);
            continue;
        }
        // A till's id is a single character, and the second character of the token picks the form.
        // Only one of lastSeenAt and isOnline is set; the other keeps its default, so each row
        // exercises one way of being offline.
        company::Branch b;
        b.id = token.left(1);
        b.name = QStringLiteral("Till ") + b.id.toUpper();
        if (token[1] == QLatin1Char('~'))
            b.lastSeenAt = kStart.addSecs(token.mid(2).toInt() * 60);
        else
            b.isOnline = token[1] == QLatin1Char('+');
        out.push_back(b);
    }
    return out;
}

// "r1:500" a refund of 500 at branch b; "=50" the threshold from here on.
std::vector<RefundSeen> refunds(const QString &step, double &above)
{
    std::vector<RefundSeen> out;
    for (const QString &token : step.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        if (token.startsWith(QLatin1Char('='))) {
            // Written through to the caller's variable, so the threshold lasts into later steps.
            // It holds for the whole observation, wherever in the step it stands.
            above = token.mid(1).toDouble();
            continue;
        }
        const QStringList parts = token.split(QLatin1Char(':'));
        // The first field joins branch and refund id, and it comes back in the alert's key:
        // "r2:300" gives "refund:b/r2".
        out.push_back({QStringLiteral("b/") + parts[0], parts[0], QStringLiteral("b"), QStringLiteral("SN-1"),
                       parts[1].toDouble()});
    }
    return out;
}

// "s1:o" an open shift; "s1:480:500" closed, counted 480, expected 500.
std::vector<sessions::ShiftSession> shifts(const QString &step)
{
    std::vector<sessions::ShiftSession> out;
    for (const QString &token : step.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        const QStringList parts = token.split(QLatin1Char(':'));
        sessions::ShiftSession s;
        s.id = parts[0];
        s.branchId = QStringLiteral("b");
        s.openedAt = kStart;
        // An open shift gets no closing time and no cash figures. A closed one gets all three but
        // no status, which stays at its default.
        if (parts[1] == QLatin1String("o")) {
            s.status = QStringLiteral("open");
        } else {
            s.closedAt = kStart.addSecs(3600);
            s.closingCash = parts[1].toDouble();
            s.expectedCash = parts[2].toDouble();
        }
        out.push_back(s);
    }
    return out;
}

// A step "!" starts that source again from a new baseline first.
bool resets(QString &step)
{
    // The mark is cut off in place, so this has to run before the step is split into tokens: "!a-"
    // becomes "a-".
    if (!step.startsWith(QLatin1Char('!')))
        return false;
    step.remove(0, 1);
    return true;
}

} // namespace

// Three of the tests run one AlertTracker per row through a sequence of observations, because what
// a step yields depends on the steps before it: the first observation, or the first after a reset,
// is a baseline that tells nothing. The others check the finished texts, how refunds are picked
// out of sales, and how typed amounts are read. Qt Test runs each test once for every row of the
// slot with the same name plus "_data".
class TestAlertRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A till is told only when it was seen online since the baseline and is now offline. The
    // number at the end of the key counts the times that till was told, so a second outage has a
    // key of its own.
    void tillsGoingOffline_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("history at start") << QStringList{"a- b+", "a- b+"} << QStringList{"", ""};
        QTest::newRow("goes offline, told once")
            << QStringList{"a+ b+", "a- b+", "a- b+"} << QStringList{"", "till:a:1", ""};
        QTest::newRow("each time it goes offline")
            << QStringList{"a+", "a-", "a+", "a-"} << QStringList{"", "till:a:1", "", "till:a:2"};
        QTest::newRow("offline at start, online, offline")
            << QStringList{"a-", "a+", "a-"} << QStringList{"", "", "till:a:1"};
        // The baseline is past here, yet n stays untold because it was never seen online.
        QTest::newRow("a new till first seen offline") << QStringList{"a+", "a+ n-"} << QStringList{"", ""};
        QTest::newRow("a new till seen online, then offline")
            << QStringList{"a+", "a+ n+", "a+ n-"} << QStringList{"", "", "till:n:1"};
        // The till's data stays the same and only the clock moves. Nine minutes after the last
        // contact it still counts as online, at eleven it is told as offline, and at twelve it is
        // not told again.
        QTest::newRow("its last contact grows old")
            << QStringList{"@0 a~0", "@9 a~0", "@11 a~0", "@12 a~0"} << QStringList{"", "", "till:a:1", ""};
        QTest::newRow("two at once") << QStringList{"a+ b+", "a- b-"} << QStringList{"", "till:a:1 till:b:1"};
        // Without the reset, the second step would give "till:a:1". With it, a is offline in the
        // new baseline and the third step has nothing to compare with.
        QTest::newRow("a new baseline forgets who was online")
            << QStringList{"a+", "!a-", "a-"} << QStringList{"", "", ""};
    }
    void tillsGoingOffline()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        AlertTracker tracker;
        // Each step needs its own entry in expected, even if that is an empty string.
        for (int i = 0; i < steps.size(); ++i) {
            QString step = steps[i];
            if (resets(step))
                tracker.resetTills();
            QDateTime now;
            // A statement of its own, because tills() sets now and C++ does not fix the order in
            // which arguments are evaluated.
            const auto branches = tills(step, now);
            QCOMPARE(keysOf(tracker.observeTills(branches, now)), expected[i]);
        }
    }

    void largeRefunds_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("history at start") << QStringList{"r1:500", "r1:500"} << QStringList{"", ""};
        QTest::newRow("a new large refund, told once")
            << QStringList{"r1:500", "r1:500 r2:300", "r1:500 r2:300"} << QStringList{"", "refund:b/r2", ""};
        // The comparison is strict: with the threshold at 100, a refund of 100 is silent and one
        // of 100.01 is told.
        QTest::newRow("at the amount is not above it")
            << QStringList{"", "r2:100", "r2:100 r3:100.01"} << QStringList{"", "", "refund:b/r3"};
        // A refund is judged once, when first seen. r2 at 60 was below 100 then, so lowering the
        // threshold to 50 does not bring it back; r3, also 60, is new and is told.
        QTest::newRow("a small one stays untold when the amount is lowered")
            << QStringList{"", "r2:60", "=50 r2:60", "=50 r2:60 r3:60"}
            << QStringList{"", "", "", "refund:b/r3"};
        QTest::newRow("a raised amount silences")
            << QStringList{"=1000", "=1000 r1:500"} << QStringList{"", ""};
        QTest::newRow("a new baseline is history again")
            << QStringList{"", "!r5:900", "r5:900 r6:900"} << QStringList{"", "", "refund:b/r6"};
        // An empty first observation is a baseline as well; otherwise both refunds would pass as
        // history.
        QTest::newRow("an empty baseline, then two")
            << QStringList{"", "r1:150 r2:250"} << QStringList{"", "refund:b/r1 refund:b/r2"};
    }
    void largeRefunds()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        AlertTracker tracker;
        // Declared outside the loop so that a "=" step changes it for the steps that follow.
        double above = 100;
        for (int i = 0; i < steps.size(); ++i) {
            QString step = steps[i];
            if (resets(step))
                tracker.resetRefunds();
            const auto seen = refunds(step, above);
            // No branch names are passed, as only the keys are compared here; wording() covers the
            // names.
            QCOMPARE(keysOf(tracker.observeRefunds(seen, above, {})), expected[i]);
        }
    }

    void cashVariances_data()
    {
        QTest::addColumn<QStringList>("steps");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("history at start") << QStringList{"s1:400:500", "s1:400:500"} << QStringList{"", ""};
        // What counts is the closing, not the shift: s1 was in the baseline while open, so closing
        // 30 short, beyond the 20 allowed, is news, and only once.
        QTest::newRow("open at start, closes short")
            << QStringList{"s1:o", "s1:470:500", "s1:470:500"} << QStringList{"", "shift:b/s1", ""};
        QTest::newRow("over counts too") << QStringList{"", "s3:525:500"} << QStringList{"", "shift:b/s3"};
        QTest::newRow("within the amount") << QStringList{"", "s2:490:500"} << QStringList{"", ""};
        // Differences of exactly 20, one short and one over, are both silent.
        QTest::newRow("at the amount is not beyond it")
            << QStringList{"", "s2:480:500 s3:520:500"} << QStringList{"", ""};
        QTest::newRow("an open shift is not counted yet") << QStringList{"", "s4:o"} << QStringList{"", ""};
        QTest::newRow("a new baseline is history again")
            << QStringList{"s1:o", "!s1:300:500", "s1:300:500"} << QStringList{"", "", ""};
    }
    void cashVariances()
    {
        QFETCH(QStringList, steps);
        QFETCH(QStringList, expected);
        AlertTracker tracker;
        for (int i = 0; i < steps.size(); ++i) {
            QString step = steps[i];
            if (resets(step))
                tracker.resetShifts();
            QCOMPARE(keysOf(tracker.observeShifts(shifts(step), 20)), expected[i]);
        }
    }

    // What each notification says, and the screen a click opens.
    void wording_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("search");
        // The expected time goes through the same formatter and local conversion as the till's
        // last contact, so the row holds in any time zone.
        QTest::newRow("till") << int(AlertKind::tillOffline) << "Till offline"
                              << QStringLiteral("Quay Street has stopped reporting (last contact %1).")
                                     .arg(data::timeText(kStart.toLocalTime()))
                              << "/company"
                              << "";
        // The search text is the refund's own id; the other two kinds leave it empty.
        QTest::newRow("refund") << int(AlertKind::largeRefund) << "Large refund"
                                << "1,250.50 refunded at Quay Street (SN-42)."
                                << "/sales"
                                << "r";
        QTest::newRow("shift")
            << int(AlertKind::cashVariance) << "Cash variance"
            << "A shift of Ana at Quay Street closed 30.00 short (counted 470.00, expected "
               "500.00)."
            << "/sessions"
            << "";
    }
    void wording()
    {
        QFETCH(int, kind);
        AlertTracker tracker;
        std::vector<Alert> alerts;
        if (kind == int(AlertKind::tillOffline)) {
            // Filled by position, so it follows the order of Branch's fields.
            company::Branch b{"b1",         "Quay Street",       "c1", std::nullopt, std::nullopt,
                              std::nullopt, kStart.toLocalTime()};
            // This makes the baseline, one minute after the last contact and so online. Ten
            // minutes later the same data reads as offline.
            tracker.observeTills({b}, kStart.addSecs(60));
            alerts = tracker.observeTills({b}, kStart.addSecs(11 * 60));
        } else if (kind == int(AlertKind::largeRefund)) {
            // The empty baseline has to come first, or the refund itself would be taken as
            // history.
            tracker.observeRefunds({}, 100, {});
            alerts = tracker.observeRefunds({{"b1/r", "r", "b1", "SN-42", 1250.5}}, 100,
                                            {{"b1", "Quay Street"}});
        } else {
            auto shift = shifts("s1:470:500");
            shift[0].cashierName = QStringLiteral("Ana");
            shift[0].branchName = QStringLiteral("Quay Street");
            tracker.observeShifts({}, 20);
            alerts = tracker.observeShifts(shift, 20);
        }
        // Checked before alerts[0] is read; a failed QCOMPARE leaves the test.
        QCOMPARE(alerts.size(), size_t(1));
        QCOMPARE(int(alerts[0].kind), kind);
        QTEST(alerts[0].title, "title");
        QTEST(alerts[0].body, "body");
        QTEST(alerts[0].route, "route");
        QTEST(alerts[0].search, "search");
    }

    // Either the identifier or the status is enough to make a refund. The amount comes out
    // positive, and is the larger in size of total and totalRefund: 0 and -240 give 240.
    void refundsAmongSales_data()
    {
        QTest::addColumn<QString>("id");
        QTest::addColumn<QString>("status");
        QTest::addColumn<double>("total");
        QTest::addColumn<double>("totalRefund");
        QTest::addColumn<double>("amount"); // -1: not a refund
        QTest::newRow("a sale") << "s1"
                                << "" << 500.0 << 0.0 << -1.0;
        QTest::newRow("refund by its identifier") << "refund-7"
                                                  << "" << -120.0 << 0.0 << 120.0;
        QTest::newRow("refund by its status") << "s2"
                                              << "Refunded" << 80.0 << 0.0 << 80.0;
        QTest::newRow("its refund figure is larger") << "refund-8"
                                                     << "" << 0.0 << -240.0 << 240.0;
    }
    void refundsAmongSales()
    {
        QFETCH(QString, id);
        QFETCH(QString, status);
        QFETCH(double, amount);
        sales::Sale sale;
        sale.id = id;
        sale.labels.edit().branchId = QStringLiteral("b1");
        sale.setSerialNumber(42);
        QFETCH(double, total);
        QFETCH(double, totalRefund);
        sale.setTotal(total);
        sale.setTotalRefund(totalRefund);
        if (!status.isEmpty())
            sale.labels.edit().saleStatus = status;
        // An ordinary sale goes first in the list, so a single result also shows that it was
        // passed over.
        sales::Sale plain;
        plain.id = QStringLiteral("other");
        plain.setTotal(999);
        const auto found = refundsIn({plain, sale});
        if (amount < 0) {
            QVERIFY(found.empty());
            return;
        }
        QCOMPARE(found.size(), size_t(1));
        QCOMPARE(found[0], (RefundSeen{"b1/" + id, id, "b1", "SN-42", amount}));
    }

    // Commas are accepted only where they group thousands, and at most two decimals are read. The
    // upper limit of a billion is itself allowed, one cent more is refused. Zero is a valid
    // amount, which is why refusal is marked with -1.
    void amountsTyped_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("amount"); // -1: refused
        QTest::newRow("whole") << "150" << 150.0;
        QTest::newRow("cents") << "150.5" << 150.5;
        QTest::newRow("grouped") << "1,200.00" << 1200.0;
        QTest::newRow("blanks around") << " 20 " << 20.0;
        QTest::newRow("no whole part") << ".5" << 0.5;
        QTest::newRow("a point and nothing") << "7." << 7.0;
        QTest::newRow("zero") << "0" << 0.0;
        QTest::newRow("a billion") << "1000000000" << 1e9;
        QTest::newRow("empty") << "" << -1.0;
        QTest::newRow("words") << "lots" << -1.0;
        QTest::newRow("negative") << "-5" << -1.0;
        QTest::newRow("three decimals") << "1.234" << -1.0;
        QTest::newRow("misgrouped") << "12,34" << -1.0;
        QTest::newRow("an exponent") << "1e3" << -1.0;
        QTest::newRow("over a billion") << "1000000000.01" << -1.0;
        QTest::newRow("a currency sign") << "$20" << -1.0;
    }
    void amountsTyped()
    {
        QFETCH(QString, text);
        QFETCH(double, amount);
        const auto read = amountFromInput(text);
        // A refused text must give an empty optional, not zero. value_or lets the failure message
        // be built whether or not there is a value.
        if (amount < 0)
            QVERIFY2(!read, qPrintable(QString::number(read.value_or(0))));
        else
            QCOMPARE(read, std::optional<double>(amount));
    }
};

// Runs without a GUI application, since the rules need no window. The moc include below is needed
// because the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(TestAlertRules)
#include "tst_alertrules.moc"
