#include "AccessibilityAudit.h"
#include "ScriptedServer.h"
#include "Settle.h"
#include "TempFolder.h"
#include "app/QmlModules.h"
#include "app/core/AppContext.h"
#include "app/theme/Fonts.h"
#include "store/Await.h"

#include <QDateTime>
#include <QFileInfo>
#include <QTime>
#include <QGuiApplication>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QtQuickTest>

#include <algorithm>
#include <csignal>

#include <sys/resource.h>

using namespace tarnvale;

// What a QML test uses to script the service and look into the store.
class TestBackend : public QObject {
    Q_OBJECT
public:
    TestBackend()
    {
        auto credentials = std::make_unique<store::InMemoryCredentialStore>();
        context = std::make_unique<app::AppContext>(folder.path(), std::move(credentials), server.baseUrl());
        // The cases script sales, shifts and expenses "minutes ago" and read
        // them in a one-day range: the business day starts half a day from
        // now, so that what a case made a few hours ago is today's, whatever
        // the clock says, and no day ends while the cases run.
        tarnvale::awaitBlocking(
            context->preferences().setBusinessDayStartHour((QTime::currentTime().hour() + 12) % 24));
    }

    // Every watched holder loads afresh, with nothing shown: the business
    // day's start moves by an hour, staying half a day from now.
    Q_INVOKABLE void loadAfresh()
    {
        const int hour = context->preferences().businessDayStartHour();
        const int halfADay = (QTime::currentTime().hour() + 12) % 24;
        tarnvale::awaitBlocking(
            context->preferences().setBusinessDayStartHour(hour == halfADay ? (halfADay + 23) % 24 : halfADay));
    }

    Q_INVOKABLE void reply(const QString &method, const QString &path, int status, const QString &body,
                           int delayMs = 0)
    {
        server.on(method.toUtf8(), path, test::ScriptedReply::json(status, body.toUtf8()).after(delayMs));
    }
    // One answer while the request asks for a window ("start" given), another
    // when it asks without one.
    Q_INVOKABLE void replyByWindow(const QString &method, const QString &path, const QString &inWindow,
                                   const QString &withoutWindow)
    {
        server.on(method.toUtf8(), path, [inWindow, withoutWindow](const test::RecordedRequest &r) {
            const bool windowed = std::any_of(r.query.begin(), r.query.end(),
                                              [](const auto &item) { return item.first == u"start"; });
            return test::ScriptedReply::json(200, (windowed ? inWindow : withoutWindow).toUtf8());
        });
    }
    // One answer for a window that ends after now (the current one),
    // another for a window that ended by now (the period before), with its
    // own status; each as late as asked.
    Q_INVOKABLE void replyByPeriod(const QString &method, const QString &path, const QString &current,
                                   const QString &before, int beforeDelayMs = 0, int beforeStatus = 200,
                                   int currentDelayMs = 0)
    {
        server.on(method.toUtf8(), path, [=](const test::RecordedRequest &r) {
            const bool earlier = endedByNow(r);
            return test::ScriptedReply::json(earlier ? beforeStatus : 200, (earlier ? before : current).toUtf8())
                .after(earlier ? beforeDelayMs : currentDelayMs);
        });
    }
    // Requests to one path for a window that ended by now.
    Q_INVOKABLE int requestsBefore(const QString &path) const
    {
        return int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                                 [&](const test::RecordedRequest &r) { return r.path.endsWith(path) && endedByNow(r); }));
    }
    // The refresh tick's interval (while auto refresh is on).
    Q_INVOKABLE void tickEvery(int ms) { context->preferences().setTickInterval(std::chrono::milliseconds(ms)); }
    // The chart's period-before toggle as the settings box holds it.
    Q_INVOKABLE bool chartPeriodBeforeStored() const { return context->settings().loadChartPeriodBefore(); }
    static bool endedByNow(const test::RecordedRequest &r)
    {
        for (const auto &item : r.query)
            if (item.first == u"end")
                return QDateTime::fromString(item.second, Qt::ISODateWithMs) <= QDateTime::currentDateTimeUtc();
        return false;
    }
    // An answer of another type than JSON (an HTML page, say).
    Q_INVOKABLE void replyAs(const QString &method, const QString &path, int status, const QString &body,
                             const QString &contentType)
    {
        server.on(method.toUtf8(), path, test::ScriptedReply::text(status, body.toUtf8(), contentType.toUtf8()));
    }
    // An answer that misbehaves on the wire: "hang" (never answers),
    // "reset" (drops the connection), "cut" (half the body, then drops it),
    // "trickle" (the body a byte every half second). `body` is JSON.
    Q_INVOKABLE void misbehave(const QString &method, const QString &path, const QString &how,
                               int status = 200, const QString &body = QStringLiteral("[]"))
    {
        test::ScriptedReply reply = test::ScriptedReply::json(status, body.toUtf8());
        if (how == QLatin1String("hang"))
            reply = test::ScriptedReply::hang();
        else if (how == QLatin1String("reset"))
            reply = test::ScriptedReply::reset();
        else if (how == QLatin1String("cut"))
            reply = reply.cutHalfway();
        else if (how == QLatin1String("trickle"))
            reply = reply.trickled(1, 500);
        server.on(method.toUtf8(), path, reply);
    }
    // An error answer of `bytes` bytes of HTML (a gateway's page, say).
    Q_INVOKABLE void replyLargePage(const QString &method, const QString &path, int status, int bytes)
    {
        QByteArray page = "<html><body><h1>Bad Gateway</h1>";
        page += QByteArray(std::max(0, bytes - int(page.size())), 'x');
        server.on(method.toUtf8(), path, test::ScriptedReply::text(status, page));
    }
    // An answer with a header of its own (Retry-After, say).
    Q_INVOKABLE void replyWithHeader(const QString &method, const QString &path, int status,
                                     const QString &body, const QString &name, const QString &value)
    {
        test::ScriptedReply reply = test::ScriptedReply::json(status, body.toUtf8());
        reply.headers.append({name.toUtf8(), value.toUtf8()});
        server.on(method.toUtf8(), path, reply);
    }
    // Time-outs of the application's client, shortened so that a test
    // sees a silent or trickling service fail in seconds (0: the defaults).
    Q_INVOKABLE void shortTimeouts(int ms)
    {
        api::ApiClient::Timeouts t;
        if (ms > 0)
            t = {std::chrono::milliseconds(ms), std::chrono::milliseconds(ms), std::chrono::milliseconds(ms),
                 t.paceBytes};
        context->client().setTimeouts(t);
    }
    // Requests of the screens (the marker requests left out).
    Q_INVOKABLE int requestCount() const
    {
        return int(server.requests().size()) - test::markerRequests(server);
    }
    // Requests to one path (without the /api/v1 prefix), others aside.
    Q_INVOKABLE int requestsTo(const QString &path) const
    {
        return int(std::count_if(server.requests().cbegin(), server.requests().cend(),
                                 [&](const test::RecordedRequest &r) { return r.path.endsWith(path); }));
    }
    // A request of the application's own client, on record: whatever a
    // screen asked for before it is on record too (see test::settle).
    Q_INVOKABLE bool settle() { return test::settle(server, context->client()); }
    Q_INVOKABLE QString lastBody() const
    {
        return server.requests().isEmpty() ? QString() : QString::fromUtf8(server.requests().last().body);
    }
    Q_INVOKABLE void remember(const QString &email, const QString &password)
    {
        tarnvale::awaitBlocking(context->settings().saveRememberedCredentials(email, password));
    }
    // The stored scope, as the company selection would leave it ("" for none).
    Q_INVOKABLE void storeScope(const QString &companyId, const QString &branchId)
    {
        if (companyId.isEmpty() && branchId.isEmpty()) { // nothing stored, as after a sign-out
            tarnvale::awaitBlocking(context->settings().clearSession());
            return;
        }
        tarnvale::awaitBlocking(context->settings().saveCompanyId(companyId));
        tarnvale::awaitBlocking(context->settings().saveBranchId(branchId));
        // The scope an earlier case chose is forgotten: the next load starts
        // from the stored choice, as at start-up.
        context->scope().reset();
    }
    // While on, no file of this process may grow: the settings box's next
    // write fails as on a full disk.
    Q_INVOKABLE void failWrites(bool on)
    {
        static rlimit saved{};
        if (on) {
            std::signal(SIGXFSZ, SIG_IGN);
            getrlimit(RLIMIT_FSIZE, &saved);
            const rlimit limit{rlim_t(QFileInfo(folder.path() + QStringLiteral("/settings.box")).size()),
                               saved.rlim_max};
            setrlimit(RLIMIT_FSIZE, &limit);
        } else {
            setrlimit(RLIMIT_FSIZE, &saved);
        }
    }
    // The notifications switch and amounts as the settings box holds them
    // (-1: no amount there).
    Q_INVOKABLE QVariantMap storedAlerts() const
    {
        const store::SettingsStore &settings = context->settings();
        return {{QStringLiteral("on"), settings.loadNotifications()},
                {QStringLiteral("refund"), settings.loadRefundAlertAmount().value_or(-1)},
                {QStringLiteral("variance"), settings.loadVarianceAlertAmount().value_or(-1)}};
    }
    // What a click on a large refund's desktop notification asks of the screens.
    Q_INVOKABLE void refundNotificationClicked(const QString &saleId) { Q_EMIT context->saleWanted(saleId); }
    // A click on a desktop notification, as the alerts hand it over.
    Q_INVOKABLE void alertClicked(const QString &route, const QString &search) { context->openAlerted(route, search); }
    // The test's own temporary folder, for files a screen writes.
    Q_INVOKABLE QString folderPath() const { return folder.path(); }
    Q_INVOKABLE bool remembered()
    {
        return tarnvale::awaitBlocking(context->settings().loadRememberedCredentials()).has_value();
    }

    // The accessibility tree, as an assistive tool reads it (see AccessibilityAudit.h).
    Q_INVOKABLE void activateAccessibility() { test::activateAccessibility(); }
    Q_INVOKABLE QStringList accessibilityProblems(QQuickItem *scope)
    {
        return test::accessibilityProblems(scope);
    }
    // "Role: name [objectName]" of each shown node within `scope`.
    Q_INVOKABLE QStringList accessibleNodes(QQuickItem *scope)
    {
        QStringList out;
        if (!scope || !scope->window())
            return out;
        for (const test::AccessibleNode &node : test::accessibleNodes(scope->window())) {
            for (auto *item = qobject_cast<QQuickItem *>(node.object); item; item = item->parentItem())
                if (item == scope) {
                    out.append(node.role + QStringLiteral(": ") + node.name + QStringLiteral(" [")
                               + node.object->objectName() + QLatin1Char(']'));
                    break;
                }
        }
        return out;
    }
    // The items Tab (or Shift+Tab) reaches from where the focus is, in order.
    Q_INVOKABLE QVariantList tabChain(QQuickItem *anyItem, bool backwards = false)
    {
        QVariantList out;
        if (anyItem && anyItem->window())
            for (QQuickItem *item : test::tabChain(anyItem->window(), backwards))
                out.append(QVariant::fromValue(item));
        return out;
    }

    Q_INVOKABLE qreal devicePixelRatio(QQuickItem *item) const
    {
        return item && item->window() ? item->window()->effectiveDevicePixelRatio() : 0;
    }
    // The images under `root` that are shown (they and what holds them visible).
    static QList<QQuickItem *> shownImages(QQuickItem *root)
    {
        QList<QQuickItem *> images;
        QList<QQuickItem *> items;
        if (root)
            items.append(root);
        while (!items.isEmpty()) {
            QQuickItem *item = items.takeLast();
            if (!item->isVisible())
                continue;
            items.append(item->childItems());
            if (item->inherits("QQuickImage"))
                images.append(item);
        }
        return images;
    }

    // How many shown images under `root` are still loading (icons load off
    // the UI thread the first time).
    Q_INVOKABLE int loadingImages(QQuickItem *root)
    {
        const QList<QQuickItem *> images = shownImages(root);
        return int(std::count_if(images.begin(), images.end(),
                                 [](QQuickItem *image) { return image->property("status").toInt() == 2; /* Loading */ }));
    }

    // Images under `root` drawn from fewer pixels than they cover on the
    // screen (blurred at the window's device pixel ratio).
    Q_INVOKABLE QStringList blurredImages(QQuickItem *root)
    {
        QStringList out;
        if (!root || !root->window())
            return out;
        const qreal ratio = root->window()->effectiveDevicePixelRatio();
        for (QQuickItem *item : shownImages(root)) {
            if (item->property("status").toInt() != 1 /* Ready */)
                continue;
            const QSizeF painted(item->property("paintedWidth").toReal(), item->property("paintedHeight").toReal());
            // An image asked for at a source size is loaded at that times
            // the ratio, and its implicit size is its pixels over the ratio.
            const QSizeF pixels(item->implicitWidth() * ratio, item->implicitHeight() * ratio);
            if (pixels.width() + 0.5 < painted.width() * ratio || pixels.height() + 0.5 < painted.height() * ratio)
                out.append(QStringLiteral("%1 (%2): %3×%4 pixels for %5×%6 at ratio %7")
                               .arg(item->property("source").toString(), item->parentItem() ? item->parentItem()->objectName() : QString())
                               .arg(pixels.width()).arg(pixels.height()).arg(painted.width()).arg(painted.height()).arg(ratio));
        }
        return out;
    }

    test::ScriptedServer server;
    test::TempFolder folder;
    std::unique_ptr<app::AppContext> context;
};

// Qt Quick Test set-up: the Material style, the fonts, the application's
// modules, and for each test file a fresh container over a scripted service.
class Setup : public QObject {
    Q_OBJECT
public:
    Setup() { QQuickStyle::setStyle(QStringLiteral("Material")); }

public Q_SLOTS:
    void applicationAvailable()
    {
        tarnvale::app::loadFonts();
        qputenv("TARNVALE_SPLASH_MS", "50");
    }
    void qmlEngineAvailable(QQmlEngine *engine)
    {
        auto *backend = new TestBackend;
        backend->setParent(engine);
        tarnvale::app::prepareEngine(*engine, *backend->context);
        engine->rootContext()->setContextProperty(QStringLiteral("backend"), backend);
        // Where a gallery test saves its pictures (scripts/screenshots); empty: nowhere.
        engine->rootContext()->setContextProperty(QStringLiteral("screenshotDir"),
                                                  qEnvironmentVariable("TARNVALE_SCREENSHOT_DIR"));
    }
};

QUICK_TEST_MAIN_WITH_SETUP(tarnvale, Setup)
#include "tst_qml.moc"
