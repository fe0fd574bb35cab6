// The reference service over real HTTP on loopback, driven by the
// application's own client and account controller.
#include "Accounts.h"
#include "AppFixture.h"
#include "DemoData.h"
#include "Dialects.h"
#include "History.h"
#include "LiveEvents.h"
#include "ServiceProcess.h"
#include "Store.h"
#include "api/ApiException.h"

#include <QtTest>

using namespace tarnvale;
using tarnvale::awaitBlocking;
using test::AppFixture;
using test::ServiceProcess;
using test::thrownBy;

namespace {

// The account that the tests sign in with when they need the seeded companies. The service process
// has to know it from its own start, since no test signs it up.
const QString kDemoEmail = QStringLiteral("demo@tarnvale.example");
const QString kDemoPassword = QStringLiteral("tarnvale-demo");

// A failed QCOMPARE in here by default returns from this helper and not from the test that called
// it. The test is then marked as failed but runs on without a session, so its later failures may
// only follow from this one.
void signIn(AppFixture &f)
{
    awaitBlocking(f.context->auth().signIn(kDemoEmail, kDemoPassword, false));
    QCOMPARE(f.context->auth().state().status, auth::AuthStatus::authenticated);
}

// What the demo data says about companies and branches, without times.
QByteArray describe(AppFixture &f)
{
    // The result is one run of bytes, so the order in which the service lists companies and
    // branches counts as much as their content.
    QByteArray out;
    const api::ApiResponse companies = awaitBlocking(f.client().get(QStringLiteral("/mobile/companies")));
    for (const api::JsonValue &c : companies.json.items()) {
        out += c.toJson() + '\n';
        // A company may carry its id as "id" or as "_id". The second is read when the first is not
        // a string, and the branches are then asked for with whichever was found.
        const QString id = c["id"].isString() ? c["id"].toString() : c["_id"].toString();
        const api::ApiResponse branches = awaitBlocking(
            f.client().get(QStringLiteral("/mobile/branches"), {{QStringLiteral("companyId"), id}}));
        // Two fields stand for a branch, while a company goes in with its whole JSON. A field that
        // depends on the clock could be added to a branch without harm here, but in a company it
        // would make two runs differ.
        for (const api::JsonValue &b : branches.json.items())
            out += b["name"].toJson() + b["desktopId"].toJson() + '\n';
    }
    return out;
}

} // namespace

// The tests come in two kinds. Some start the service as a process and talk to it over HTTP or
// read what it prints; the others build the service's own classes over a database in a temporary
// folder and pass the time in as a value. No test relies on what another one left behind, so they
// can run alone or in any order.
class TestService : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void signInEndToEnd()
    {
        ServiceProcess service;
        QVERIFY(service.ok());
        AppFixture f(service.baseUrl());
        signIn(f);
        QCOMPARE(f.context->auth().state().user->name, QStringLiteral("Avery Quinn"));
        // 256 bits at 6 bits a character need 42.67 characters, so an unpadded base64 text has 43.
        // A missing token becomes an empty string and fails here too.
        QVERIFY(f.settings().peekToken().value_or(QString()).size() >= 43); // 256 random bits

        // This sign-in runs on a controller that already has a session. The refusal is read from
        // the state's errorMessage; nothing has to be caught.
        awaitBlocking(f.context->auth().signIn(kDemoEmail, QStringLiteral("wrong-password"), false));
        QCOMPARE(f.context->auth().state().errorMessage, QStringLiteral("Invalid email or password"));
    }

    // The steps build on one another: the account made first is the one found taken, then signed
    // in to, then renamed. Moving a step changes what the later ones find.
    void signUpThenTakenEmailThenProfile()
    {
        ServiceProcess service;
        QVERIFY(service.ok());
        AppFixture f(service.baseUrl());
        auth::AuthController &auth = f.context->auth();
        awaitBlocking(auth.signUp(QStringLiteral("Robin"), QStringLiteral("robin@example.com"),
                                  QStringLiteral("secret1")));
        // Signing up does not sign in: the state stays unauthenticated until signIn is called
        // further down.
        QCOMPARE(auth.state().status, auth::AuthStatus::unauthenticated);
        // The same address in other letter case must count as taken, so addresses are compared
        // without regard to case.
        awaitBlocking(auth.signUp(QStringLiteral("Robin"), QStringLiteral("ROBIN@example.com"),
                                  QStringLiteral("secret1")));
        QCOMPARE(auth.state().errorMessage, QStringLiteral("An account with this email already exists"));
        awaitBlocking(
            auth.signUp(QStringLiteral("Robin"), QStringLiteral("no-at-sign"), QStringLiteral("secret1")));
        QCOMPARE(auth.state().errorMessage, QStringLiteral("A valid email is required"));

        awaitBlocking(auth.signIn(QStringLiteral("robin@example.com"), QStringLiteral("secret1"), false));
        QCOMPARE(auth.state().status, auth::AuthStatus::authenticated);
        awaitBlocking(auth.updateProfile(QStringLiteral("Robin Hart"), QStringLiteral("secret2")));
        QCOMPARE(auth.state().user->name, QStringLiteral("Robin Hart"));
        // Signing in with the new password shows that the service itself took the change. The name
        // in the controller's state alone would not prove that.
        awaitBlocking(auth.signIn(QStringLiteral("robin@example.com"), QStringLiteral("secret2"), false));
        QCOMPARE(auth.state().user->name, QStringLiteral("Robin Hart"));
    }

    void accessRules()
    {
        ServiceProcess service;
        QVERIFY(service.ok());
        AppFixture f(service.baseUrl());
        // Gives back the wrapped request without waiting for it, so that a caller can either await
        // the answer or hand the request to thrownBy and look at the exception.
        const auto branchesOf = [&f](const QString &company) {
            return api::guarded(
                f.client().get(QStringLiteral("/mobile/branches"), {{QStringLiteral("companyId"), company}}));
        };
        // No token: 401.
        auto e = thrownBy<api::ApiUnauthorizedException>(
            api::guarded(f.client().get(QStringLiteral("/mobile/companies"))));
        // The test of e comes first because there is nothing to read a status from when the
        // expected exception was not thrown.
        QVERIFY(e && e->statusCode() == 401);

        signIn(f);
        QCOMPARE(awaitBlocking(branchesOf(QStringLiteral("cmp_harbour"))).json.items().size(), size_t(3));
        // A refusal for a company of someone else arrives as the same exception type as a missing
        // token, so the status code has to tell 403 from 401. An unknown company, below, is a 404
        // and is caught as the general ApiException.
        e = thrownBy<api::ApiUnauthorizedException>(branchesOf(QStringLiteral("cmp_other")));
        QVERIFY(e && e->statusCode() == 403);
        QVERIFY(f.settings().peekToken().has_value()); // a 403 keeps the session
        const auto missing = thrownBy<api::ApiException>(branchesOf(QStringLiteral("cmp_nope")));
        QVERIFY(missing && missing->statusCode() == 404);
        QCOMPARE(missing->message(), QStringLiteral("Company not found"));
        // A forged token: 401, and the session is dropped.
        awaitBlocking(f.settings().saveToken(QStringLiteral("forged")));
        // The client is still the one that signed in; it takes up the token just written to the
        // settings, so no new context is needed to send a forged one.
        e = thrownBy<api::ApiUnauthorizedException>(
            api::guarded(f.client().get(QStringLiteral("/mobile/companies"))));
        QVERIFY(e && e->statusCode() == 401);
        QCOMPARE(f.settings().peekToken(), std::nullopt);
    }

    void createdCompanyHasAJoinCode()
    {
        ServiceProcess service;
        QVERIFY(service.ok());
        AppFixture f(service.baseUrl());
        signIn(f);
        // A set drops repeats, so its size after the loop equals the number of companies made only
        // if all codes differ.
        QSet<QString> codes;
        for (int i = 0; i < 5; ++i) {
            // All five companies get the same name, so a code worked out from the name alone would
            // repeat and be noticed.
            const api::ApiResponse r
                = awaitBlocking(f.client().post(QStringLiteral("/company"), "{\"name\":\"Pop-up\"}"));
            QCOMPARE(r.status, 201);
            const QString code = r.json["code"].toString();
            // The alphabet leaves out I, L, O, 0 and 1, which are easily misread. The 31
            // characters left give 31^8, about 8.5 × 10^11 codes, so a repeat among five would
            // hardly be chance.
            QVERIFY(QRegularExpression(QStringLiteral("^[ABCDEFGHJKMNPQRSTUVWXYZ23456789]{8}$"))
                        .match(code)
                        .hasMatch());
            codes.insert(code);
        }
        QCOMPARE(codes.size(), 5);
        // A name of nothing but spaces counts as no name and is answered with 400.
        const auto e = thrownBy<api::ApiException>(
            api::guarded(f.client().post(QStringLiteral("/company"), "{\"name\":\"  \"}")));
        QVERIFY(e && e->statusCode() == 400);
    }

    void demoDataIsTheSameEveryTime()
    {
        // Two processes seed their data independently of each other, so equal descriptions mean
        // that the data does not hang on the run, the process or the port.
        ServiceProcess first;
        ServiceProcess second;
        QVERIFY(first.ok() && second.ok());
        AppFixture a(first.baseUrl());
        AppFixture b(second.baseUrl());
        signIn(a);
        signIn(b);
        const QByteArray one = describe(a);
        // Makes sure that there is something to compare: two empty descriptions would be equal as
        // well.
        QVERIFY(one.contains("Harbour Foods") && one.contains("Market Hall") && one.contains("40213"));
        QCOMPARE(describe(b), one);
    }

    void onlyCompanyIsChosenAndRestoredAfterARestart()
    {
        // The service process and the folder outlive both contexts. The first keeps the account
        // and the company, the second the application's settings, as they would across a real
        // restart.
        ServiceProcess service;
        QVERIFY(service.ok());
        test::TempFolder folder;
        // Builds a context as at start-up over the same folder. The in-memory credential store is
        // new at each call, so nothing it held is carried over, and the test signs in again after
        // the restart.
        const auto start = [&] {
            return std::make_unique<app::AppContext>(
                folder.path(), std::make_unique<store::InMemoryCredentialStore>(), service.baseUrl());
        };
        auto context = start();
        // This reference points into the first context and dangles once that is reset. The part
        // after the restart therefore goes through context->auth() again.
        auth::AuthController &auth = context->auth();
        awaitBlocking(auth.signUp(QStringLiteral("Sole"), QStringLiteral("sole@example.com"),
                                  QStringLiteral("secret1")));
        awaitBlocking(auth.signIn(QStringLiteral("sole@example.com"), QStringLiteral("secret1"), false));
        const company::Company created
            = awaitBlocking(context->companies().createCompany(QStringLiteral("Corner Cafe")));
        QCOMPARE(created.code.size(), 8);
        // With a single company there is nothing to choose from: loading the list selects it, with
        // all branches, though the test never makes a choice.
        awaitBlocking(context->scope().loadCompanies());
        QCOMPARE(context->scope().state().selectedCompany->name, QStringLiteral("Corner Cafe"));
        QCOMPARE(context->scope().state().selectedBranchId, store::SettingsStore::kAllBranches);

        // The reset has to come before start(). The assignment alone would build the second
        // context while the first still lived and used the same folder.
        context.reset(); // the application ends; the box keeps the choice
        context = start();
        awaitBlocking(
            context->auth().signIn(QStringLiteral("sole@example.com"), QStringLiteral("secret1"), false));
        // Read before loadCompanies, which would select the only company by itself. Here the id
        // can only have come from the settings, so this is the line that proves the choice was
        // kept.
        QCOMPARE(context->settings().loadCompanyId(), created.id);
        awaitBlocking(context->scope().loadCompanies());
        QCOMPARE(context->scope().state().selectedCompany->id, created.id);
        QCOMPARE(context->scope().scopeLabel(), QStringLiteral("Corner Cafe - All branches"));
    }

    // Accounts is used directly, without a process, because issuing and checking a token both take
    // the time as an argument. Expiry can thus be tested without waiting.
    void expiredTokensAreRefused()
    {
        test::TempFolder dir;
        service::Store store(dir.file(QStringLiteral("s.db")));
        service::Accounts accounts(store, true);
        store.addOwner({QStringLiteral("o1"), QStringLiteral("o@x.io"), QStringLiteral("O"), QString(),
                        accounts.hashPassword(QStringLiteral("secret1"))});
        const qint64 now = 1'800'000'000'000;
        const QString fresh = accounts.issueToken(QStringLiteral("o1"), now);
        // Issued one lifetime and one millisecond before now, so at now the token is one
        // millisecond too old.
        const QString old
            = accounts.issueToken(QStringLiteral("o1"), now - service::Accounts::kTokenLifetimeMs - 1);
        QVERIFY(accounts.ownerOfHeader("Bearer " + fresh.toLatin1(), now).has_value());
        QVERIFY(!accounts.ownerOfHeader("Bearer " + old.toLatin1(), now).has_value());
        QVERIFY(!accounts.ownerOfHeader(fresh.toLatin1(), now).has_value()); // no "Bearer "
        // Only hashes are stored: the token itself is nowhere in the database.
        QVERIFY(!store.db().query("SELECT 1 FROM tokens WHERE hash = ?").bind(fresh.toLatin1()).next());
        // The hash is read back from the store rather than kept from addOwner, so this also covers
        // its way through the database.
        QVERIFY(accounts.verifyPassword(store.ownerById(QStringLiteral("o1"))->passwordHash,
                                        QStringLiteral("secret1")));
        QVERIFY(!store.ownerById(QStringLiteral("o1"))->passwordHash.contains(QStringLiteral("secret1")));
    }

    // A history written in several catch-ups equals one written at once, and
    // a till that went offline reports nothing after it did.
    void historyComesOutTheSameWrittenInPieces()
    {
        test::TempFolder dir;
        const QDate firstDay(2026, 3, 1);
        // Local time, as the tills' days and opening hours are. The fixed date keeps the outcome
        // apart from the day on which the test runs.
        const qint64 now = QDateTime(QDate(2026, 3, 10), QTime(16, 30)).toMSecsSinceEpoch();
        const qint64 hour = 3600 * 1000;
        const QStringList tills{"br_quay", "br_market", "br_airport", "br_bakery"};
        // Fills a new database by the given catch-ups and returns its sales, shifts and expenses
        // as text, one row a line. Both calls seed with the same now, so the steps are the one
        // thing that differs between them.
        const auto write = [&](const QString &file, const std::vector<qint64> &steps) {
            service::Store store(dir.file(file));
            service::Accounts accounts(store, true);
            // The seed has to come before the History, which is built from the tills read back
            // from the store.
            service::DemoData::seed(store, accounts, now);
            service::History history(store, service::DemoData::tills(store));
            // The steps must rise: a catch-up goes on from where the one before it ended.
            for (qint64 step : steps)
                history.catchUp(step, firstDay);
            QByteArray out;
            // The tills are read in a fixed order, so that two dumps can be compared byte for
            // byte.
            for (const QString &till : tills) {
                store.forEachSale(till, {}, false, [&out](const service::SaleRow &r) {
                    out += QByteArray::number(r.createdMs) + ' ' + QByteArray::number(r.serial) + ' '
                        + QByteArray::number(r.total) + ' '
                        + QByteArray(r.lines.data(), qsizetype(r.lines.size())) + '\n';
                });
                // A shift still open is written with -1 as its end, so an open shift and a closed
                // one never look alike in the dump.
                for (const service::Shift &s : store.shiftsOf(till, {}))
                    out += QByteArray::number(s.openedMs) + ' ' + QByteArray::number(s.closedMs.value_or(-1))
                        + s.cashier.toUtf8() + '\n';
                for (const service::Expense &e : store.expensesOf(till, {}))
                    out += QByteArray::number(e.createdMs) + ' ' + e.itemsJson.value_or("-") + '\n';
            }
            return out;
        };
        const QByteArray whole = write(QStringLiteral("whole.db"), {now});
        // The cuts fall inside trading days: 200 hours before 10 March 16:30 is 2 March 08:30, if
        // no clock change lies between. The 17 ms put another cut off the full second. The last
        // step is now itself, so both databases end at the same moment.
        QCOMPARE(
            write(QStringLiteral("pieces.db"), {now - 200 * hour, now - 50 * hour - 17, now - hour, now}),
            whole);
        // Guards against two histories that are equal because hardly anything was written.
        QVERIFY(whole.count('\n') > 3000);

        // Opens the file of the first write again. The store that filled it was closed when the
        // lambda returned.
        service::Store store(dir.file(QStringLiteral("whole.db")));
        const qint64 lost = store.branch(QStringLiteral("br_airport"))->lastSeenMs;
        qint64 lastSale = 0;
        // Sales come oldest first, so the value left after the last call is the newest sale's
        // time.
        store.forEachSale(QStringLiteral("br_airport"), {}, false,
                          [&lastSale](const service::SaleRow &r) { lastSale = r.createdMs; });
        QVERIFY(lastSale > 0 && lastSale <= lost);
        // The front shift is the one the till had open when it went silent, and the one behind it
        // is an ordinary closed shift. An open end therefore belongs to the loss of the till and
        // not to its shifts in general.
        const auto shifts = store.shiftsOf(QStringLiteral("br_airport"), {});
        QVERIFY(!shifts.front().closedMs.has_value()); // it never closed
        QVERIFY(shifts[1].closedMs.has_value());
    }

    // What a live demo run shows within minutes, step by step from its
    // start: each event once, at its time, whatever the ticks.
    void liveDemoEvents_data()
    {
        // The expected text is put together in the test from the state of the Quay Street shift,
        // its sales in order of time, and whether Market Hall's line is up.
        QTest::addColumn<QList<int>>("ticks"); // seconds after the start
        QTest::addColumn<QString>("expected"); // after the last tick
        QTest::newRow("at the start") << QList<int>{0} << "open, no order, line up";
        // The tick at 29 seconds comes just before the order is due. Stepping there and again at
        // 30 must still give one order.
        QTest::newRow("the order") << QList<int>{0, 29, 30} << "open, order, line up";
        // The jump from 0 to 60 passes over the order's time, and the order must be there all the
        // same: a late tick makes up for what it skipped.
        QTest::newRow("the line drops") << QList<int>{0, 60} << "open, order, line down";
        QTest::newRow("the refund") << QList<int>{0, 90, 92, 96} << "open, order, refund 240.00, line down";
        // The first tick comes at 4 seconds, not at 0, and must still find the shift that opened
        // at the start.
        QTest::newRow("the shift closes short")
            << QList<int>{4, 150} << "closed -35.00, order, refund 240.00, line down";
        QTest::newRow("the line is back")
            << QList<int>{0, 1300} << "closed -35.00, order, refund 240.00, line up";
    }
    void liveDemoEvents()
    {
        QFETCH(QList<int>, ticks);
        test::TempFolder dir;
        const qint64 start = QDateTime(QDate(2026, 3, 6), QTime(12, 0)).toMSecsSinceEpoch();
        service::Store store(dir.file(QStringLiteral("events.db")));
        service::Accounts accounts(store, true);
        service::DemoData::seed(store, accounts, start);
        service::LiveEvents events(start);
        // A new LiveEvents and a new store serve each row, so the ticks listed in the row are all
        // that has happened.
        for (int second : ticks)
            events.step(store, start + second * 1000LL);
        const qint64 now = start + ticks.last() * 1000LL;

        QStringList seen;
        // The end of a window is left out, so this one is a single millisecond wide and finds the
        // shift opened exactly at start. The size is checked before shifts[0] is read.
        const auto shifts = store.shiftsOf(QStringLiteral("br_quay"), {start, start + 1});
        QCOMPARE(shifts.size(), size_t(1));
        // Amounts are held in hundredths: a variance of -3500 reads "closed -35.00".
        seen << (shifts[0].closedMs
                     ? QStringLiteral("closed %1").arg(shifts[0].cashVariance / 100.0, 0, 'f', 2)
                     : QStringLiteral("open"));
        // With now + 1 as the end that is left out, a sale made exactly at the last tick is still
        // counted.
        store.forEachSale(QStringLiteral("br_quay"), {start, now + 1}, false, [&](const service::SaleRow &r) {
            seen << (r.refund ? QStringLiteral("refund %1").arg(r.total / 100.0, 0, 'f', 2)
                              : QStringLiteral("order"));
        });
        // A list that holds just the shift's entry means that no sale was seen.
        if (seen.size() == 1)
            seen << QStringLiteral("no order");
        seen << (events.isSilent(QStringLiteral("br_market"), now) ? QStringLiteral("line down")
                                                                   : QStringLiteral("line up"));
        // The silence concerns Market Hall; Quay Street must report in every row.
        QVERIFY(!events.isSilent(QStringLiteral("br_quay"), now));
        QTEST(seen.join(QStringLiteral(", ")), "expected");
    }

    // The live tills: caught up tick after tick from a fixed clock, each
    // till's new sales are the ones its day plan holds for that stretch, all
    // inside an open shift and the till's trading hours, refunds among them.
    void liveSalesComeAtTheTillsOwnPace()
    {
        test::TempFolder dir;
        const QDate firstDay(2026, 3, 1);
        const qint64 start = QDateTime(QDate(2026, 3, 6), QTime(5, 0)).toMSecsSinceEpoch(); // a Friday
        const qint64 tick = 5 * 60 * 1000;
        service::Store store(dir.file(QStringLiteral("live.db")));
        service::Accounts accounts(store, true);
        service::DemoData::seed(store, accounts, start);
        const std::vector<service::TillProfile> tills = service::DemoData::tills(store);
        service::History history(store, tills);
        // The days before are written first, so that what the loop finds in a stretch was written
        // by that tick.
        history.catchUp(start, firstDay);

        qint64 live = 0, refunds = 0;
        // 19 hours from 05:00 end at midnight, which makes 228 ticks of five minutes where the
        // clock does not change that day.
        for (qint64 now = start + tick; now <= start + 19 * 3600 * 1000; now += tick) {
            history.catchUp(now, firstDay);
            for (const service::TillProfile &till : tills) {
                if (till.branchId == u"br_airport")
                    continue; // offline since before this day
                // The plan is worked out anew from the till's profile and the date, so it owes
                // nothing to what the store holds. At the last tick now is midnight and the plan
                // is already Saturday's; the comparison below then relies on no till selling in
                // the five minutes before.
                const service::DayPlan plan
                    = service::History::planDay(till, QDateTime::fromMSecsSinceEpoch(now).date());
                std::vector<qint64> planned, written;
                for (const service::Sale &s : plan.sales)
                    if (s.createdMs > now - tick && s.createdMs <= now)
                        planned.push_back(s.createdMs);
                // In whole milliseconds this window, with its end left out, is the stretch after
                // now - tick up to and including now, the same as the condition on the plan above.
                // Neighbouring stretches neither overlap nor leave a gap.
                store.forEachSale(till.branchId, {now - tick + 1, now + 1}, false,
                                  [&](const service::SaleRow &r) {
                                      written.push_back(r.createdMs);
                                      refunds += r.refund ? 1 : 0;
                                  });
                // Order counts as well: the store gives the sales oldest first, so the plan has to
                // list them by time.
                QCOMPARE(written, planned);
                live += qint64(written.size());
                for (qint64 at : written) {
                    // The closing hour is left out: for a till with closesAt 20, a sale at 19:59
                    // passes and one at 20:00 fails.
                    const int hour = QDateTime::fromMSecsSinceEpoch(at).time().hour();
                    QVERIFY2(hour >= till.opensAt && hour < till.closesAt, qPrintable(till.branchId));
                    // Looks back a whole day, so that a shift opened long before the sale is
                    // found, and up to at + 1, so that one opened in the same millisecond is too.
                    const auto shifts = store.shiftsOf(till.branchId, {at - 24 * 3600 * 1000, at + 1});
                    QVERIFY(std::any_of(shifts.begin(), shifts.end(), [at](const service::Shift &s) {
                        return s.openedMs <= at && (!s.closedMs || at < *s.closedMs);
                    }));
                }
            }
        }
        QVERIFY(live > 250); // a Friday of three tills
        // The division is a whole-number one: with 251 sales, from 1 to 24 refunds pass.
        QVERIFY(refunds > 0 && refunds < live / 10);
        // Nothing before the first till opens.
        qint64 early = 0;
        // The extra millisecond takes in 06:00:00.000 itself, so a sale on the stroke of the hour
        // would be counted as too early.
        for (const char *branch : {"br_quay", "br_market", "br_bakery"})
            store.forEachSale(QLatin1String(branch), {start, start + 3600 * 1000 + 1}, false,
                              [&early](const service::SaleRow &) { ++early; });
        QCOMPARE(early, 0);
    }

    // Each demo till's heartbeat: (branch, minutes since its last contact,
    // local minute of the hour) → minutes its reported contact lies from now
    // (-1: it does not report).
    void demoHeartbeats_data()
    {
        QTest::addColumn<QString>("branch");
        QTest::addColumn<int>("sinceLast");
        QTest::addColumn<int>("minute");
        QTest::addColumn<int>("reported");
        QTest::newRow("Quay Street always") << "br_quay" << 0 << 25 << 0;
        // This row and the next two stand at the edges of the silence: the till reports at minute
        // 19, not at 20, and again at 34.
        QTest::newRow("Market Hall mostly") << "br_market" << 0 << 19 << 0;
        QTest::newRow("Market Hall's silent quarter") << "br_market" << 0 << 20 << -1;
        QTest::newRow("Market Hall back") << "br_market" << 14 << 34 << 0;
        // The minute of the hour is 10 in both Main Street rows, so the step from 29 to 30 minutes
        // since the last contact is what decides.
        QTest::newRow("Main Street between its half hours") << "br_bakery" << 29 << 10 << -1;
        QTest::newRow("Main Street on the half hour") << "br_bakery" << 30 << 10 << 0;
        QTest::newRow("the cart, two hours ahead") << "br_cart" << 0 << 10 << 120;
        QTest::newRow("the airport till is gone") << "br_airport" << 4000 << 10 << -1;
        QTest::newRow("Riverside never reported") << "br_river" << 0 << 10 << -1;
    }

    void demoHeartbeats()
    {
        QFETCH(QString, branch);
        QFETCH(int, sinceLast);
        QFETCH(int, minute);
        QFETCH(int, reported);
        const qint64 now = QDateTime(QDate(2026, 3, 6), QTime(11, minute)).toMSecsSinceEpoch();
        // The answer depends on the three arguments alone, so no store or seed is needed. For the
        // cart it lies 7,200,000 ms after now, which gives the 120 of its row.
        const auto at = service::DemoData::heartbeatAt(branch, now - sinceLast * 60000LL, now);
        QCOMPARE(at ? int((*at - now) / 60000) : -1, reported);
    }

    // Sales read page by page, whatever the page size and order, join to the
    // list read at once: none lost or repeated where pages meet, also among
    // sales made in the same millisecond, and the window's ends kept.
    void salesPagesJoinToTheWholeList_data()
    {
        QTest::addColumn<bool>("newestFirst");
        QTest::addColumn<int>("pageRows");
        QTest::addColumn<qint64>("from");
        QTest::addColumn<qint64>("to");
        QTest::newRow("newest first, one a page") << true << 1 << qint64(0) << qint64(100);
        // Pages of three over the ten sales below hold 12 12 12, then 12 9 9, then 7 5 5, then 5:
        // the first and the last page break both fall among equal times.
        QTest::newRow("newest first, pages end among equal times") << true << 3 << qint64(0) << qint64(100);
        // Ten sales fill five pages of two exactly, so the end shows itself only by a sixth page
        // with no rows.
        QTest::newRow("oldest first, two a page") << false << 2 << qint64(0) << qint64(100);
        QTest::newRow("oldest first, one page") << false << 1000 << qint64(0) << qint64(100);
        QTest::newRow("a window cutting equal times") << true << 2 << qint64(5) << qint64(12);
        QTest::newRow("an empty window") << false << 2 << qint64(13) << qint64(14);
    }

    void salesPagesJoinToTheWholeList()
    {
        QFETCH(bool, newestFirst);
        QFETCH(int, pageRows);
        QFETCH(qint64, from);
        QFETCH(qint64, to);
        test::TempFolder dir;
        service::Store store(dir.file(QStringLiteral("pages.db")));
        // Owner, company and branch are added in this order because each of the later two names
        // the id of the one before.
        store.addOwner({QStringLiteral("o"), QStringLiteral("o@x"), QStringLiteral("O"), QString(),
                        QStringLiteral("h")});
        store.addCompany(
            {QStringLiteral("c"), QStringLiteral("o"), QStringLiteral("C"), QStringLiteral("CODE")});
        store.addBranch({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("B"), QString(), QString(),
                         0, service::Dialect::Current});
        for (qint64 at : {5, 5, 5, 7, 9, 9, 12, 12, 12, 12}) {
            service::Sale s;
            s.branchId = QStringLiteral("b");
            s.createdMs = at;
            store.addSale(s);
        }
        const service::Window window{from, to};
        // Ids are collected, not times: among sales of the same millisecond, a repeated or swapped
        // one could not be told by its time.
        std::vector<qint64> whole, paged;
        store.forEachSale(QStringLiteral("b"), window, newestFirst,
                          [&whole](const service::SaleRow &r) { whole.push_back(r.id); });
        // The cursor is handed to salesPage again and again without being set here; the call
        // itself moves it on to where the next page starts.
        auto cursor = service::Store::firstCursor(window, newestFirst);
        // One row a page needs ten full pages and an empty one, eleven in all. The bound of 20
        // leaves room for that and ends the loop if the cursor should stand still.
        for (int pages = 0; pages < 20; ++pages) {
            const int given
                = store.salesPage(QStringLiteral("b"), window, newestFirst, cursor, pageRows,
                                  [&paged](const service::SaleText &r) { paged.push_back(r.id); });
            // Fewer rows than asked for means that the list has ended. A full page may have been
            // the last one too, so another is asked for.
            if (given < pageRows)
                break;
        }
        QCOMPARE(paged, whole);
        // Fixed counts are needed besides the comparison, which would not notice a sale missing
        // from both lists.
        if (from == 0)
            QCOMPARE(whole.size(), size_t(10));
        if (from == 5)
            QCOMPARE(whole.size(), size_t(6)); // 12 is the end, left out
    }

    // Each sale's text is written once with the sale: it must be what the
    // branch's till spells for the row as stored (its id and serial, which
    // pick the till's quirks, and the product names of its company), for
    // every generation, with branches' sales interleaved and a product added
    // between sales.
    void storedSaleTextsAreTheTillsSpellingOfTheRow_data()
    {
        QTest::addColumn<int>("dialect");
        QTest::newRow("current") << int(service::Dialect::Current);
        QTest::newRow("legacy") << int(service::Dialect::Legacy);
        QTest::newRow("mixed") << int(service::Dialect::Mixed);
        QTest::newRow("compact") << int(service::Dialect::Compact);
    }

    void storedSaleTextsAreTheTillsSpellingOfTheRow()
    {
        QFETCH(int, dialect);
        test::TempFolder dir;
        service::Store store(dir.file(QStringLiteral("texts.db")));
        store.addOwner({QStringLiteral("o"), QStringLiteral("o@x"), QStringLiteral("O"), QString(),
                        QStringLiteral("h")});
        store.addCompany(
            {QStringLiteral("c"), QStringLiteral("o"), QStringLiteral("C"), QStringLiteral("CODE")});
        // The quotes in the name have to be escaped if the name is written into JSON, and the
        // dialect under test is given to this branch alone.
        store.addBranch({QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("Till \"B\""),
                         QStringLiteral("40213"), QString(), 0, service::Dialect(dialect)});
        store.addBranch({QStringLiteral("other"), QStringLiteral("c"), QStringLiteral("Other"), QString(),
                         QString(), 0, service::Dialect::Legacy});
        // The second product is left out on purpose: the first sales below refer to p2 while the
        // catalogue does not know it.
        store.addProduct({QStringLiteral("p1"), QStringLiteral("c"), QStringLiteral("Tea"), 300, 120});
        const auto sale = [&store](const QString &branch, qint64 at, bool refund, const QString &product) {
            service::Sale s;
            s.branchId = branch;
            s.createdMs = at;
            s.refund = refund;
            s.total = refund ? -300 : 1234 + at;
            s.refunded = refund ? 300 : 0;
            s.cashier = QStringLiteral("Ana");
            // For branch b the time is 1000 * i, which leaves the same remainder by 3 as i does,
            // so every third sale has no payment method.
            s.paymentMethod = at % 3 ? QStringLiteral("card") : QString();
            s.paymentStatus = QStringLiteral("partially_paid");
            // 1000 * i is even, so b's sales carry no order type, while those of the other branch,
            // at 1000 * i + 1, are dine_in.
            s.orderType = at % 2 ? QStringLiteral("dine_in") : QString();
            s.saleStatus = QStringLiteral("completed");
            s.lines = {{QStringLiteral("p1"), 2, 300, 120}, {product, 1, 450, 200}};
            store.addSale(s);
        };
        // Enough sales that every quirk, picked by the row's id, comes up.
        for (qint64 i = 0; i < 70; ++i) {
            // Refunds fall on i = 4, 13, 22 and so on up to 67, eight in all.
            sale(QStringLiteral("b"), 1000 * i, i % 9 == 4, QStringLiteral("p2"));
            if (i % 4 == 1)
                sale(QStringLiteral("other"), 1000 * i + 1, false, QStringLiteral("p1"));
            // The product comes in after sale 40 was stored, so 40000 is the last time whose text
            // lacks the name. The comparison below draws its line at that same value; the two must
            // change together.
            if (i == 40) // the catalogue grows: later sales name the new product
                store.addProduct(
                    {QStringLiteral("p2"), QStringLiteral("c"), QStringLiteral("Cake"), 450, 200});
        }

        const service::Branch branch = *store.branch(QStringLiteral("b"));
        const service::Spelling spelling(branch);
        const service::ProductNames names{{"p1", "Tea"}, {"p2", "Cake"}};
        std::vector<QByteArray> spelled, stored;
        // Newest first, like the pages below, so that equal places in the two lists belong to the
        // same sale.
        store.forEachSale(branch.id, {}, true, [&](const service::SaleRow &row) {
            service::JsonOut out;
            // Sales written before the product was added do not name it.
            spelling.sale(out, row, row.createdMs <= 40000 ? service::ProductNames{{"p1", "Tea"}} : names);
            spelled.push_back(out.take());
        });
        auto cursor = service::Store::firstCursor({}, true);
        // The loop does its work in the condition. 70 sales make four pages of 16 and one of 6,
        // which ends it. The text is copied with its length into a byte array that outlives the
        // callback.
        while (store.salesPage(branch.id, {}, true, cursor, 16, [&stored](const service::SaleText &t) {
            stored.push_back(QByteArray(t.json.data(), qsizetype(t.json.size())));
        }) == 16) { }
        // Also keeps the loop below from passing on an empty list.
        QCOMPARE(stored.size(), size_t(70));
        for (size_t i = 0; i < stored.size(); ++i)
            QCOMPARE(stored[i], spelled[i]);
        // The front is the newest sale, made after the product was added, and the back is the very
        // first. A stored text is thus not rewritten when the catalogue grows.
        QVERIFY(stored.front().contains("Cake"));
        QVERIFY(!stored.back().contains("Cake"));
    }

    void aDatabaseOfAnotherVersionIsRefused()
    {
        test::TempFolder dir;
        const QString path = dir.file(QStringLiteral("old.db"));
        {
            // The inner block closes this database before the store opens the same file.
            service::Database old(path);
            old.script("CREATE TABLE owners (id TEXT PRIMARY KEY)");
        }
        // The StoreError is the one way through: if the constructor returns, QFAIL ends the test.
        try {
            service::Store store(path);
            QFAIL("an older database was opened");
        } catch (const service::StoreError &e) {
            QVERIFY(QString::fromUtf8(e.what()).contains(u"another version"));
        }
        {
            service::Store fresh(dir.file(QStringLiteral("new.db")));
        }
        service::Store again(dir.file(QStringLiteral("new.db"))); // its own version opens again
    }

    // The demo's database is disposable: one another version of the
    // service wrote is replaced by a fresh one, and the demo says so.
    void theDemoReplacesADatabaseOfAnotherVersion()
    {
        test::TempFolder dir;
        const QString path = dir.file(QStringLiteral("demo/tarnvale-service.db"));
        // The folder has to exist before a database file can be made in it.
        QDir().mkpath(dir.file(QStringLiteral("demo")));
        {
            service::Database old(path);
            old.script("CREATE TABLE owners (id TEXT PRIMARY KEY)");
        }
        QProcess demo;
        // Starts from the environment of the test run, so that the script still finds its tools,
        // and sets three variables on top. TARNVALE_SERVICE_BIN has to be set for the run.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("TARNVALE_DEMO_SERVICE"), qEnvironmentVariable("TARNVALE_SERVICE_BIN"));
        env.insert(QStringLiteral("TARNVALE_DEMO_DB"), path);
        env.insert(QStringLiteral("TARNVALE_DEMO_HISTORY_DAYS"), QStringLiteral("2"));
        demo.setProcessEnvironment(env);
        demo.start(QStringLiteral(TARNVALE_SOURCE_DIR "/scripts/demo"), {QStringLiteral("--service-only")});
        QVERIFY(demo.waitForFinished(120000));
        // Read before the exit code is checked, so that a failure shows what the script said.
        const QByteArray said = demo.readAllStandardError();
        QVERIFY2(demo.exitCode() == 0, said.constData());
        QVERIFY(demo.readAllStandardOutput().startsWith("Service at http://127.0.0.1:"));
        QVERIFY2(
            said.contains("The demo database is from another version of the service; starting a fresh one."),
            said.constData());
        // Opening is the check itself: the constructor throws for a database of another version,
        // as the test before this one shows.
        service::Store fresh(path); // this version's now
    }

    void badOptionsAreRefused_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("port not a number") << QStringList{"--listen", "127.0.0.1:http"};
        QTest::newRow("no port") << QStringList{"--listen", "127.0.0.1"};
        QTest::newRow("certificate without key") << QStringList{"--tls-cert", "/nonexistent.pem"};
        QTest::newRow("history of no days") << QStringList{"--history-days", "0"};
    }

    void badOptionsAreRefused()
    {
        QFETCH(QStringList, arguments);
        QProcess p;
        p.start(qEnvironmentVariable("TARNVALE_SERVICE_BIN"), arguments);
        // A refused option makes the process end by itself. A service that accepted it would go on
        // running, and the wait would fail after ten seconds.
        QVERIFY(p.waitForFinished(10000));
        QCOMPARE(p.exitCode(), 2);
        QVERIFY(p.readAllStandardError().startsWith("tarnvale-service: "));
    }
};

// Runs under a QCoreApplication: processes and network requests get their event loop, and no
// display is needed.
QTEST_GUILESS_MAIN(TestService)
#include "tst_service.moc"
