// Desktop notifications end to end: the application's holders against the
// scripted service, and a notification service that this test registers on
// its private session bus.
#include "AppFixture.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QtTest>

using namespace tarnvale;
using test::AppFixture;
using test::ScriptedReply;

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// The desktop's notification service, on a connection of its own.
class NotificationService : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    struct Shown {
        uint id;
        QString app;
        QString title;
        QString body;
        QStringList actions;
    };
    QList<Shown> shown;

    NotificationService()
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("service")))
    {
        m_registered = m_bus.isConnected()
            && m_bus.registerObject(kPath, this, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(kService);
    }
    ~NotificationService() override
    {
        m_bus.unregisterService(kService);
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
    }
    bool registered() const { return m_registered; }

    // The owner clicks a notification (or one of its buttons).
    void click(uint id, const QString &action = QStringLiteral("default"))
    {
        QDBusMessage signal = QDBusMessage::createSignal(kPath, kService, QStringLiteral("ActionInvoked"));
        signal << id << action;
        m_bus.send(signal);
    }
    QStringList bodies() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.body;
        return out;
    }
    QStringList titles() const
    {
        QStringList out;
        for (const Shown &s : shown)
            out << s.title;
        return out;
    }

public Q_SLOTS:
    uint Notify(const QString &app, uint, const QString &, const QString &summary, const QString &body,
                const QStringList &actions, const QVariantMap &, int)
    {
        const uint id = uint(shown.size()) + 1;
        shown.append({id, app, summary, body, actions});
        return id;
    }
    QStringList GetCapabilities() { return {QStringLiteral("actions"), QStringLiteral("body")}; }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

QByteArray iso(const QDateTime &at)
{
    return at.toUTC().toString(Qt::ISODate).toUtf8();
}

// What the scripted service answers, changed by each case as time goes on:
// Harbour Foods with two tills, their sales and their shifts.
struct Shop {
    QHash<QString, bool> online{{QStringLiteral("b1"), true}, {QStringLiteral("b2"), true}};
    QHash<QString, QByteArrayList> sales; // by branch
    QHash<QString, QByteArrayList> shifts;

    void sale(const QString &branch, const QByteArray &id, double total)
    {
        const QDateTime at = QDateTime::currentDateTimeUtc().addSecs(-600 + sales[branch].size());
        sales[branch] << R"({"_id":")" + id + R"(","created_at":")" + iso(at) + R"(","total":)"
                + QByteArray::number(total) + R"(,"serial_number":)"
                + QByteArray::number(sales[branch].size() + 1)
                + (id.startsWith("refund") ? R"(,"sale_status":"refunded"})" : "}");
    }
    // Shifts open two hours ago unless told otherwise (the business day
    // started about twelve hours ago).
    void openShift(const QString &branch, const QByteArray &id, int openedSecsAgo = 7200)
    {
        shifts[branch] << shift(id, false, 0, 0, openedSecsAgo);
    }
    void closeShift(const QString &branch, const QByteArray &id, double counted, double expected,
                    int openedSecsAgo = 7200)
    {
        QByteArrayList &list = shifts[branch];
        list.removeIf([&](const QByteArray &s) { return s.contains(R"("_id":")" + id + "\""); });
        list << shift(id, true, counted, expected, openedSecsAgo);
    }
    static QByteArray shift(const QByteArray &id, bool closed, double counted, double expected, int openedSecsAgo)
    {
        const QDateTime now = QDateTime::currentDateTimeUtc();
        QByteArray s = R"({"_id":")" + id + R"(","cashier_name":"Ana","opened_at":")"
            + iso(now.addSecs(-openedSecsAgo)) + "\"";
        if (closed)
            s += R"(,"closed_at":")" + iso(now.addSecs(-60)) + R"(","closing_cash":)"
                + QByteArray::number(counted) + R"(,"expected_cash":)" + QByteArray::number(expected);
        return s + "}";
    }
    QByteArray branches() const
    {
        return R"([{"id":"b1","name":"Quay Street","companyId":"c1","isOnline":)"
            + QByteArray(online[QStringLiteral("b1")] ? "true" : "false")
            + R"(},{"id":"b2","name":"Market Hall","companyId":"c1","isOnline":)"
            + QByteArray(online[QStringLiteral("b2")] ? "true" : "false") + "}]";
    }
};

// The application over the scripted shop, all branches in scope, with the
// notification service registered before it starts.
struct World {
    NotificationService service;
    AppFixture f;
    Shop shop;
    int ticks = 0;

    World()
    {
        f.server.on("GET", QStringLiteral("/mobile/companies"),
                    ScriptedReply::json(200, R"([{"id":"c1","name":"Harbour Foods"}])"));
        f.server.on("GET", QStringLiteral("/mobile/branches"), [this](const test::RecordedRequest &) {
            return ScriptedReply::json(200, shop.branches());
        });
        f.server.otherwise([this](const test::RecordedRequest &r) {
            const QString branch = r.path.section(QLatin1Char('/'), -1);
            if (r.path.contains(QLatin1String("/sales/branch/")))
                return ScriptedReply::json(200, '[' + shop.sales.value(branch).join(',') + ']');
            if (r.path.contains(QLatin1String("/shifts/branch/")))
                return ScriptedReply::json(200, '[' + shop.shifts.value(branch).join(',') + ']');
            return ScriptedReply::json(200, "[]");
        });
        app::AppContext &app = *f.context;
        // What a case makes "minutes ago" falls in today's business day, whatever the clock says.
        awaitBlocking(app.preferences().setBusinessDayStartHour((QTime::currentTime().hour() + 12) % 24));
        awaitBlocking(app.preferences().setAutoRefresh(false)); // the cases tick themselves
        awaitBlocking(app.scope().loadCompanies());
    }

    app::AppContext &app() { return *f.context; }
    bool idle()
    {
        return !app().salesList().isBusy() && !app().sessions().isBusy() && !app().scope().isRefreshing();
    }
    // Notifications on; what the holders show then is history.
    void switchOn()
    {
        awaitBlocking(app().alertSettings().setEnabled(true));
        QTRY_VERIFY(app().salesList().value().has_value() && app().sessions().value().has_value() && idle());
    }
    void tick()
    {
        Q_EMIT app().preferences().refreshTick(++ticks);
        QTRY_VERIFY(idle());
    }
};

} // namespace

class TestAlertsDesktop : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(QDBusConnection::sessionBus().isConnected(),
                 "run under scripts/with-keyring: no session bus");
    }

    // History at start says nothing; each new event says so once; a tick
    // that finds nothing new says nothing.
    void eachEventOnceAndNeverHistory()
    {
        World w;
        QVERIFY(w.service.registered());
        w.shop.online[QStringLiteral("b2")] = false; // offline before we looked
        w.shop.sale(QStringLiteral("b1"), "refund-old", -900);
        w.shop.sale(QStringLiteral("b1"), "s-1", 40);
        w.shop.closeShift(QStringLiteral("b1"), "shift-old", 400, 500);
        w.shop.openShift(QStringLiteral("b2"), "shift-now");
        w.switchOn();
        w.tick();

        w.shop.online[QStringLiteral("b1")] = false;
        w.shop.sale(QStringLiteral("b1"), "refund-large", -250);
        w.shop.sale(QStringLiteral("b2"), "refund-small", -20);
        w.shop.closeShift(QStringLiteral("b2"), "shift-now", 465, 500);
        w.tick();
        QTRY_COMPARE_WITH_TIMEOUT(w.service.shown.size(), 3, 2000);
        QStringList titles = w.service.titles();
        titles.sort();
        QCOMPARE(titles, (QStringList{"Cash variance", "Large refund", "Till offline"}));
        for (const auto &shown : std::as_const(w.service.shown)) {
            QCOMPARE(shown.app, QStringLiteral("Tarnvale Owner"));
            QVERIFY(shown.actions.contains(QStringLiteral("default")));
            if (shown.title == QLatin1String("Till offline"))
                QCOMPARE(shown.body, QStringLiteral("Quay Street has stopped reporting."));
            if (shown.title == QLatin1String("Large refund"))
                QCOMPARE(shown.body, QStringLiteral("250.00 refunded at Quay Street (SN-3)."));
            if (shown.title == QLatin1String("Cash variance"))
                QVERIFY2(shown.body.contains(QLatin1String("35.00 short")), qPrintable(shown.body));
        }

        // Two ticks with nothing new; then one more refund is the next thing shown.
        w.tick();
        w.tick();
        w.shop.sale(QStringLiteral("b2"), "refund-later", -180);
        w.tick();
        QTRY_COMPARE(w.service.shown.size(), 4);
        QCOMPARE(w.service.shown.last().body, QStringLiteral("180.00 refunded at Market Hall (SN-2)."));
    }

    // A shift that opened before the business day (overnight) is left off
    // the Sessions list, but closing short it is told all the same, once.
    void aShiftOpenedBeforeTheWindowStillTells()
    {
        World w;
        constexpr int lastNight = 14 * 3600;
        w.shop.openShift(QStringLiteral("b1"), "shift-night", lastNight);
        w.switchOn();
        w.tick();
        QVERIFY(w.app().sessions().value()->shifts.empty());
        QCOMPARE(w.app().sessions().value()->openedBefore.size(), size_t(1));
        w.shop.closeShift(QStringLiteral("b1"), "shift-night", 440, 500, lastNight);
        w.tick();
        QTRY_COMPARE(w.service.shown.size(), 1);
        QCOMPARE(w.service.shown.first().title, QStringLiteral("Cash variance"));
        QVERIFY2(w.service.shown.first().body.contains(QLatin1String("60.00 short")),
                 qPrintable(w.service.shown.first().body));
        w.tick();
        QTest::qWait(100);
        QCOMPARE(w.service.shown.size(), 1);
    }

    // Off, nothing is shown and the sales are not even asked for; switched
    // on, what happened meanwhile is history.
    void offNotifiesNothing()
    {
        World w;
        w.tick();
        w.shop.online[QStringLiteral("b1")] = false;
        w.shop.sale(QStringLiteral("b1"), "refund-1", -500);
        w.shop.closeShift(QStringLiteral("b1"), "shift-1", 100, 500);
        w.tick();
        w.tick();
        for (const auto &r : w.f.server.requests())
            QVERIFY2(!r.path.contains(QLatin1String("/sales/")), qPrintable(r.path));

        w.switchOn();
        // The scope tells of another change while its list of tills is still
        // the one from before (b1 online): that list is not news.
        Q_EMIT w.app().scope().stateChanged();
        w.shop.sale(QStringLiteral("b2"), "refund-2", -300);
        w.tick();
        QTRY_COMPARE_WITH_TIMEOUT(w.service.shown.size(), 1, 2000);
        QCOMPARE(w.service.shown[0].body, QStringLiteral("300.00 refunded at Market Hall (SN-1)."));

        // Off again: nothing more.
        awaitBlocking(w.app().alertSettings().setEnabled(false));
        w.shop.sale(QStringLiteral("b2"), "refund-3", -300);
        w.tick();
        awaitBlocking(w.app().alertSettings().setEnabled(true));
        QTRY_VERIFY(w.idle());
        w.shop.online[QStringLiteral("b2")] = false;
        w.tick();
        QTRY_COMPARE(w.service.shown.size(), 2);
        QCOMPARE(w.service.shown[1].title, QStringLiteral("Till offline"));
    }

    // Switched on long after a screen last loaded (auto refresh off), what
    // came in meanwhile is history too: the baseline is read afresh.
    void whatCameInBeforeSwitchingOnIsHistory()
    {
        World w;
        w.app().salesList().watch(); // the Sales screen was shown
        w.app().sessions().watch();
        QTRY_VERIFY(w.app().salesList().value().has_value() && w.idle());
        w.shop.online[QStringLiteral("b1")] = false;
        w.shop.sale(QStringLiteral("b1"), "refund-1", -500);
        w.shop.closeShift(QStringLiteral("b1"), "shift-1", 100, 500);
        w.switchOn();
        w.tick();
        w.shop.sale(QStringLiteral("b1"), "refund-2", -400);
        w.tick();
        QTRY_COMPARE(w.service.shown.size(), 1);
        QCOMPARE(w.service.shown[0].body, QStringLiteral("400.00 refunded at Quay Street (SN-2)."));
    }

    // A change of scope makes what the new scope shows history.
    void aNewScopeIsHistory()
    {
        World w;
        w.switchOn();
        awaitBlocking(w.app().scope().selectBranch(w.app().scope().state().branches.at(1)));
        w.shop.sale(QStringLiteral("b2"), "refund-before", -700); // there before the scope came
        QTRY_VERIFY(w.app().salesList().value().has_value() && w.idle());
        w.tick();
        w.shop.sale(QStringLiteral("b2"), "refund-after", -150);
        w.tick();
        QTRY_COMPARE(w.service.shown.size(), 1);
        QCOMPARE(w.service.shown[0].body, QStringLiteral("150.00 refunded at Market Hall (SN-2)."));
        // With one branch in scope the company's other tills are still followed.
        w.shop.online[QStringLiteral("b1")] = false;
        w.tick();
        QTRY_COMPARE(w.service.shown.size(), 2);
        QCOMPARE(w.service.shown[1].body, QStringLiteral("Quay Street has stopped reporting."));
    }

    // A click opens the screen that shows the event and asks for the window.
    void aClickOpensItsScreen_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("screen");
        QTest::addColumn<QStringList>("saleSought");
        QTest::newRow("till") << "Till offline"
                              << "/company" << QStringList{};
        QTest::newRow("refund") << "Large refund"
                                << "/sales" << QStringList{"refund-1"};
        QTest::newRow("shift") << "Cash variance"
                               << "/sessions" << QStringList{};
    }
    void aClickOpensItsScreen()
    {
        QFETCH(QString, title);
        QFETCH(QString, screen);
        World w;
        w.shop.openShift(QStringLiteral("b1"), "shift-1");
        w.switchOn();
        w.shop.online[QStringLiteral("b2")] = false;
        w.shop.sale(QStringLiteral("b1"), "refund-1", -400);
        w.shop.closeShift(QStringLiteral("b1"), "shift-1", 500, 430);
        w.tick();
        QTRY_COMPARE(w.service.shown.size(), 3);
        uint id = 0;
        for (const auto &s : std::as_const(w.service.shown))
            if (s.title == title)
                id = s.id;
        QVERIFY(id);
        app::Router &router = w.app().router();
        router.navigate(QStringLiteral("/dashboard"));
        QSignalSpy forward(&w.app(), &app::AppContext::windowWanted);
        QSignalSpy sought(&w.app(), &app::AppContext::saleWanted);

        w.service.click(id, QStringLiteral("other")); // a button that is not ours: nothing
        w.service.click(id);
        QTRY_COMPARE(forward.size(), 1);
        QCOMPARE(router.location(), screen);
        QStringList saleIds;
        for (const QList<QVariant> &emitted : std::as_const(sought))
            saleIds << emitted.at(0).toString();
        QTEST(saleIds, "saleSought");

        // Signed out, a click only brings the window forward.
        router.navigate(QStringLiteral("/login"));
        w.service.click(id);
        QTRY_COMPARE(forward.size(), 2);
        QCOMPARE(router.location(), QStringLiteral("/login"));
        QCOMPARE(sought.size(), saleIds.size()); // nothing sought either
    }

    // The refresh tick starts when something follows the data: with
    // notifications off, not before a screen is shown.
    void theTickWaitsForSomethingToFollow()
    {
        AppFixture f;
        awaitBlocking(f.context->preferences().setAutoRefresh(true));
        QVERIFY(!f.context->preferences().isTicking());
        awaitBlocking(f.context->alertSettings().setEnabled(true));
        QVERIFY(f.context->preferences().isTicking());
    }

    // The switch and the amounts are kept in the settings box; a box from
    // before them reads as notifications off.
    void keptInTheSettingsBox()
    {
        AppFixture f;
        const alerts::AlertThresholds defaults;
        QCOMPARE(f.context->alertSettings().thresholds(), defaults);
        QVERIFY(!defaults.enabled);
        f.box().put(store::SettingsStore::Keys::varianceAlertAmount, QStringLiteral("lots")); // not a number
        awaitBlocking(f.context->alertSettings().setEnabled(true));
        awaitBlocking(f.context->alertSettings().setRefundAbove(250.5));
        const QString folder = f.folder.path();
        f.context.reset();
        app::AppContext again(folder, std::make_unique<store::InMemoryCredentialStore>(), f.server.baseUrl());
        QCOMPARE(again.alertSettings().thresholds(),
                 (alerts::AlertThresholds{true, 250.5, defaults.varianceBeyond}));
    }
};

QTEST_GUILESS_MAIN(TestAlertsDesktop)
#include "tst_alertsdesktop.moc"
