// The scoped data holder against the scripted service: when it loads, what
// it shows meanwhile, which load may publish, and the skipped tick.
#include "AppFixture.h"
#include "features/data/ScopedData.h"

#include <QRegularExpression>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnvale;
using data::LoadStatus;
using data::ScopedData;
using test::AppFixture;
using test::ScriptedReply;

namespace {

// Answers /probe with "v1", "v2", … after the delay the script gives for
// that request (the last delay repeats), or fails where it says -1.
struct Probe {
    AppFixture f;
    QList<int> delays{0};
    int served = 0;
    int answered = 0; // loads whose answer has come back, published or not
    std::unique_ptr<ScopedData<QString>> holder;

    Probe()
    {
        f.server.otherwise([this](const test::RecordedRequest &) {
            const int delay = delays.value(served, delays.last());
            ++served;
            if (delay < 0)
                return ScriptedReply::json(500, R"({"message":"Probe failed"})");
            return ScriptedReply::json(200, "\"v" + QByteArray::number(served) + '"').after(delay);
        });
        api::ApiClient *client = &f.client();
        holder = std::make_unique<ScopedData<QString>>(
            f.context->scope(), f.context->preferences(), [client, this](data::LoadRequest) -> QCoro::Task<QString> {
                const api::ApiResponse r = co_await api::guarded(client->get(QStringLiteral("/probe")));
                ++answered;
                co_return r.json.toString();
            });
    }

    int requests() const { return int(f.server.requests().size()); }
    QString value() const { return holder->value().value_or(QString()); }
    bool settled() const { return !holder->isBusy(); }
};

} // namespace

class TestScopedData : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void loadsOnlyOnceWatched()
    {
        Probe p;
        QCOMPARE(p.holder->status(), LoadStatus::loading);
        p.f.context->scope().invalidateData(); // unwatched: no load
        p.holder->watch();
        QTRY_COMPARE(p.holder->status(), LoadStatus::ready);
        // Had the invalidation loaded, its answer would be the first: "v1".
        QCOMPARE(p.value(), QStringLiteral("v1"));
        QCOMPARE(p.requests(), 1);
        p.holder->watch(); // a second watcher changes nothing...
        p.holder->reload(); // ...so this reload's answer is the second
        QTRY_VERIFY(p.settled());
        QCOMPARE(p.value(), QStringLiteral("v2"));
        QCOMPARE(p.requests(), 2);
    }

    void reloadKeepsWhatIsShownUntilTheOutcome()
    {
        Probe p;
        p.delays = {0, 200};
        p.holder->watch();
        QTRY_VERIFY(p.settled());
        p.holder->reload();
        QVERIFY(p.holder->isBusy());
        QCOMPARE(p.holder->status(), LoadStatus::ready);
        QCOMPARE(p.value(), QStringLiteral("v1"));
        QTRY_COMPARE(p.value(), QStringLiteral("v2"));
        QVERIFY(p.settled());
    }

    void aNewStartHourRestartsWithNothingShown()
    {
        Probe p;
        p.delays = {0, 200};
        p.holder->watch();
        QTRY_VERIFY(p.settled());
        awaitBlocking(p.f.context->preferences().setBusinessDayStartHour(9));
        QCOMPARE(p.holder->status(), LoadStatus::loading);
        QVERIFY(!p.holder->value().has_value());
        QTRY_COMPARE(p.value(), QStringLiteral("v2"));
        // The same value again is no change.
        awaitBlocking(p.f.context->preferences().setBusinessDayStartHour(9));
        QCOMPARE(p.holder->status(), LoadStatus::ready);
    }

    void onlyTheLatestLoadPublishes()
    {
        Probe p;
        p.delays = {0, 400, 0};
        p.holder->watch();
        QTRY_VERIFY(p.settled());
        p.holder->reload(); // slow: answers "v2" last
        QTRY_COMPARE(p.requests(), 2);
        p.holder->reload(); // fast: "v3"
        QTRY_COMPARE(p.value(), QStringLiteral("v3"));
        QTRY_COMPARE(p.answered, 3); // the slow answer has arrived...
        QCOMPARE(p.value(), QStringLiteral("v3")); // ...and was dropped
        QCOMPARE(p.holder->status(), LoadStatus::ready);
    }

    void aFailureShowsItsTextAndAReloadKeepsIt()
    {
        Probe p;
        p.delays = {-1, 200};
        p.holder->watch();
        QTRY_COMPARE(p.holder->status(), LoadStatus::failed);
        QCOMPARE(p.holder->failure()->text, QStringLiteral("ApiException: Probe failed (Status: 500)"));
        QCOMPARE(p.holder->failure()->status, 500);
        p.holder->reload();
        QCOMPARE(p.holder->status(), LoadStatus::failed);
        QTRY_COMPARE(p.holder->status(), LoadStatus::ready);
        QVERIFY(!p.holder->failure());
        QCOMPARE(p.value(), QStringLiteral("v2"));
    }

    // A refresh or tick that fails after a value was shown keeps it, stale,
    // with when it was brought in; the next success or a new scope ends that.
    void aFailedRefreshLeavesTheValueStale()
    {
        Probe p;
        p.delays = {0, -1, -1, 0, -1};
        QVERIFY(!p.holder->updatedAt().isValid());
        p.holder->watch();
        QTRY_VERIFY(p.settled());
        const QDateTime broughtIn = p.holder->updatedAt();
        QVERIFY(broughtIn.isValid());
        QVERIFY(!p.holder->staleFailure());

        p.holder->reload(); // fails
        QTRY_VERIFY(p.settled());
        QCOMPARE(p.holder->status(), LoadStatus::ready);
        QCOMPARE(p.value(), QStringLiteral("v1"));
        QVERIFY(!p.holder->failure());
        QCOMPARE(p.holder->staleFailure()->text, QStringLiteral("ApiException: Probe failed (Status: 500)"));
        QCOMPARE(p.holder->updatedAt(), broughtIn);

        Q_EMIT p.f.context->preferences().refreshTick(1); // fails again: still stale
        QTRY_COMPARE(p.requests(), 3);
        QTRY_VERIFY(p.settled());
        QVERIFY(p.holder->staleFailure());
        QCOMPARE(p.value(), QStringLiteral("v1"));

        Q_EMIT p.f.context->preferences().refreshTick(2); // succeeds
        QTRY_COMPARE(p.value(), QStringLiteral("v4"));
        QVERIFY(!p.holder->staleFailure());
        QVERIFY(p.holder->updatedAt() >= broughtIn);

        p.holder->reload(); // stale once more, then a new start hour forgets it
        QTRY_VERIFY(p.holder->staleFailure());
        awaitBlocking(p.f.context->preferences().setBusinessDayStartHour(9));
        QCOMPARE(p.holder->status(), LoadStatus::loading);
        QVERIFY(!p.holder->staleFailure());
        QVERIFY(!p.holder->updatedAt().isValid());
    }

    void refreshAndWaitEndsWithTheOutcome()
    {
        Probe p;
        p.delays = {0, 150};
        p.holder->watch();
        QTRY_VERIFY(p.settled());
        awaitBlocking(p.holder->refreshAndWait());
        QCOMPARE(p.value(), QStringLiteral("v2"));
        QVERIFY(p.settled());
    }

    // Overtaken, refreshAndWait waits for the newer load's outcome. Changes
    // that come in a burst meanwhile (two in one turn of the event loop)
    // wake it once: the second must not reach a waiter that has gone on
    // (under ASan that is a use after free; otherwise a crash now and then).
    void refreshAndWaitOvertakenSurvivesABurstOfChanges()
    {
        Probe p;
        p.delays = {0, 50, 400};
        p.holder->watch();
        QTRY_VERIFY(p.settled());
        bool done = false;
        QCoro::Task<void> waiting = [](ScopedData<QString> *holder, bool *done) -> QCoro::Task<void> {
            co_await holder->refreshAndWait();
            *done = true;
        }(p.holder.get(), &done);
        p.holder->reload(); // overtakes the refresh's own load
        QTRY_COMPARE(p.answered, 2); // the refresh's answer came and was dropped: it waits
        Q_EMIT p.holder->changed();
        Q_EMIT p.holder->changed();
        QCoreApplication::processEvents(); // both changes handled while the newer load still runs
        QVERIFY(!done);
        QTRY_VERIFY_WITH_TIMEOUT(done, 3000);
        QCOMPARE(p.value(), QStringLiteral("v3"));
        QVERIFY(p.settled());
    }

    // Every load takes longer than the tick. Were each tick to start a new
    // load, each would overtake the one before and nothing would show.
    void aTickWhileTheLoadRunsIsSkipped()
    {
        Probe p;
        p.delays = {300};
        settings::Preferences &prefs = p.f.context->preferences();
        prefs.setTickInterval(std::chrono::milliseconds(50));
        awaitBlocking(prefs.setAutoRefresh(true));
        p.holder->watch();
        QTRY_COMPARE_WITH_TIMEOUT(p.holder->status(), LoadStatus::ready, 3000);
        QCOMPARE(p.value(), QStringLiteral("v1"));
        QTRY_COMPARE_WITH_TIMEOUT(p.value(), QStringLiteral("v2"), 3000); // and the ticks go on
        QVERIFY(p.requests() <= 3);
        awaitBlocking(prefs.setAutoRefresh(false));
    }

    void theDataInvalidationReloads()
    {
        Probe p;
        p.holder->watch();
        QTRY_VERIFY(p.settled());
        p.f.context->scope().invalidateData();
        QTRY_COMPARE(p.value(), QStringLiteral("v2"));
    }

    // Every data screen of a company with three tills, all branches in
    // scope, on one tick: each asks its own thing once per till, and the
    // branch list is asked once, by the scope, for all of them.
    void aTickAsksEachThingOncePerTill()
    {
        AppFixture f;
        f.server.on("GET", QStringLiteral("/mobile/companies"),
                    ScriptedReply::json(200, R"([{"id":"c1","name":"Harbour Foods"}])"));
        f.server.on("GET", QStringLiteral("/mobile/branches"),
                    ScriptedReply::json(200, R"([{"id":"b1","name":"Quay","companyId":"c1"},)"
                                             R"({"id":"b2","name":"Market","companyId":"c1"},)"
                                             R"({"id":"b3","name":"Mill","companyId":"c1"}])"));
        f.server.otherwise([](const test::RecordedRequest &r) {
            if (r.path.contains(QLatin1String("/summary/")))
                return ScriptedReply::json(200, R"({"data":{"financials":{},"stats":{}}})");
            if (r.path.contains(QLatin1String("/top-products/")))
                return ScriptedReply::json(200, R"({"data":{"products":[{"name":"Tea","quantity":1}]}})");
            return ScriptedReply::json(200, "[]");
        });
        app::AppContext &app = *f.context;
        awaitBlocking(app.preferences().setAutoRefresh(false));
        awaitBlocking(app.scope().loadCompanies());
        QCOMPARE(app.scope().scopeLabel(), QStringLiteral("Harbour Foods - All branches"));
        const std::vector<data::ScopedDataBase *> holders{&app.summary(), &app.topProducts(), &app.salesList(),
                                                          &app.sessions(), &app.expenses()};
        const auto settled = [&] {
            return std::none_of(holders.begin(), holders.end(), [](auto *h) { return h->isBusy(); });
        };
        for (auto *h : holders)
            h->watch();
        QTRY_VERIFY(settled());
        for (auto *h : holders)
            QVERIFY2(h->status() == LoadStatus::ready, qPrintable(h->failure() ? h->failure()->text : QString()));
        QVERIFY(f.settle());
        f.server.clearRequests();

        Q_EMIT app.preferences().refreshTick(1);
        QTRY_VERIFY(settled());
        QVERIFY(f.settle());
        QMap<QString, int> asked;
        for (const auto &r : f.server.requests()) {
            QString path = r.path.section(QLatin1Char('/'), 3); // without /api/v1/
            path.remove(QRegularExpression(QStringLiteral("/b[123]$")));
            if (!path.endsWith(test::kMarkerPath.mid(1)))
                ++asked[path];
        }
        qInfo() << "one tick:" << asked;
        const QMap<QString, int> expected{{QStringLiteral("analytics/summary/branch"), 3},
                                          {QStringLiteral("analytics/top-products/branch"), 3},
                                          {QStringLiteral("sales/branch"), 3},
                                          {QStringLiteral("shifts/branch"), 3},
                                          {QStringLiteral("expenses/branch"), 3},
                                          {QStringLiteral("mobile/branches"), 1}};
        QCOMPARE(asked, expected);

        // A till that joins is in every screen's next load after a tick.
        f.server.on("GET", QStringLiteral("/mobile/branches"),
                    ScriptedReply::json(200, R"([{"id":"b1","name":"Quay","companyId":"c1"},)"
                                             R"({"id":"b4","name":"New","companyId":"c1"}])"));
        f.server.clearRequests();
        Q_EMIT app.preferences().refreshTick(2);
        const auto askedOfB4 = [&] {
            QSet<QString> paths;
            for (const auto &r : f.server.requests())
                if (r.path.endsWith(QLatin1String("/b4")))
                    paths << r.path.section(QLatin1Char('/'), 3, -2);
            return paths;
        };
        QTRY_COMPARE(askedOfB4().size(), 5);
        QTRY_VERIFY(settled());
        QCOMPARE(app.scope().state().branches.size(), size_t(2));

        // One branch in scope: a tick asks nothing of the branch list.
        awaitBlocking(app.scope().selectBranch(app.scope().state().branches.front()));
        QTRY_VERIFY(settled());
        QVERIFY(f.settle());
        f.server.clearRequests();
        Q_EMIT app.preferences().refreshTick(3);
        QTRY_VERIFY(settled());
        QVERIFY(f.settle());
        for (const auto &r : f.server.requests())
            QVERIFY2(!r.path.endsWith(QLatin1String("/mobile/branches")), "the branch list was asked");
    }
};

QTEST_GUILESS_MAIN(TestScopedData)
#include "tst_scopeddata.moc"
