/*
 * Wires the application together: the constructor opens the settings box, layers the services on
 * it, then builds the data holders and last the alert monitor that follows two of them. Parts
 * reach each other through references and raw pointers to members owned here, so the class's
 * declaration order decides both construction and teardown. Clicked notifications move the router
 * and signal the window, and a QML engine carries a pointer back to the container.
 */
#include "app/core/AppContext.h"

#include "features/dashboard/AnalyticsRepository.h"
#include "features/sales/SalesUpdate.h"

#include <QQmlEngine>

namespace tarnvale::app {

// Members initialise in the order the class declares them, whatever the order of this list, so
// each may use only those declared before it. The client's interceptor reads and clears the
// session through a raw pointer to the settings store.
AppContext::AppContext(const QString &settingsFolder, std::unique_ptr<store::CredentialStore> credentials,
                       const QUrl &baseUrl, QObject *parent)
    : QObject(parent),
      m_settingsFolder(settingsFolder),
      m_box(store::BoxFile::open(settingsFolder, QStringLiteral("settings"))),
      m_credentials(std::move(credentials)),
      m_settings(std::make_unique<store::SettingsStore>(*m_box, *m_credentials)),
      m_client(std::make_unique<api::ApiClient>(
          baseUrl,
          api::AuthInterceptor([s = m_settings.get()] { return s->loadToken(); },
                               [s = m_settings.get()] { return s->clearSession(); }))),
      m_account(std::make_unique<auth::AccountService>(*m_client)),
      m_auth(std::make_unique<auth::AuthController>(*m_account, *m_settings)),
      m_companies(std::make_unique<company::CompanyService>(*m_client)),
      m_scope(std::make_unique<company::ScopeController>(*m_companies, *m_settings)),
      m_preferences(std::make_unique<settings::Preferences>(*m_settings)),
      m_router(std::make_unique<Router>())
{
    // A new business day or data range reloads the scoped data, as a new scope does.
    connect(m_preferences.get(), &settings::Preferences::dataInvalidated, m_scope.get(),
            &company::ScopeController::invalidateData);
    buildDataHolders();
    // Must follow buildDataHolders(): the monitor binds to the sales and sessions holders, which
    // are null until then.
    buildAlerts();
}

void AppContext::buildDataHolders()
{
    // The loaders below copy these raw pointers and own nothing. The client and repositories are
    // declared before the holders, so they are destroyed after them.
    auto *client = m_client.get();
    m_salesRepository = std::make_unique<sales::SalesRepository>(*client);
    m_sessionsRepository = std::make_unique<sessions::SessionsRepository>(*client);
    m_expensesRepository = std::make_unique<expenses::ExpensesRepository>(*client);
    auto *salesRepository = m_salesRepository.get();
    auto *sessionsRepository = m_sessionsRepository.get();
    auto *expensesRepository = m_expensesRepository.get();
    using data::LoadRequest;

    m_summary = holder<dashboard::ScopeSummary>(
        "summary", [=](LoadRequest r) { return dashboard::loadScopeSummary(*client, r); });
    m_topProducts = holder<dashboard::TopProducts>(
        "top products", [=](LoadRequest r) { return dashboard::loadTopProducts(*client, r); });
    m_salesList = holder<SalesList>(
        "sales",
        [=](LoadRequest r, std::optional<SalesList> shown) { return salesRepository->loadSales(r, shown); });
    m_sessions = holder<sessions::ShiftList>(
        "sessions", [=](LoadRequest r, std::optional<sessions::ShiftList> shown) {
            return sessionsRepository->loadSessions(r, std::move(shown));
        });
    m_expenses = holder<std::vector<expenses::Expense>>(
        "expenses", [=](LoadRequest r, std::optional<std::vector<expenses::Expense>> shown) {
            return expensesRepository->loadExpenses(r, std::move(shown));
        });
    // The period before: asked once the current figures are in, with the
    // window moved one period back.
    auto *preferences = m_preferences.get();
    // A QPointer turns null when its holder is destroyed, which a raw pointer kept in a loader
    // would not.
    QPointer<data::ScopedDataBase> summary(m_summary.get());
    QPointer<data::ScopedDataBase> salesList(m_salesList.get());
    // The period is read inside the loader, so each load uses the preferences of that moment.
    m_summaryBefore = holder<dashboard::SummaryBefore>("summary before", [=](LoadRequest r) {
        return dashboard::loadSummaryBefore(*client, summary, preferences->businessDayPeriod(), r);
    });
    m_chartBefore = holder<dashboard::ChartBefore>(
        "chart before", [=](LoadRequest r, std::optional<dashboard::ChartBefore> shown) {
            return dashboard::loadChartBefore(*salesRepository, salesList, preferences->chartPeriodBefore(),
                                              preferences->businessDayStartHour(),
                                              preferences->businessDayPeriod(), r, std::move(shown));
        });

    // Shift summaries are not kept across a change of scope or owner.
    connect(m_scope.get(), &company::ScopeController::scopeKeyChanged, this,
            [sessionsRepository] { sessionsRepository->clearSummaryCache(); });
}

void AppContext::buildAlerts()
{
    m_alertSettings = std::make_unique<alerts::AlertSettings>(*m_settings);
    m_notifier = alerts::makeDesktopNotifier();
    // With alerts switched on, this constructor already watches both holders, which can start
    // their loading.
    m_alertMonitor = std::make_unique<alerts::AlertMonitor>(*m_scope, *m_companies, *m_preferences, *m_salesList,
                                                            *m_sessions, *m_alertSettings, *m_notifier);
    connect(m_alertMonitor.get(), &alerts::AlertMonitor::opened, this, &AppContext::openAlerted);
}

// Only the top of the stack counts: with another screen above the shell, the route is dropped and
// just windowWanted() goes out.
void AppContext::openAlerted(const QString &route, const QString &search)
{
    // Signed out, a click only brings the window forward.
    if (m_router->topStack().last() == Router::kShell) {
        // The screen first: a sales screen made now starts with no search,
        // so the sale is sought once it is there.
        m_router->navigate(route);
        if (route == QLatin1String("/sales") && !search.isEmpty())
            Q_EMIT saleWanted(search);
    }
    Q_EMIT windowWanted();
}

// Members go in reverse declaration order: the monitor before the notifier and holders it refers
// to, the client before the settings store.
AppContext::~AppContext() = default;

namespace {
constexpr const char *kEngineProperty = "tarnvaleContext";
}

void AppContext::attachTo(QQmlEngine &engine)
{
    // Stores a plain pointer: the engine takes no ownership, so the container must outlive any
    // lookup through of().
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject *>(this));
}

AppContext &AppContext::of(QJSEngine *engine)
{
    // attachTo() must have run on this engine: without the property the variant is invalid and
    // yields null.
    auto *context = qobject_cast<AppContext *>(engine->property(kEngineProperty).value<QObject *>());
    Q_ASSERT_X(context, "AppContext::of", "the engine was not given a container");
    return *context;
}

} // namespace tarnvale::app
