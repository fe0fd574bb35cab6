// The reporting preferences and the refresh tick.
#include "AppFixture.h"
#include "features/settings/Preferences.h"

#include <QSignalSpy>
#include <QtTest>

using namespace tarnvale;
using settings::BusinessDayPeriod;
using tarnvale::awaitBlocking;
using test::AppFixture;

// Checks the preferences holder over stored settings: what it reads when built, the order in which
// a setter stores and signals, and when the refresh tick runs. Each test makes its own AppFixture,
// so no stored value carries over to the next. Some tests use the context's holder; others build
// their own over the same settings, to control what is stored before it reads and who listens.
// Saves and storing setters are waited for before their effect is checked.
class TestPreferences : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void startFromTheBox()
    {
        AppFixture f;
        // Both values are stored before the holder is built, since the test is about what it reads
        // at construction.
        awaitBlocking(settings::saveBusinessDayPeriod(f.settings(), BusinessDayPeriod::oneYear));
        awaitBlocking(f.settings().saveBusinessDayStartHour(4));
        settings::Preferences prefs(f.settings());
        QCOMPARE(prefs.businessDayPeriod(), BusinessDayPeriod::oneYear);
        QCOMPARE(prefs.businessDayStartHour(), 4);
        QVERIFY(!prefs.autoRefreshEnabled());
    }

    void settersWriteThenChangeThenInvalidate()
    {
        AppFixture f;
        settings::Preferences &prefs = f.context->preferences();
        QSignalSpy invalidated(&f.context->scope(), &company::ScopeController::dataInvalidated);
        QStringList order;
        // The handler reads the store at the moment of the signal, so the recorded text shows that
        // the write came before changed.
        connect(&prefs, &settings::Preferences::changed, [&] {
            order << QStringLiteral("changed, stored %1").arg(f.settings().loadBusinessDayStartHour());
        });
        connect(&prefs, &settings::Preferences::dataInvalidated,
                [&] { order << QStringLiteral("invalidated"); });
        // Hours stop at 23, so 30 is both stored and held as 23.
        awaitBlocking(prefs.setBusinessDayStartHour(30));
        QCOMPARE(order, (QStringList{"changed, stored 23", "invalidated"}));
        QCOMPARE(prefs.businessDayStartHour(), 23);
        awaitBlocking(prefs.setBusinessDayPeriod(BusinessDayPeriod::sevenDays));
        QCOMPARE(settings::loadBusinessDayPeriod(f.settings()), BusinessDayPeriod::sevenDays);
        // One for the hour and one for the period, counted at the scope controller, so the
        // holder's signal has to reach it.
        QCOMPARE(invalidated.count(), 2);
        awaitBlocking(prefs.setAutoRefresh(true));
        QCOMPARE(invalidated.count(), 2); // auto refresh reloads nothing by itself
        QVERIFY(f.settings().loadAutoRefresh());
    }

    // The chart's period-before toggle: off in a box written before it
    // existed, and what was chosen comes back after a restart.
    void chartPeriodBeforeIsRememberedAndOffUntilChosen()
    {
        AppFixture f;
        awaitBlocking(f.settings().saveAutoRefresh(true)); // a box with the other keys
        QVERIFY(!settings::Preferences(f.settings()).chartPeriodBefore());
        QSignalSpy changed(&f.context->preferences(), &settings::Preferences::changed);
        QSignalSpy invalidated(&f.context->preferences(), &settings::Preferences::dataInvalidated);
        awaitBlocking(f.context->preferences().setChartPeriodBefore(true));
        QVERIFY(f.context->preferences().chartPeriodBefore());
        QCOMPARE(changed.count(), 1);
        QCOMPARE(invalidated.count(), 0); // the current figures stay as they are

        const QString folder = f.folder.path();
        // The old context goes before the same folder is opened again, so the value read back can
        // only come from what was stored.
        f.context.reset();
        auto reopened = std::make_unique<app::AppContext>(
            folder, std::make_unique<store::InMemoryCredentialStore>(), f.server.baseUrl());
        QVERIFY(reopened->preferences().chartPeriodBefore());
        awaitBlocking(reopened->preferences().setChartPeriodBefore(false));
        // Assigning alone would build the new context while the old one still existed.
        reopened.reset();
        reopened = std::make_unique<app::AppContext>(folder, std::make_unique<store::InMemoryCredentialStore>(),
                                                     f.server.baseUrl());
        QVERIFY(!reopened->preferences().chartPeriodBefore());
        // Still on from the save at the top, so storing the chart toggle twice left this key
        // alone.
        QVERIFY(reopened->preferences().autoRefreshEnabled());
    }

    void ticksWhileOnAndRestartOnEachToggle()
    {
        AppFixture f;
        settings::Preferences &prefs = f.context->preferences();
        prefs.setTickInterval(std::chrono::milliseconds(50));
        QSignalSpy ticks(&prefs, &settings::Preferences::refreshTick);
        QVERIFY(!prefs.isTicking()); // off: listened to, yet no tick is due
        awaitBlocking(prefs.setAutoRefresh(true));
        QVERIFY(prefs.isTicking());
        QTRY_VERIFY(ticks.count() >= 3);
        QCOMPARE(ticks.at(0).at(0).toInt(), 0);
        QCOMPARE(ticks.at(2).at(0).toInt(), 2);
        awaitBlocking(prefs.setAutoRefresh(false));
        QVERIFY(!prefs.isTicking()); // no further tick is due
        // The spy keeps the first run's ticks, so their count is the index of the next run's first
        // tick: after 3 ticks, entry 3 must carry 0.
        const int seen = int(ticks.count());
        awaitBlocking(prefs.setAutoRefresh(true));
        QTRY_VERIFY(ticks.count() > seen);
        QCOMPARE(ticks.at(seen).at(0).toInt(), 0); // counts from 0 again
    }

    // The tick starts with its first listener, not with the holder; the
    // same value again neither restarts the count nor stops the ticks.
    void ticksStartWithTheFirstListenerAndIgnoreTheSameValue()
    {
        AppFixture f;
        awaitBlocking(f.settings().saveAutoRefresh(true));
        settings::Preferences prefs(f.settings());
        prefs.setTickInterval(std::chrono::milliseconds(50));
        QVERIFY(prefs.autoRefreshEnabled());
        QVERIFY(!prefs.isTicking());

        // The spy connects to the signal, and that first connection starts the tick.
        QSignalSpy ticks(&prefs, &settings::Preferences::refreshTick);
        QVERIFY(prefs.isTicking());
        QTRY_VERIFY(ticks.count() >= 2);
        QSignalSpy changed(&prefs, &settings::Preferences::changed);
        awaitBlocking(prefs.setAutoRefresh(true));
        QCOMPARE(changed.count(), 0);
        // The spy has heard every tick from number 0, so index and number agree: with 2 seen,
        // entry 2 carries 2, where a restarted count would carry 0.
        const int seen = int(ticks.count());
        QTRY_VERIFY(ticks.count() > seen);
        QCOMPARE(ticks.at(seen).at(0).toInt(), seen); // counting on, not from 0
    }
};

QTEST_GUILESS_MAIN(TestPreferences)
#include "tst_preferences.moc"
