#include "app/core/AppContext.h"

#include "features/dashboard/AnalyticsLoads.h"
#include "features/sales/SalesUpdate.h"
#include "features/settings/BusinessDay.h"

#include <QQmlEngine>

namespace tarnvale::app {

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
}

namespace {

// The window of the stored business day and data range, now.
settings::ReportWindow windowNow(const settings::Preferences &preferences)
{
    return settings::reportWindow(QDateTime::currentDateTime(), preferences.businessDayStartHour(),
                                  preferences.businessDayPeriod());
}

dashboard::BranchScope branchScopeOf(const company::ScopeTarget &target)
{
    if (target.branches.empty())
        return target.allBranches ? dashboard::BranchScope::all({}) : dashboard::BranchScope::none();
    QStringList ids;
    for (const QString &id : target.ids())
        ids << id;
    return target.allBranches ? dashboard::BranchScope::all(ids) : dashboard::BranchScope::one(ids.front());
}

} // namespace

void AppContext::buildDataHolders()
{
    auto *client = m_client.get();
    auto *scope = m_scope.get();
    auto *preferences = m_preferences.get();
    m_reports = std::make_unique<sales::ReportsRepository>(*client);
    m_sessionsRepository = std::make_unique<sessions::SessionsRepository>(*client);
    m_expensesRepository = std::make_unique<expenses::ExpensesRepository>(*client);
    auto *reports = m_reports.get();
    auto *sessionsRepository = m_sessionsRepository.get();
    auto *expensesRepository = m_expensesRepository.get();

    m_summary = std::make_unique<data::ScopedData<dashboard::SalesSummary>>(
        *scope, *preferences, [=]() -> QCoro::Task<dashboard::SalesSummary> {
            const company::ScopeTarget target = co_await scope->loadTarget();
            co_return co_await dashboard::loadSummary(*client, branchScopeOf(target),
                                                      windowNow(*preferences));
        });
    m_topProducts = std::make_unique<data::ScopedData<std::vector<dashboard::TopProduct>>>(
        *scope, *preferences, [=]() -> QCoro::Task<std::vector<dashboard::TopProduct>> {
            const company::ScopeTarget target = co_await scope->loadTarget();
            co_return co_await dashboard::loadTopProducts(*client, branchScopeOf(target),
                                                          windowNow(*preferences));
        });
    // A tick reads only the newest part of the window while the list shown
    // is of the same branches and window, and was read whole recently.
    struct WholeRead {
        std::vector<QString> branchIds;
        settings::ReportWindow window;
        qint64 atMs = 0;
    };
    auto wholeRead = std::make_shared<std::optional<WholeRead>>();
    m_salesList = std::make_unique<data::ScopedData<SalesList>>(
        *scope, *preferences,
        [=](std::optional<SalesList> shown, data::LoadReason reason) -> QCoro::Task<SalesList> {
            const company::ScopeTarget target = co_await scope->loadTarget();
            std::vector<QString> ids = target.ids();
            const settings::ReportWindow window = windowNow(*preferences);
            const qint64 now = QDateTime::currentMSecsSinceEpoch();
            const WholeRead *last = wholeRead->has_value() ? &**wholeRead : nullptr;
            if (reason == data::LoadReason::tick && shown && *shown && last && last->branchIds == ids
                && last->window == window && now - last->atMs < sales::kWholeWindowEveryMs)
                co_return co_await reports->loadNewerSales(std::move(ids), window, *shown, now);
            std::vector<sales::Sale> list = co_await reports->loadSalesForScope(ids, window);
            *wholeRead = WholeRead{std::move(ids), window, now};
            co_return std::make_shared<const std::vector<sales::Sale>>(std::move(list));
        });
    m_sessions = std::make_unique<data::ScopedData<std::vector<sessions::ShiftSession>>>(
        *scope, *preferences, [=]() -> QCoro::Task<std::vector<sessions::ShiftSession>> {
            const company::ScopeTarget target = co_await scope->loadTarget();
            std::vector<sessions::BranchRef> branches;
            for (const company::Branch &b : target.branches)
                branches.push_back({b.id, b.name.isEmpty() ? std::nullopt : std::optional(b.name)});
            co_return co_await sessionsRepository->loadSessionsForScope(std::move(branches),
                                                                        windowNow(*preferences));
        });
    m_expenses = std::make_unique<data::ScopedData<std::vector<expenses::Expense>>>(
        *scope, *preferences, [=]() -> QCoro::Task<std::vector<expenses::Expense>> {
            const company::ScopeTarget target = co_await scope->loadTarget();
            co_return co_await expensesRepository->loadExpensesForScope(
                target.ids(), windowNow(*preferences),
                target.allBranches ? expenses::ExpensesRepository::Scope::allBranches
                                   : expenses::ExpensesRepository::Scope::oneBranch);
        });

    // Shift summaries are not kept across a change of scope or owner.
    connect(scope, &company::ScopeController::scopeKeyChanged, this,
            [sessionsRepository] { sessionsRepository->clearSummaryCache(); });
}

AppContext::~AppContext() = default;

namespace {
constexpr const char *kEngineProperty = "tarnvaleContext";
}

void AppContext::attachTo(QQmlEngine &engine)
{
    engine.setProperty(kEngineProperty, QVariant::fromValue<QObject *>(this));
}

AppContext &AppContext::of(QJSEngine *engine)
{
    auto *context = qobject_cast<AppContext *>(engine->property(kEngineProperty).value<QObject *>());
    Q_ASSERT_X(context, "AppContext::of", "the engine was not given a container");
    return *context;
}

} // namespace tarnvale::app
