#pragma once

#include "api/Failure.h"
#include "features/company/CompanyService.h"
#include "features/company/Records.h"
#include "store/SettingsStore.h"

#include <QObject>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace tarnvale::company {

// The company and branch in scope, the lists they are chosen from, and
// whether a load is under way or failed.
struct ScopeState {
    std::vector<Company> companies;
    std::vector<Branch> branches; // of the selected company
    std::vector<Branch> allBranches; // of every company; filled by refresh()
    std::optional<Company> selectedCompany;
    std::optional<Branch> selectedBranch;
    std::optional<QString> selectedBranchId; // a branch id or kAllBranches, possibly stale
    bool isLoading = false;
    std::optional<QString> errorMessage;

    bool operator==(const ScopeState &) const = default;
};

// What data holders watch: the branch choice and the company in scope.
struct ScopeKey {
    std::optional<QString> branchId;
    std::optional<QString> companyId;
    bool operator==(const ScopeKey &) const = default;
};

// What a data load asks for: nothing (no company or branch in scope), one
// branch, or every branch of the company.
struct ScopeTarget {
    bool allBranches = false;
    std::vector<Branch> branches; // empty: nothing to ask

    std::vector<QString> ids() const;
    // The same branches asked, under the same names (their state aside).
    bool operator==(const ScopeTarget &other) const;
};

// The application-wide holder of the scope. Operations overlap freely and
// the latest one wins: an operation that a newer one overtook while it
// waited for the service publishes nothing, so choosing company A and then
// B never shows A's branches under B.
// The choice is kept in the settings box so that it survives a restart.
class ScopeController : public QObject {
    Q_OBJECT
public:
    ScopeController(CompanyService &service, store::SettingsStore &settings, QObject *parent = nullptr);

    const ScopeState &state() const { return m_state; }
    ScopeKey scopeKey() const;
    QString scopeLabel() const;

    QCoro::Task<void> loadCompanies();
    QCoro::Task<void> selectCompany(Company company);
    QCoro::Task<void> selectBranch(Branch branch);
    QCoro::Task<void> selectAllBranches();
    void clearCompany();
    QCoro::Task<void> refresh(bool showLoading = false);
    // The periodic refresh: skipped while an earlier refresh still runs, so
    // a refresh slower than the period still reaches the screen.
    QCoro::Task<void> refreshUnlessRunning();
    bool isRefreshing() const { return m_refreshesRunning > 0; }
    // Why the latest refresh that reached its end failed; none once one
    // succeeded.
    const std::optional<api::Failure> &refreshFailure() const { return m_refreshFailure; }
    // Creates a company (name trimmed and cut to a sensible length) and
    // makes it the scope, with all of its branches.
    QCoro::Task<void> createCompany(QString name);
    void reset();

    // What the data holders ask for, with the branches' names where known.
    // Once the chosen company's branches are listed this is the scope held
    // here, with no request; while they are on their way it waits for them.
    // Before any company is listed (at start-up) it is the stored choice.
    QCoro::Task<ScopeTarget> loadTarget();
    // The stored choice: a branch id or kAllBranches, or none.
    std::optional<QString> effectiveBranchId() const;
    QCoro::Task<std::vector<QString>> companyBranchIds();
    QCoro::Task<std::vector<Branch>> companyBranches();

    // With every branch in scope, lists the chosen company's branches
    // again for everyone, so that a new till joins the scope: one request,
    // skipped while the previous one runs. A list that changed tells the
    // data holders to load again.
    QCoro::Task<void> refreshBranches();
    void refreshBranchesOnTick() { refreshBranches(); }

    // Tells the five scoped data holders to load again.
    void invalidateData() { Q_EMIT dataInvalidated(); }

Q_SIGNALS:
    void stateChanged();
    // Only when the (branch choice, company) pair changes.
    void scopeKeyChanged();
    void dataInvalidated();

private:
    template <typename Update> void publish(Update update);
    void publishFailure(const std::exception &e);
    // The choice is known, but the chosen company's branches are not yet.
    bool isSettling() const;
    std::optional<ScopeTarget> heldTarget() const;

    CompanyService &m_service;
    store::SettingsStore &m_settings;
    ScopeState m_state;
    // Choices (load, select, clear) and refreshes are ordered apart: the
    // latest choice wins over older choices, the latest refresh over older
    // refreshes, and neither silences the other, so a refresh never loses
    // a choice's outcome (or leaves the spinner up) and a choice never
    // stops a refresh from publishing.
    quint64 m_selection = 0;
    quint64 m_refresh = 0;
    int m_refreshesRunning = 0;
    std::optional<api::Failure> m_refreshFailure;
    bool m_branchesRefreshing = false;
};

} // namespace tarnvale::company
