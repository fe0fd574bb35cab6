#pragma once

#include "features/alerts/AlertRules.h"
#include "features/alerts/AlertSettings.h"
#include "features/alerts/Notifier.h"
#include "features/company/CompanyService.h"
#include "features/company/ScopeController.h"
#include "features/data/ScopedData.h"
#include "features/settings/Preferences.h"

#include <QObject>

#include <memory>

namespace tarnvale::alerts {

// Follows the data holders and tells the desktop what the owner asked to
// hear about: a till going offline, a large refund, a shift closed with a
// cash variance. While notifications are on it watches the sales and shift
// holders, so they load and tick whatever screen is shown.
//
// Each source's baseline is its first outcome brought in after
// notifications are switched on (what a holder showed before is read
// again) or after it starts again with nothing shown (a new company,
// branch, start hour or data range, a sign-in): what it holds then is
// history and is not announced. The tills' baseline is a list of the
// company's tills asked for then.
class AlertMonitor : public QObject {
    Q_OBJECT
public:
    using SalesList = std::shared_ptr<const std::vector<sales::Sale>>;
    using Shifts = sessions::ShiftList;

    AlertMonitor(company::ScopeController &scope, company::CompanyService &companies,
                 settings::Preferences &preferences, data::ScopedData<SalesList> &sales,
                 data::ScopedData<Shifts> &shifts, AlertSettings &settings, Notifier &notifier,
                 QObject *parent = nullptr);

Q_SIGNALS:
    // A notification was clicked: show the screen at `route`, looking for
    // `search` there when it is not empty.
    void opened(const QString &route, const QString &search);

private:
    bool enabled() const { return m_settings.thresholds().enabled; }
    void onSettingsChanged();
    void onScopeChanged();
    void onTick();
    void onSalesChanged();
    void onShiftsChanged();
    QCoro::Task<void> observeSales(SalesList list, quint64 generation);
    // Asks for the company's tills; a newer baseline drops the answer.
    QCoro::Task<void> observeCompanyTills(QString companyId, quint64 generation);
    void startTillsBaseline(const QString &companyId);
    void observeTills(const std::vector<company::Branch> &branches);
    void announce(const std::vector<Alert> &alerts);
    QHash<QString, QString> branchNames() const;

    company::ScopeController &m_scope;
    company::CompanyService &m_companies;
    settings::Preferences &m_preferences;
    data::ScopedData<SalesList> &m_sales;
    data::ScopedData<Shifts> &m_shifts;
    AlertSettings &m_settings;
    Notifier &m_notifier;
    AlertTracker m_tracker;
    bool m_wasEnabled = false;
    QString m_tillsCompany; // whose tills the baseline is of
    std::weak_ptr<const std::vector<sales::Sale>> m_salesSeen;
    quint64 m_salesGeneration = 0;
    // After switching on: the holder's next outcome is the baseline.
    bool m_salesAwaitLoad = false;
    bool m_shiftsAwaitLoad = false;
    quint64 m_tillsGeneration = 0;
    bool m_tillsFresh = false; // the tills' baseline is in
    int m_tillsAsking = 0;
    // The scope's list of the company's tills as last seen; it counts only
    // once it has changed since the baseline was asked for (before, it may
    // be as old as the choice of company).
    std::vector<company::Branch> m_scopeBranches;
    bool m_scopeBranchesFresh = false;
};

} // namespace tarnvale::alerts
