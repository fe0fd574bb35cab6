// The dashboard against the reference service's demo data: the owner signs
// in, the application window shows the home screen through the router and
// the shell, and the figures on it are the ones the service's analytics
// answer, for one branch and for all branches of a company.
#include "DemoSession.h"
#include "app/core/Router.h"
#include "features/data/Formats.h"
#include "features/settings/BusinessDay.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtTest>

#include <algorithm>

using namespace tarnvale;
using tarnvale::awaitBlocking;
using test::DemoSession;

namespace {

// These ids are summed by the test itself for the comparison with all branches, so they must be
// the complete set of branches the demo data gives cmp_harbour.
const QStringList kHarbourBranches{QStringLiteral("br_quay"), QStringLiteral("br_market"),
                                   QStringLiteral("br_airport")};

// The service's own answer, read here without the application's readers.
QJsonObject answer(api::ApiClient &client, const QString &path, const api::ApiClient::Query &query)
{
    const api::ApiResponse r = awaitBlocking(client.getRaw(path, query));
    // A body that isn't JSON, or has no "data" object, ends up as an empty object here and not as
    // an error. The figures read from it are then all zero, which is why the test checks for
    // orders above zero before it compares anything.
    return QJsonDocument::fromJson(r.body).object().value(QStringLiteral("data")).toObject();
}

struct Figures {
    double net = 0, subtotal = 0, discount = 0, refunds = 0;
    qint64 orders = 0;
};

// Asks for one branch at a time and adds up the raw numbers. Formatting is left to the caller, so
// a sum is rounded once and not once per branch. A field missing from an answer adds 0.
Figures summaryOf(api::ApiClient &client, const QStringList &branches, const settings::ReportWindow &window)
{
    Figures f;
    for (const QString &id : branches) {
        const QJsonObject data = answer(client, QStringLiteral("/analytics/summary/branch/") + id,
                                        {{QStringLiteral("start"), settings::toWireTime(window.start)},
                                         {QStringLiteral("end"), settings::toWireTime(window.end)}});
        const QJsonObject money = data.value(QStringLiteral("financials")).toObject();
        f.net += money.value(QStringLiteral("net_sales")).toDouble();
        f.subtotal += money.value(QStringLiteral("subtotal")).toDouble();
        f.discount += money.value(QStringLiteral("discount_amount")).toDouble();
        f.refunds += money.value(QStringLiteral("total_refund")).toDouble();
        f.orders += data.value(QStringLiteral("stats"))
                        .toObject()
                        .value(QStringLiteral("sales_count"))
                        .toInteger();
    }
    return f;
}

// The visible items of that name under `root`, in the order of the item tree.
QList<QQuickItem *> itemsNamed(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> found;
    // A hidden item ends the search for its whole subtree, so screens that are loaded but not
    // shown can't supply a match. Accepting null lets callers pass on the result of a lookup that
    // found nothing.
    if (!root || !root->isVisible())
        return found;
    if (root->objectName() == name)
        found << root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        found << itemsNamed(child, name);
    return found;
}

QQuickItem *itemNamed(QQuickItem *root, const char *name)
{
    const QList<QQuickItem *> found = itemsNamed(root, QString::fromLatin1(name));
    return found.isEmpty() ? nullptr : found.first();
}

QString textOf(QQuickItem *root, const char *name)
{
    QQuickItem *item = itemNamed(root, name);
    // A missing item gives a marker text instead of a null access. The retrying comparisons can
    // therefore start before the screen is complete, and a failure message names the item that
    // wasn't found.
    return item ? item->property("text").toString()
                : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

// Looks up the tile first and then "tileValue" inside it, because the tiles use the same name for
// their value texts; searching from the root would return the first tile's value for all of them.
QString tileValue(QQuickItem *root, const char *tile)
{
    QQuickItem *item = itemNamed(root, tile);
    return item ? textOf(item, "tileValue") : QStringLiteral("<no %1>").arg(QString::fromLatin1(tile));
}

} // namespace

class TestDashboardDemo : public QObject {
    Q_OBJECT
private Q_SLOTS:
    // Qt Test calls this once before the test cases, so the variable is in the environment before
    // the application's QML is loaded.
    void initTestCase() { qputenv("TARNVALE_SPLASH_MS", "50"); }

    void figuresAreTheServiceAnswers()
    {
        DemoSession demo(3);
        QVERIFY2(demo.ok(), "set TARNVALE_SERVICE_BIN to the reference service");
        app::AppContext &context = demo.context();
        // A week, so that the figures are not those of an hour-old business day.
        awaitBlocking(context.preferences().setBusinessDayPeriod(settings::BusinessDayPeriod::sevenDays));

        company::ScopeController &scope = context.scope();
        // The order matters: the companies must be loaded before one can be picked, and the
        // branches are read only after selectCompany has been awaited.
        awaitBlocking(scope.loadCompanies());
        const auto &companies = scope.state().companies;
        const auto harbour = std::find_if(companies.begin(), companies.end(), [](const company::Company &c) {
            return c.id == QStringLiteral("cmp_harbour");
        });
        QVERIFY(harbour != companies.end());
        awaitBlocking(scope.selectCompany(*harbour));
        const auto &branches = scope.state().branches;
        const auto quay = std::find_if(branches.begin(), branches.end(), [](const company::Branch &b) {
            return b.id == QStringLiteral("br_quay");
        });
        QVERIFY(quay != branches.end());
        awaitBlocking(scope.selectBranch(*quay));

        // Declared after the demo session and so destroyed before it: the QML objects are gone by
        // the time the context they were prepared with goes away.
        QQmlApplicationEngine engine;
        app::prepareEngine(engine, context);
        engine.load(QUrl(QStringLiteral("qrc:/qt/qml/Tarnvale/App/Main.qml")));
        QCOMPARE(engine.rootObjects().size(), 1);
        auto *window = qobject_cast<QQuickWindow *>(engine.rootObjects().first());
        QVERIFY(window);
        window->resize(1280, 900);
        window->show();
        // Signed in: the home screen, as the splash or the sign-in screen
        // would show it.
        context.router().navigate(QStringLiteral("/dashboard"));
        QTRY_COMPARE_WITH_TIMEOUT(context.router().location(), QStringLiteral("/dashboard"), 5000);
        QQuickItem *root = window->contentItem();
        QTRY_VERIFY_WITH_TIMEOUT(itemNamed(root, "dashboardScreen"), 5000);

        // Ready alone isn't enough; neither model may be busy either, and both the summary and the
        // best sellers must have got that far.
        const auto loaded = [&] {
            return context.summary().status() == data::LoadStatus::ready && !context.summary().isBusy()
                && context.topProducts().status() == data::LoadStatus::ready
                && !context.topProducts().isBusy();
        };
        // Worked out once with the period and start hour the preferences hold, then used for all
        // the direct questions below, so the branch sums and the best sellers cover the same span.
        const settings::ReportWindow week = settings::reportWindow(
            QDateTime::currentDateTime(), context.preferences().businessDayStartHour(),
            settings::BusinessDayPeriod::sevenDays);

        // One branch: the summary and the five best sellers as answered.
        QTRY_VERIFY_WITH_TIMEOUT(loaded(), 10000);
        const Figures quayFigures = summaryOf(demo.client(), {QStringLiteral("br_quay")}, week);
        // Without this, a service that answered nothing would give zeros on both sides and the
        // comparisons would pass.
        QVERIFY(quayFigures.orders > 0);
        // This comparison is repeated until the text matches or time runs out. The tiles after it
        // are compared once, so they count on being up to date when the net sales are.
        QTRY_COMPARE(textOf(root, "netSalesText"), data::moneyText(quayFigures.net));
        QCOMPARE(tileValue(root, "ordersTile"), QString::number(quayFigures.orders));
        QCOMPARE(tileValue(root, "subtotalTile"), data::moneyText(quayFigures.subtotal));
        QCOMPARE(tileValue(root, "discountsTile"), data::moneyText(quayFigures.discount));
        QCOMPARE(tileValue(root, "refundsTile"), data::moneyText(quayFigures.refunds));

        const QJsonArray best
            = answer(demo.client(), QStringLiteral("/analytics/top-products/branch/br_quay"),
                     {{QStringLiteral("start"), settings::toWireTime(week.start)},
                      {QStringLiteral("end"), settings::toWireTime(week.end)},
                      {QStringLiteral("limit"), QStringLiteral("5")}})
                  .value(QStringLiteral("products"))
                  .toArray();
        QVERIFY(!best.isEmpty());
        QStringList expectedRevenue;
        for (const QJsonValue &p : best)
            expectedRevenue << data::moneyText(p.toObject().value(QStringLiteral("revenue")).toDouble());
        // Collects the texts afresh on every call, since the retrying comparison below must see
        // rows that appear later. The list keeps the order of the item tree, so the ranking is
        // checked along with the amounts.
        const auto shownRevenue = [&] {
            QStringList texts;
            for (QQuickItem *item :
                 itemsNamed(itemNamed(root, "productsCard"), QStringLiteral("productRevenue")))
                texts << item->property("text").toString();
            return texts;
        };
        QTRY_COMPARE(shownRevenue(), expectedRevenue);

        // All branches of the company: the branches' answers summed.
        awaitBlocking(scope.selectAllBranches());
        const Figures all = summaryOf(demo.client(), kHarbourBranches, week);
        // More orders than the one branch shows that the other branches add something, so the sum
        // isn't just the branch's own figures under another name.
        QVERIFY(all.orders > quayFigures.orders);
        // The wait is longer here because the screen may still show the single branch until the
        // new answers arrive.
        QTRY_COMPARE_WITH_TIMEOUT(textOf(root, "netSalesText"), data::moneyText(all.net), 10000);
        QVERIFY(loaded());
        QCOMPARE(tileValue(root, "ordersTile"), QString::number(all.orders));
        QCOMPARE(tileValue(root, "subtotalTile"), data::moneyText(all.subtotal));
        QCOMPARE(tileValue(root, "refundsTile"), data::moneyText(all.refunds));
        // Only the number of rows is checked. The branches' own top fives can't simply be merged
        // into an expected list: a product in sixth place everywhere may sell more in total than
        // one that leads in a single branch.
        QCOMPARE(shownRevenue().size(), 5);
    }
};

QTEST_MAIN(TestDashboardDemo)
#include "tst_dashboarddemo.moc"
