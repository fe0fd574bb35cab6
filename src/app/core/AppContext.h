#pragma once

#include "api/ApiClient.h"
#include "app/core/Router.h"
#include "features/alerts/AlertMonitor.h"
#include "features/alerts/AlertSettings.h"
#include "features/auth/AccountService.h"
#include "features/auth/AuthController.h"
#include "features/company/CompanyService.h"
#include "features/company/ScopeController.h"
#include "features/dashboard/BranchFigures.h"
#include "features/dashboard/PeriodBefore.h"
#include "features/dashboard/Records.h"
#include "features/data/ScopedData.h"
#include "features/expenses/ExpensesRepository.h"
#include "features/sales/SalesRepository.h"
#include "features/sessions/SessionsRepository.h"
#include "features/settings/Preferences.h"
#include "store/BoxFile.h"
#include "store/CredentialStore.h"
#include "store/SettingsStore.h"

#include <QObject>

class QJSEngine;
class QQmlEngine;

#include <memory>

namespace tarnvale::app {

// Builds and owns the application's long-lived objects in dependency order.
// main() builds one over the real folder and keyring; a test builds its own
// over a temporary folder and an in-memory credential store.
class AppContext : public QObject {
    Q_OBJECT
public:
    // Opens the settings box in `settingsFolder` (throws store::BoxError,
    // store::BoxLockedError); the service client talks to `baseUrl`.
    AppContext(const QString &settingsFolder, std::unique_ptr<store::CredentialStore> credentials,
               const QUrl &baseUrl, QObject *parent = nullptr);
    ~AppContext() override;

    store::BoxFile &box() { return *m_box; }
    store::CredentialStore &credentials() { return *m_credentials; }
    store::SettingsStore &settings() { return *m_settings; }
    api::ApiClient &client() { return *m_client; }
    auth::AccountService &account() { return *m_account; }
    auth::AuthController &auth() { return *m_auth; }
    company::CompanyService &companies() { return *m_companies; }
    company::ScopeController &scope() { return *m_scope; }
    settings::Preferences &preferences() { return *m_preferences; }
    Router &router() { return *m_router; }

    // The loaders and the five scoped data holders of the data screens.
    using SalesList = std::shared_ptr<const std::vector<sales::Sale>>;
    sales::SalesRepository &salesRepository() { return *m_salesRepository; }
    sessions::SessionsRepository &sessionsRepository() { return *m_sessionsRepository; }
    data::ScopedData<dashboard::ScopeSummary> &summary() { return *m_summary; }
    data::ScopedData<dashboard::TopProducts> &topProducts() { return *m_topProducts; }
    data::ScopedData<SalesList> &salesList() { return *m_salesList; }
    data::ScopedData<sessions::ShiftList> &sessions() { return *m_sessions; }
    data::ScopedData<std::vector<expenses::Expense>> &expenses() { return *m_expenses; }
    // Home's figures and chart of the same window one period back.
    data::ScopedData<dashboard::SummaryBefore> &summaryBefore() { return *m_summaryBefore; }
    data::ScopedData<dashboard::ChartBefore> &chartBefore() { return *m_chartBefore; }
    QString settingsFolder() const { return m_settingsFolder; }
    alerts::AlertSettings &alertSettings() { return *m_alertSettings; }

    // Hands this container to the singletons that `engine` creates; of()
    // finds it again from their create() functions.
    void attachTo(QQmlEngine &engine);
    static AppContext &of(QJSEngine *engine);

    // A notification was clicked: shows `route` (signed in only) and, for a
    // refund, has the sales screen search for `search`; the window comes
    // forward either way.
    void openAlerted(const QString &route, const QString &search);

Q_SIGNALS:
    // A notification was clicked: its screen is shown; the window should come forward.
    void windowWanted();
    // ... and for a refund, the sales screen should search for that sale.
    void saleWanted(const QString &saleId);

private:
    void buildDataHolders();
    void buildAlerts();
    // A holder of the scope and preferences here, loaded by `load`; the
    // name is what the log calls it.
    template <typename T, typename Load>
    std::unique_ptr<data::ScopedData<T>> holder(const char *name, Load load)
    {
        auto made = std::make_unique<data::ScopedData<T>>(*m_scope, *m_preferences, std::move(load));
        made->setObjectName(QLatin1String(name));
        return made;
    }

    QString m_settingsFolder;
    std::unique_ptr<store::BoxFile> m_box;
    std::unique_ptr<store::CredentialStore> m_credentials;
    std::unique_ptr<store::SettingsStore> m_settings;
    std::unique_ptr<api::ApiClient> m_client;
    std::unique_ptr<auth::AccountService> m_account;
    std::unique_ptr<auth::AuthController> m_auth;
    std::unique_ptr<company::CompanyService> m_companies;
    std::unique_ptr<company::ScopeController> m_scope;
    std::unique_ptr<settings::Preferences> m_preferences;
    std::unique_ptr<Router> m_router;
    std::unique_ptr<sales::SalesRepository> m_salesRepository;
    std::unique_ptr<sessions::SessionsRepository> m_sessionsRepository;
    std::unique_ptr<expenses::ExpensesRepository> m_expensesRepository;
    std::unique_ptr<data::ScopedData<dashboard::ScopeSummary>> m_summary;
    std::unique_ptr<data::ScopedData<dashboard::TopProducts>> m_topProducts;
    std::unique_ptr<data::ScopedData<SalesList>> m_salesList;
    std::unique_ptr<data::ScopedData<sessions::ShiftList>> m_sessions;
    std::unique_ptr<data::ScopedData<std::vector<expenses::Expense>>> m_expenses;
    std::unique_ptr<data::ScopedData<dashboard::SummaryBefore>> m_summaryBefore;
    std::unique_ptr<data::ScopedData<dashboard::ChartBefore>> m_chartBefore;
    std::unique_ptr<alerts::AlertSettings> m_alertSettings;
    std::unique_ptr<alerts::Notifier> m_notifier;
    std::unique_ptr<alerts::AlertMonitor> m_alertMonitor;
};

} // namespace tarnvale::app
