// The scope against the scripted service: requests, stored keys, stale
// identifiers, failures, labels.
#include "AppFixture.h"
#include "features/company/ScopeController.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnvale;
using namespace tarnvale::company;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ScriptedReply;

namespace {

// Appears both as the stored branch key and as selectedBranchId in the state, so the tests compare
// the two against the same value.
const QString kAll = store::SettingsStore::kAllBranches;

// Counts exact matches of the path with the "/api/v1" prefix added. The query is not part of the
// recorded path, so branch requests for different companies are counted together.
int requestsTo(const AppFixture &f, const QString &path)
{
    int n = 0;
    for (const auto &r : f.server.requests())
        n += r.path == QStringLiteral("/api/v1") + path ? 1 : 0;
    return n;
}

// Tests call this again halfway through to change what the next load or refresh receives.
void serveCompanies(AppFixture &f, const QByteArray &json)
{
    f.server.on("GET", QStringLiteral("/mobile/companies"), ScriptedReply::json(200, json));
}

// Branches by company id, from the query.
void serveBranches(AppFixture &f, QMap<QString, QByteArray> byCompany)
{
    // The map is captured by value because the handler runs long after this function has returned.
    // The company id is taken from the first query pair, whatever its name. A body of "fail"
    // stands for a 500 answer, and a company missing from the map gets a 404.
    f.server.otherwise([byCompany](const test::RecordedRequest &r) {
        if (r.path == QLatin1String("/api/v1/mobile/branches")) {
            const QString id = r.query.value(0).second;
            if (byCompany.contains(id))
                return byCompany.value(id) == "fail"
                    ? ScriptedReply::json(500, R"({"message":"Branches unavailable"})")
                    : ScriptedReply::json(200, byCompany.value(id));
        }
        return ScriptedReply::json(404, R"({"message":"Not found"})");
    });
}

const QByteArray kOneCompany = R"([{"id":"c1","name":"Harbour Foods","code":"AAAA2222"}])";
const QByteArray kTwoCompanies
    = R"([{"id":"c1","name":"Harbour Foods"},{"_id":"c2","name":"Northside Bakery"}])";
// Mixes the accepted spellings, id and _id, and companyId as text or as an object, so the scope
// tests pass through the alias reading too.
const QByteArray kC1Branches
    = R"([{"id":"b1","name":"Quay Street","companyId":"c1"},{"_id":"b2","name":"Market Hall","companyId":{"_id":"c1"}}])";
const QByteArray kC2Branches = R"([{"id":"b3","name":"Main Street","companyId":"c2"}])";

} // namespace

class TestScopeController : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Choosing A, then B while A's branches are still on their way: A's
    // answer arrives last and must not land under B.
    void aSlowerChoiceOvertakenByANewerOneIsDropped()
    {
        AppFixture f;
        serveCompanies(f, kTwoCompanies);
        // Company c1 answers after 300 ms and c2 at once, so the answer to the earlier choice
        // arrives last.
        f.server.otherwise([](const test::RecordedRequest &r) {
            const QString id = r.query.value(0).second;
            return id == QLatin1String("c1") ? ScriptedReply::json(200, kC1Branches).after(300)
                                             : ScriptedReply::json(200, kC2Branches);
        });
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        // Copies, not references into the state, because the state changes while the two choices
        // are running.
        const Company a = scope.state().companies.at(0);
        const Company b = scope.state().companies.at(1);
        // Kept without waiting, so that the second choice is made while this one is still pending.
        auto first = scope.selectCompany(a);
        awaitBlocking(scope.selectCompany(b));
        // Waits until the late answer has been dealt with. Without this the checks could pass
        // simply because c1's branches had not arrived yet.
        awaitBlocking(std::move(first));
        QCOMPARE(scope.state().selectedCompany->id, QStringLiteral("c2"));
        QCOMPARE(scope.state().branches.size(), size_t(1));
        QCOMPARE(scope.state().branches.front().id, QStringLiteral("b3"));
        QVERIFY(!scope.state().isLoading);
        QCOMPARE(f.settings().loadCompanyId(), QStringLiteral("c2"));
    }

    // A refresh (the company screen opened, a tick) and a choice in flight
    // at the same time: both land, in either order of arrival.
    void aRefreshAndAChoiceDoNotSilenceEachOther_data()
    {
        QTest::addColumn<bool>("refreshFirst");
        QTest::newRow("the choice's branches arrive last") << true;
        QTest::newRow("the refresh arrives last") << false;
    }

    void aRefreshAndAChoiceDoNotSilenceEachOther()
    {
        QFETCH(bool, refreshFirst);
        AppFixture f;
        serveCompanies(f, kOneCompany);
        int branchAnswers = 0;
        f.server.otherwise([&](const test::RecordedRequest &) {
            // The first /mobile/branches request is the choice's.
            const bool choice = branchAnswers++ == 0;
            // With refreshFirst true the choice's request is held for 300 ms and the refresh's is
            // answered at once. With false it is the other way round: the choice compares unequal
            // and gets 0, later requests get 300.
            return ScriptedReply::json(200, kC1Branches).after(choice == refreshFirst ? 300 : 0);
        });
        ScopeController &scope = f.context->scope();
        auto load = scope.loadCompanies(); // selects the only company
        // Requests are told apart by their order alone, so the refresh may start only after the
        // choice's request has reached the server.
        QTRY_COMPARE(branchAnswers, 1);
        awaitBlocking(scope.refresh(true));
        awaitBlocking(std::move(load));
        QTRY_VERIFY(!scope.state().isLoading);
        QCOMPARE(scope.state().selectedCompany->id, QStringLiteral("c1"));
        QCOMPARE(scope.state().branches.size(), size_t(2));
        // A refresh fills allBranches and the choice fills branches, so both sizes being 2 shows
        // that neither answer was thrown away.
        QCOMPARE(scope.state().allBranches.size(), size_t(2));
        QCOMPARE(scope.state().selectedBranchId, kAll);
        QCOMPARE(f.settings().loadBranchId(), kAll);
    }

    // With a single company there is nothing to choose: loading selects it with all its branches,
    // and writes both keys to the settings.
    void oneCompanyIsSelectedWithoutAChoice()
    {
        AppFixture f;
        serveCompanies(f, kOneCompany);
        serveBranches(f, {{"c1", kC1Branches}});
        ScopeController &scope = f.context->scope();
        QSignalSpy keys(&scope, &ScopeController::scopeKeyChanged);
        awaitBlocking(scope.loadCompanies());
        QCOMPARE(scope.state().selectedCompany->id, QStringLiteral("c1"));
        QCOMPARE(scope.state().branches.size(), size_t(2));
        QCOMPARE(scope.state().selectedBranchId, kAll);
        QVERIFY(!scope.state().isLoading);
        QCOMPARE(f.settings().loadCompanyId(), QStringLiteral("c1"));
        QCOMPARE(f.settings().loadBranchId(), kAll);
        QCOMPARE(scope.scopeLabel(), QStringLiteral("Harbour Foods - All branches"));
        // A lower bound on purpose: the test does not fix how many intermediate changes of the key
        // one load may announce.
        QVERIFY(keys.count() >= 1);
        QCOMPARE(scope.effectiveBranchId(), kAll);
    }

    void twoCompaniesWaitForAChoice()
    {
        AppFixture f;
        serveCompanies(f, kTwoCompanies);
        serveBranches(f, {{"c1", kC1Branches}, {"c2", kC2Branches}});
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        QCOMPARE(scope.state().companies.size(), size_t(2));
        QVERIFY(!scope.state().selectedCompany);
        // Branches are requested for a selected company, and here neither a choice nor a stored
        // key selects one, so the load stops after the companies.
        QCOMPARE(requestsTo(f, QStringLiteral("/mobile/branches")), 0);
        QCOMPARE(scope.scopeLabel(), QStringLiteral("Select company and branch"));
        QCOMPARE(scope.effectiveBranchId(), std::nullopt);
    }

    void storedChoiceIsRestoredAndStaleOnesWait()
    {
        AppFixture f;
        serveCompanies(f, kTwoCompanies);
        serveBranches(f, {{"c1", kC1Branches}, {"c2", kC2Branches}});
        // Both keys must be stored before loadCompanies runs, since the load matches them against
        // the companies and branches it receives.
        awaitBlocking(f.settings().saveCompanyId(QStringLiteral("c2")));
        awaitBlocking(f.settings().saveBranchId(QStringLiteral("b3")));
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        QCOMPARE(scope.state().selectedCompany->id, QStringLiteral("c2"));
        QCOMPARE(scope.state().selectedBranch->name, QStringLiteral("Main Street"));
        QCOMPARE(scope.scopeLabel(), QStringLiteral("Northside Bakery - Main Street"));

        // Switching company keeps the stored branch of the other company: not complete.
        awaitBlocking(scope.selectCompany(scope.state().companies[0]));
        QVERIFY(!scope.state().selectedBranch);
        QCOMPARE(scope.state().selectedBranchId, QStringLiteral("b3"));
        QCOMPARE(scope.scopeLabel(), QStringLiteral("Harbour Foods - Select branch"));
        // Index 1 is b2 in c1's list. Choosing it completes the scope again and replaces b3, the
        // key left over from the other company.
        awaitBlocking(scope.selectBranch(scope.state().branches[1]));
        QCOMPARE(f.settings().loadBranchId(), QStringLiteral("b2"));
        QCOMPARE(scope.scopeLabel(), QStringLiteral("Harbour Foods - Market Hall"));
    }

    // The stored id matches neither company, and with two left there is no single one to fall back
    // on. Nothing is selected, and the stored key is kept as it was.
    void deletedCompanyWithTwoLeft()
    {
        AppFixture f;
        serveCompanies(f, kTwoCompanies);
        serveBranches(f, {});
        awaitBlocking(f.settings().saveCompanyId(QStringLiteral("gone")));
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        QVERIFY(!scope.state().selectedCompany);
        QCOMPARE(f.settings().loadCompanyId(), QStringLiteral("gone"));
        QCOMPARE(scope.effectiveBranchId(), kAll); // the loaders still answer from the stored keys
    }

    void failuresAreRecordedAndKeepWhatWasShown()
    {
        AppFixture f;
        serveCompanies(f, kTwoCompanies);
        // Company c1 answers properly and c2 fails. The refresh publishes no partial result:
        // allBranches stays empty instead of holding c1's two branches.
        serveBranches(f, {{"c1", kC1Branches}, {"c2", "fail"}});
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        awaitBlocking(scope.refresh(true));
        QCOMPARE(scope.state().errorMessage,
                 QStringLiteral("ApiException: Branches unavailable (Status: 500)"));
        QVERIFY(scope.state().allBranches.empty());
        QCOMPARE(scope.state().companies.size(), size_t(2));
        QVERIFY(!scope.state().isLoading);

        serveCompanies(f, R"([{"id":"c1"}])"); // no name: the record is rejected
        awaitBlocking(scope.loadCompanies());
        QVERIFY(scope.state().errorMessage.has_value());
        // This answer has status 200 and fails when its records are read, so the message does not
        // start with ApiException. The two companies loaded earlier stay in the state.
        QVERIFY(!scope.state().errorMessage->startsWith(QStringLiteral("ApiException")));
        QCOMPARE(scope.state().companies.size(), size_t(2));
    }

    void refreshJoinsEveryCompanysBranches()
    {
        AppFixture f;
        serveCompanies(f, kTwoCompanies);
        serveBranches(f, {{"c1", kC1Branches}, {"c2", kC2Branches}});
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        awaitBlocking(scope.selectCompany(scope.state().companies[1]));
        // Clears what the load and the choice asked, so that the count below covers the refresh
        // alone: one branches request for each of the two companies.
        f.server.clearRequests();
        awaitBlocking(scope.refresh(false));
        QCOMPARE(scope.state().allBranches.size(), size_t(3));
        // The joined list follows the order of the companies: b1 and b2 from c1, then b3 from c2.
        // The selected company's own list keeps its single branch.
        QCOMPARE(scope.state().allBranches[0].id, QStringLiteral("b1"));
        QCOMPARE(scope.state().allBranches[2].id, QStringLiteral("b3"));
        QCOMPARE(scope.state().branches.size(), size_t(1));
        QCOMPARE(requestsTo(f, QStringLiteral("/mobile/branches")), 2);

        // An empty list is a valid answer, unlike a failure, so it does replace the old branches.
        // With no companies there is nothing more to ask, which leaves a single request.
        serveCompanies(f, "[]");
        f.server.clearRequests();
        awaitBlocking(scope.refresh(false));
        QCOMPARE(f.server.requests().size(), 1);
        QVERIFY(scope.state().allBranches.empty());
    }

    void effectiveBranchId_data()
    {
        QTest::addColumn<QString>("company"); // null: not stored
        QTest::addColumn<QString>("branch");
        QTest::addColumn<QString>("effective"); // null: none
        QTest::newRow("branch stored") << "c1"
                                       << "b1"
                                       << "b1";
        // An empty branch key counts as all branches as long as a company is stored. With the
        // company empty as well, there is no effective branch.
        QTest::newRow("empty branch, company set") << "c1"
                                                   << "" << kAll;
        QTest::newRow("both empty") << ""
                                    << "" << QString();
        QTest::newRow("nothing stored") << QString() << QString() << QString();
    }

    void effectiveBranchId()
    {
        QFETCH(QString, company);
        QFETCH(QString, branch);
        QFETCH(QString, effective);
        AppFixture f;
        // Tests for null and not for empty, so that "both empty" really saves two empty keys while
        // "nothing stored" saves none.
        if (!company.isNull())
            awaitBlocking(f.settings().saveCompanyId(company));
        if (!branch.isNull())
            awaitBlocking(f.settings().saveBranchId(branch));
        // Nothing has been loaded at this point, so the answer can come from the stored keys
        // alone.
        const auto id = f.context->scope().effectiveBranchId();
        QCOMPARE(id.has_value(), !effective.isNull());
        if (id)
            QCOMPARE(*id, effective);
    }

    void companyBranchIdsFollowTheStoredCompany()
    {
        AppFixture f;
        serveBranches(f, {{"c1", kC1Branches}});
        ScopeController &scope = f.context->scope();
        // Without a stored company the result is empty and the server is not asked at all.
        QVERIFY(awaitBlocking(scope.companyBranchIds()).empty());
        QCOMPARE(f.server.requests().size(), 0);
        awaitBlocking(f.settings().saveCompanyId(QStringLiteral("c1")));
        // No company is selected in the state here; the stored key alone decides whose branches
        // are fetched. The ids keep the order of the answer.
        QCOMPARE(awaitBlocking(scope.companyBranchIds()), (std::vector<QString>{"b1", "b2"}));
    }

    void resetAndClearCompany()
    {
        AppFixture f;
        serveCompanies(f, kOneCompany);
        serveBranches(f, {{"c1", kC1Branches}});
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        // Clearing drops the selection and puts the branch back to all, but keeps the list of
        // companies. The reset further down returns the whole state to its defaults.
        scope.clearCompany();
        QCOMPARE(scope.state().companies.size(), size_t(1));
        QVERIFY(!scope.state().selectedCompany);
        QCOMPARE(scope.state().selectedBranchId, kAll);
        QCOMPARE(f.settings().loadCompanyId(), QStringLiteral("c1")); // stored keys untouched
        scope.reset();
        QCOMPARE(scope.state(), ScopeState{});
    }

    void scopeKeyNotifiesOnlyOnChange()
    {
        AppFixture f;
        serveCompanies(f, kOneCompany);
        serveBranches(f, {{"c1", kC1Branches}});
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        // Created after the load, so the key changes made by the first selection are not counted.
        QSignalSpy keys(&scope, &ScopeController::scopeKeyChanged);
        awaitBlocking(scope.selectAllBranches()); // already all branches
        QCOMPARE(keys.count(), 0);
        awaitBlocking(scope.selectBranch(scope.state().branches[0]));
        QCOMPARE(keys.count(), 1);
        // A refresh fetches the lists again but leaves the scope as it was, so the count stays at
        // 1.
        awaitBlocking(scope.refresh(false));
        QCOMPARE(keys.count(), 1);
    }
    // A new company becomes the scope with all of its branches, even when a
    // branch of the previous company was chosen, and the scoped data loads
    // again. The name is sent trimmed.
    void createdCompanyStartsWithAllBranches()
    {
        AppFixture f;
        serveCompanies(f, kTwoCompanies);
        // The new company needs an entry of its own, even an empty one: without it the branches
        // request for c9 would be answered with 404.
        serveBranches(f, {{"c1", kC1Branches}, {"c2", kC2Branches}, {"c9", "[]"}});
        f.server.on("POST", QStringLiteral("/company"),
                    ScriptedReply::json(201, R"({"id":"c9","name":"Elite Foods","code":"JOIN9999"})"));
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        awaitBlocking(scope.selectCompany(scope.state().companies[0]));
        // Stores b1 first, so that the later check for all branches proves that the creation
        // replaced an earlier choice.
        awaitBlocking(scope.selectBranch(scope.state().branches[0]));
        QSignalSpy invalidated(&scope, &ScopeController::dataInvalidated);
        f.server.clearRequests();

        awaitBlocking(scope.createCompany(QStringLiteral("  Elite Foods \n")));

        // The list was cleared just before the creation, so its first entry is the POST; the
        // branches request for c9 comes after it.
        const auto &posted = f.server.requests().front();
        QCOMPARE(posted.method, QByteArray("POST"));
        QCOMPARE(QJsonDocument::fromJson(posted.body).object().value("name").toString(),
                 QStringLiteral("Elite Foods"));
        // The two loaded companies plus the new one, which is added at the back with the code from
        // the creation's answer.
        QCOMPARE(scope.state().companies.size(), size_t(3));
        QCOMPARE(scope.state().companies.back().code, QStringLiteral("JOIN9999"));
        QCOMPARE(scope.state().selectedCompany->id, QStringLiteral("c9"));
        QVERIFY(scope.state().branches.empty());
        QVERIFY(!scope.state().selectedBranch);
        QCOMPARE(scope.state().selectedBranchId, kAll);
        QVERIFY(!scope.state().isLoading);
        QCOMPARE(f.settings().loadCompanyId(), QStringLiteral("c9"));
        QCOMPARE(f.settings().loadBranchId(), kAll);
        QCOMPARE(scope.effectiveBranchId(), kAll);
        // One signal for the whole creation, although both the company and the branch changed. The
        // spy was set up after the earlier choices, so they do not count.
        QCOMPARE(invalidated.count(), 1);
        QCOMPARE(requestsTo(f, QStringLiteral("/mobile/branches")), 1);
    }

    // A refresh that listed the companies before the new one existed and
    // answers after it was created must not drop it; one that already
    // lists it must not make it appear twice.
    void createdCompanyIsListedOnce()
    {
        AppFixture f;
        serveBranches(f, {{"c1", kC1Branches}, {"c2", kC2Branches}, {"c9", "[]"}});
        f.server.on("POST", QStringLiteral("/company"),
                    ScriptedReply::json(201, R"({"id":"c9","name":"Elite Foods","code":"JOIN9999"})"));
        ScopeController &scope = f.context->scope();

        // The refresh starts while the company is being created and
        // answers, without it, after the creation.
        f.server.on(
            "POST", QStringLiteral("/company"),
            ScriptedReply::json(201, R"({"id":"c9","name":"Elite Foods","code":"JOIN9999"})").after(200));
        // The creation is answered after 200 ms and this list after 500 ms, so the list without c9
        // arrives when c9 is already in the state.
        f.server.on("GET", QStringLiteral("/mobile/companies"),
                    ScriptedReply::json(200, kTwoCompanies).after(500));
        auto creation = scope.createCompany(QStringLiteral("Elite Foods"));
        auto staleRefresh = scope.refresh(false);
        awaitBlocking(std::move(creation));
        // The late list must have arrived before the checks, or they would say nothing about how
        // it is treated.
        awaitBlocking(std::move(staleRefresh));
        f.server.on("POST", QStringLiteral("/company"),
                    ScriptedReply::json(201, R"({"id":"c9","name":"Elite Foods","code":"JOIN9999"})"));
        // The outdated list is dropped as a whole, c1 and c2 included, so the created company
        // stands alone until the next refresh.
        QCOMPARE(scope.state().companies.size(), size_t(1));
        QCOMPARE(scope.state().companies.back().id, QStringLiteral("c9"));

        // Second case: the refresh already lists c9, and then the creation returns the same id.
        // The size stays at 2, so the record is matched to the one in the list and not added
        // again.
        serveCompanies(f, R"([{"id":"c1","name":"Harbour Foods"},{"id":"c9","name":"Elite Foods"}])");
        awaitBlocking(scope.refresh(false));
        awaitBlocking(scope.createCompany(QStringLiteral("Elite Foods")));
        QCOMPARE(scope.state().companies.size(), size_t(2));
        QCOMPARE(scope.state().selectedCompany->id, QStringLiteral("c9"));
    }

    void failedCreationShowsItsError()
    {
        AppFixture f;
        serveCompanies(f, kOneCompany);
        serveBranches(f, {{"c1", kC1Branches}});
        f.server.on("POST", QStringLiteral("/company"),
                    ScriptedReply::json(409, R"({"message":"A company with this name exists"})"));
        ScopeController &scope = f.context->scope();
        awaitBlocking(scope.loadCompanies());
        QSignalSpy invalidated(&scope, &ScopeController::dataInvalidated);
        // A rejected creation ends the loading state and records the service's message. Companies,
        // selection and stored key stay as they were, and no scoped data is told to load again.
        awaitBlocking(scope.createCompany(QStringLiteral("Harbour Foods")));
        QVERIFY(!scope.state().isLoading);
        QVERIFY(scope.state().errorMessage->contains(QStringLiteral("A company with this name exists")));
        QCOMPARE(scope.state().companies.size(), size_t(1));
        QCOMPARE(scope.state().selectedCompany->id, QStringLiteral("c1"));
        QCOMPARE(f.settings().loadCompanyId(), QStringLiteral("c1"));
        QCOMPARE(invalidated.count(), 0);
    }

    // The periodic refresh is skipped while an earlier one runs, so a
    // refresh slower than the period still publishes.
    void periodicRefreshWaitsForTheRunningOne()
    {
        AppFixture f;
        serveBranches(f, {{"c1", kC1Branches}});
        f.server.on("GET", QStringLiteral("/mobile/companies"),
                    ScriptedReply::json(200, kOneCompany).after(300));
        ScopeController &scope = f.context->scope();
        auto slow = scope.refresh(false);
        // Checked before anything is awaited: the refresh must mark itself as running as soon as
        // it is called, or a tick arriving right after it would start a second one.
        QVERIFY(scope.isRefreshing());
        awaitBlocking(scope.refreshUnlessRunning());
        awaitBlocking(std::move(slow));
        // One request shows that the tick asked for nothing, and the two branches below show that
        // the slow refresh still published its result.
        QCOMPARE(requestsTo(f, QStringLiteral("/mobile/companies")), 1);
        QCOMPARE(scope.state().allBranches.size(), size_t(2));
        QVERIFY(!scope.isRefreshing());

        // The special meaning of "fail" belongs to serveBranches. Here it is sent as it stands
        // with status 200, a body that is not JSON, so the refresh fails while reading.
        serveCompanies(f, "fail");
        awaitBlocking(scope.refreshUnlessRunning());
        // One request from the slow refresh and one from this call, which was let through because
        // nothing was running any more.
        QCOMPARE(requestsTo(f, QStringLiteral("/mobile/companies")), 2);
        QVERIFY(!scope.isRefreshing()); // also after a failure
        QVERIFY(scope.state().errorMessage.has_value());
    }
};

QTEST_GUILESS_MAIN(TestScopeController)
#include "tst_scopecontroller.moc"
