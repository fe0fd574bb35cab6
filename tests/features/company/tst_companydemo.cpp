// Creating a company against the reference service: the owner signs in,
// creates a company, sees its join code in the overview and copies it.
#include "DemoSession.h"
#include "features/company/CompanyOverview.h"
#include "features/company/qml/CompanyOverviewView.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::company;
using tarnvale::awaitBlocking;
using test::DemoSession;

// Takes one owner through creating a company against a running reference service. The scope
// controller does the requests and holds the selection, and the view built on the same controller
// is read for the counts, the card and the copied code. The steps depend on each other: the first
// refresh gives the starting count, and the second has to come after the creation.
class TestCompanyDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void createSeeAndCopyTheJoinCode()
    {
        DemoSession demo(2);
        QVERIFY2(demo.ok(), "set TARNVALE_SERVICE_BIN to the reference service");
        ScopeController &scope = demo.context().scope();
        CompanyOverviewView view(scope, [] { return nullptr; });

        awaitBlocking(scope.refresh(true));
        QVERIFY2(!scope.state().errorMessage, qPrintable(scope.state().errorMessage.value_or(QString())));
        // The service brings its own companies, so the test compares with this count and not with
        // a fixed number.
        const int before = view.companyCount();
        QVERIFY(before > 0);
        QVERIFY(view.branchCount() > 0);

        // The blanks around the name must be gone from the company that comes back.
        awaitBlocking(scope.createCompany(QStringLiteral("  Elite Foods  ")));
        QVERIFY2(!scope.state().errorMessage, qPrintable(scope.state().errorMessage.value_or(QString())));
        QCOMPARE(scope.state().selectedCompany->name, QStringLiteral("Elite Foods"));
        QCOMPARE(scope.state().selectedBranchId, store::SettingsStore::kAllBranches);
        const QString code = scope.state().selectedCompany->code;
        QVERIFY(!code.isEmpty());

        // The next refresh lists it once, with its code and no branch yet.
        awaitBlocking(scope.refreshUnlessRunning());
        QCOMPARE(view.companyCount(), before + 1);
        const QVariantMap card = view.companies().constLast().toMap();
        QCOMPARE(card.value("name").toString(), QStringLiteral("Elite Foods"));
        QCOMPARE(card.value("codeText").toString(), code);
        QCOMPARE(card.value("branchCountText").toString(), QStringLiteral("0 branches"));

        QCOMPARE(view.copyCode(code), QStringLiteral("Company code ") + code + QStringLiteral(" copied"));
        QCOMPARE(QGuiApplication::clipboard()->text(), code);
    }
};

// The clipboard belongs to QGuiApplication, so a core application would not do here.
QTEST_MAIN(TestCompanyDemo)
#include "tst_companydemo.moc"
