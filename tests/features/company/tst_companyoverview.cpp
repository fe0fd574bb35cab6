// The company overview's rules: which tills are live, the counts and their
// wording, the avatar, the company a branch belongs to, and the new
// company's name.
#include "features/company/CompanyOverview.h"

#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::company;

namespace {

// The clock of the tests below: every age is counted back from this fixed instant, so the results
// do not depend on when the tests run.
const QDateTime kNow = QDateTime::fromString(QStringLiteral("2026-03-14T12:00:00Z"), Qt::ISODate);
constexpr qint64 kMinute = 60 * 1000;

// A sale made agoMs before kNow; a negative age puts it in the future. The identifier can carry a
// second clock reading with its own age, so a row can let the two times disagree. Without idAgoMs
// the identifier stays as a new Sale has it.
sales::Sale saleAt(const QString &branchId, qint64 agoMs, bool fallback = false,
                   std::optional<qint64> idAgoMs = std::nullopt)
{
    sales::Sale s;
    s.labels.edit().branchId = branchId;
    s.createdAtMs = kNow.toMSecsSinceEpoch() - agoMs;
    s.createdAtIsFallback = fallback;
    if (idAgoMs) // an identifier that starts with a clock reading in milliseconds
        s.id = QString::number(kNow.toMSecsSinceEpoch() - *idAgoMs) + QStringLiteral("ABC");
    return s;
}

// The name is the identifier in capitals. A desktop of nullopt means the till has no identifier,
// which is a different input from an empty string; aRecentSaleMakesATillLive uses both.
Branch branch(const QString &id, const QString &companyId, std::optional<QString> desktop,
              qint64 lastSeenAgoMs)
{
    Branch b;
    b.id = id;
    b.name = id.toUpper();
    b.companyId = companyId;
    b.desktopId = desktop;
    b.lastSeenAt = kNow.addMSecs(-lastSeenAgoMs);
    return b;
}

} // namespace

// Qt Test runs each private slot as a test. A slot ending in _data fills a table first, and the
// slot of the same name then runs once per row, reading its columns with QFETCH. The function
// under test gets kNow as an argument where time matters.
class TestCompanyOverview : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // A sale counts from kNow back to ten minutes ago, that limit included. A creation time marked
    // as a fallback counts for nothing by itself, but a recent reading in the identifier is
    // enough, whatever the creation time says.
    void recentSale_data()
    {
        QTest::addColumn<QString>("branchId");
        QTest::addColumn<qint64>("createdAgo");
        QTest::addColumn<bool>("fallback");
        QTest::addColumn<qint64>("idAgo"); // -1: no time in the identifier
        QTest::addColumn<bool>("recent");
        QTest::newRow("five minutes ago") << "b1" << 5 * kMinute << false << qint64(-1) << true;
        QTest::newRow("exactly ten minutes") << "b1" << 10 * kMinute << false << qint64(-1) << true;
        QTest::newRow("eleven minutes ago") << "b1" << 11 * kMinute << false << qint64(-1) << false;
        // An age of -1000 ms is a creation time one second after kNow, which must not pass as
        // recent just because it is below the ten-minute limit.
        QTest::newRow("one second ahead") << "b1" << qint64(-1000) << false << qint64(-1) << false;
        QTest::newRow("time of reading stood in") << "b1" << qint64(0) << true << qint64(-1) << false;
        QTest::newRow("fallback, identifier recent") << "b1" << qint64(0) << true << 2 * kMinute << true;
        // The creation time is an hour old and fails, the identifier's reading is one minute old
        // and passes: one of the two is enough.
        QTest::newRow("old, identifier recent") << "b1" << 60 * kMinute << false << kMinute << true;
        QTest::newRow("old, identifier old") << "b1" << 60 * kMinute << false << 30 * kMinute << false;
        // One minute old would be recent, but without a branch there is no till to mark, so the
        // result must stay empty.
        QTest::newRow("no branch") << "" << kMinute << false << qint64(-1) << false;
    }

    void recentSale()
    {
        QFETCH(QString, branchId);
        QFETCH(qint64, createdAgo);
        QFETCH(bool, fallback);
        QFETCH(qint64, idAgo);
        QFETCH(bool, recent);
        const std::vector<sales::Sale> list{
            saleAt(branchId, createdAgo, fallback, idAgo < 0 ? std::nullopt : std::optional(idAgo))};
        QCOMPARE(recentSaleBranchIds(list, kNow).contains(branchId), recent);
        // The size catches what contains() cannot: an extra identifier in the result beside the
        // expected one.
        QCOMPARE(recentSaleBranchIds(list, kNow).size(), recent ? 1 : 0);
    }

    // A till last seen an hour ago is live when it sold five minutes ago;
    // the desktop line says so only when the till has a desktop identifier.
    void aRecentSaleMakesATillLive()
    {
        const std::vector<Company> companies{{"c1", "Harbour Foods", "AAAA"}};
        // Contact an hour ago is too old to be online and one minute ago is not, so only b3 is
        // live without the help of a sale.
        const std::vector<Branch> branches{
            branch("b1", "c1", QStringLiteral("D-7"), 60 * kMinute), // sold lately
            branch("b2", "c1", std::nullopt, 60 * kMinute), // sold lately, no desktop
            branch("b3", "c1", QStringLiteral("D-9"), kMinute), // online by contact
            branch("b4", "c1", QStringLiteral(""), 60 * kMinute), // offline
        };
        // Neither sale of b4 may count: the first is past ten minutes, and the second has the age
        // 0 only because its time is a fallback.
        const std::vector<sales::Sale> sales{saleAt("b1", 5 * kMinute), saleAt("b2", 5 * kMinute),
                                             saleAt("b4", 11 * kMinute), saleAt("b4", 0, true)};
        const CompanyOverview o = companyOverview(companies, branches, sales, kNow);
        QCOMPARE(o.branches.size(), size_t(4));
        QVERIFY(o.branches[0].live);
        QCOMPARE(o.branches[0].desktopLine, QStringLiteral("Desktop D-7 - recent sale"));
        QVERIFY(o.branches[1].live);
        QCOMPARE(o.branches[1].desktopLine, QString());
        QVERIFY(o.branches[2].live);
        // No "recent sale" ending here, because b3 is live by contact and not through a sale.
        QCOMPARE(o.branches[2].desktopLine, QStringLiteral("Desktop D-9"));
        QVERIFY(!o.branches[3].live);
        QCOMPARE(o.branches[3].desktopLine, QString());
        // b1 and b2 by their sales and b3 by contact make 3; the fourth till is the one offline.
        QCOMPARE(o.onlineCount, 3);
        QCOMPARE(o.offlineCount(), 1);
    }

    // Branch counts per company, their wording, the avatar and a branch of
    // a company that is not loaded.
    void companiesAndTheirBranches()
    {
        // The names cover blanks before the first letter and nothing but blanks. c2 also has no
        // branch pointing to it, for the count of 0.
        const std::vector<Company> companies{
            {"c1", "  elite foods", ""}, {"c2", "   ", "X"}, {"c3", "Solo", "Y"}};
        const std::vector<Branch> branches{
            branch("b1", "c1", std::nullopt, 60 * kMinute), branch("b2", "c1", std::nullopt, 60 * kMinute),
            branch("b3", "c3", std::nullopt, kMinute), branch("b4", "gone", std::nullopt, 60 * kMinute)};
        const CompanyOverview o = companyOverview(companies, branches, {}, kNow);
        QCOMPARE(o.companies.size(), size_t(3));
        // Only a count of 1 takes the singular; 0 is worded as a plural.
        QCOMPARE(o.companies[0].branchCountText, QStringLiteral("2 branches"));
        QCOMPARE(o.companies[0].initial, QStringLiteral("E"));
        QCOMPARE(o.companies[1].branchCountText, QStringLiteral("0 branches"));
        QCOMPARE(o.companies[1].initial, QStringLiteral("?"));
        QCOMPARE(o.companies[2].branchCountText, QStringLiteral("1 branch"));
        // The company name is passed on with its leading blanks, although the avatar's initial
        // skips them.
        QCOMPARE(o.branches[0].companyName, QStringLiteral("  elite foods"));
        QCOMPARE(o.branches[2].companyName, QStringLiteral("Solo"));
        QCOMPARE(o.branches[3].companyName, QStringLiteral("Unknown company"));
        QCOMPARE(o.onlineCount, 1);
        // The branch whose company is not loaded still counts: b1, b2 and b4 are offline.
        QCOMPARE(o.offlineCount(), 3);
    }

    void avatarInitial_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("initial");
        QTest::newRow("empty") << ""
                               << "?";
        QTest::newRow("blanks") << " \t "
                                << "?";
        QTest::newRow("leading blanks") << "  north"
                                        << "N";
        QTest::newRow("accented") << QStringLiteral("ärm") << QStringLiteral("Ä");
        // This character takes two UTF-16 units in a QString, so taking the first QChar would give
        // half a pair and no valid character.
        QTest::newRow("outside the BMP") << QStringLiteral("\U0001F600 Café") << QStringLiteral("\U0001F600");
        // The letter and its combining accent are two code points but one visible character; both
        // must be kept, with the letter in upper case.
        QTest::newRow("accent written after the letter")
            << QStringLiteral("e\u0301lan") << QStringLiteral("E\u0301");
    }

    void avatarInitial()
    {
        QFETCH(QString, name);
        QFETCH(QString, initial);
        // The namespace is needed: inside this class the bare name finds the test slot, which
        // hides the function under test.
        QCOMPARE(company::avatarInitial(name), initial);
    }

    void nameValidation_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("error");
        QTest::newRow("empty") << ""
                               << "Please enter a company name";
        QTest::newRow("only blanks") << "   "
                                     << "Please enter a company name";
        QTest::newRow("one letter in blanks") << "  a  "
                                              << "Company name is too short";
        // QString::size() is 2 for this one character, so a length check in UTF-16 units would let
        // it through.
        QTest::newRow("one character outside the BMP")
            << QStringLiteral(" \U0001F600 ") << "Company name is too short";
        // An empty error text means the name is accepted. Two characters are enough once the
        // blanks around them are gone.
        QTest::newRow("two letters in blanks") << "  ab  "
                                               << "";
    }

    void nameValidation()
    {
        QFETCH(QString, text);
        QFETCH(QString, error);
        QCOMPARE(companyNameError(text), error);
    }

    void cleanName_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("sent");
        QTest::newRow("blanks around") << "  ab \n"
                                       << "ab";
        QTest::newRow("at the limit") << QString(120, 'x') << QString(120, 'x');
        QTest::newRow("over the limit") << QString(130, 'x') << QString(120, 'x');
        // Cutting at 120 leaves 119 letters and a blank, so blanks have to be removed after the
        // cut as well as before it.
        QTest::newRow("blank at the cut") << QString(119, 'x') + QStringLiteral(" yz") << QString(119, 'x');
        // The limit counts whole characters: 119 letters and one pair are 120 characters but 121
        // UTF-16 units. A cut at 120 units would split the first pair.
        QTest::newRow("pair at the cut") << QString(119, 'x') + QStringLiteral("\U0001F600\U0001F600")
                                         << QString(119, 'x') + QStringLiteral("\U0001F600");
    }

    void cleanName()
    {
        QFETCH(QString, text);
        QFETCH(QString, sent);
        QCOMPARE(cleanCompanyName(text), sent);
    }
};

// Runs without a GUI application, as nothing here needs one. The moc file is included below
// because the Q_OBJECT class is declared in a .cpp file.
QTEST_GUILESS_MAIN(TestCompanyOverview)
#include "tst_companyoverview.moc"
