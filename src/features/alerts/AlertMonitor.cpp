#include "features/alerts/AlertMonitor.h"

#include <QFuture>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

namespace tarnvale::alerts {

AlertMonitor::AlertMonitor(company::ScopeController &scope, company::CompanyService &companies,
                           settings::Preferences &preferences, data::ScopedData<SalesList> &sales,
                           data::ScopedData<Shifts> &shifts, AlertSettings &settings, Notifier &notifier,
                           QObject *parent)
    : QObject(parent),
      m_scope(scope),
      m_companies(companies),
      m_preferences(preferences),
      m_sales(sales),
      m_shifts(shifts),
      m_settings(settings),
      m_notifier(notifier)
{
    connect(&m_settings, &AlertSettings::changed, this, &AlertMonitor::onSettingsChanged);
    connect(&m_scope, &company::ScopeController::stateChanged, this, &AlertMonitor::onScopeChanged);
    connect(&m_sales, &data::ScopedDataBase::changed, this, &AlertMonitor::onSalesChanged);
    connect(&m_shifts, &data::ScopedDataBase::changed, this, &AlertMonitor::onShiftsChanged);
    connect(&m_notifier, &Notifier::activated, this, &AlertMonitor::opened);
    onSettingsChanged();
}

void AlertMonitor::onSettingsChanged()
{
    const bool on = enabled();
    if (on == m_wasEnabled)
        return;
    m_wasEnabled = on;
    m_tracker.reset();
    m_tillsCompany.clear();
    m_tillsFresh = false;
    ++m_tillsGeneration;
    m_salesSeen.reset();
    ++m_salesGeneration;
    if (!on)
        return;
    // Switched on: the baseline is what the holders bring in next, not what
    // they showed (perhaps long ago, with auto refresh off).
    m_salesAwaitLoad = true;
    m_shiftsAwaitLoad = true;
    // Listening starts the refresh tick, so only once there is something to follow.
    connect(&m_preferences, &settings::Preferences::refreshTick, this, &AlertMonitor::onTick,
            Qt::UniqueConnection);
    for (data::ScopedDataBase *holder :
         {static_cast<data::ScopedDataBase *>(&m_sales), static_cast<data::ScopedDataBase *>(&m_shifts)}) {
        holder->watch(); // loads, when nothing watched it before
        if (!holder->isBusy())
            holder->reload();
    }
    onScopeChanged();
}

void AlertMonitor::onScopeChanged()
{
    const company::ScopeState &state = m_scope.state();
    if (!enabled() || state.isLoading)
        return;
    const QString company = state.selectedCompany ? state.selectedCompany->id : QString();
    if (company != m_tillsCompany) {
        startTillsBaseline(company);
        return;
    }
    if (state.branches == m_scopeBranches)
        return;
    m_scopeBranches = state.branches;
    m_scopeBranchesFresh = true;
    if (m_tillsFresh)
        observeTills(m_scopeBranches);
}

void AlertMonitor::startTillsBaseline(const QString &companyId)
{
    m_tillsCompany = companyId;
    m_tillsFresh = false;
    m_tracker.resetTills();
    m_scopeBranches = m_scope.state().branches;
    m_scopeBranchesFresh = false;
    const quint64 generation = ++m_tillsGeneration;
    if (!companyId.isEmpty())
        observeCompanyTills(companyId, generation);
}

void AlertMonitor::onTick()
{
    if (!enabled() || m_tillsCompany.isEmpty())
        return;
    if (!m_tillsFresh) {
        if (m_tillsAsking == 0)
            startTillsBaseline(m_tillsCompany); // the first ask failed: again
        return;
    }
    // With every branch in scope the scope lists the company's tills on
    // each tick itself (observed as its state changes, and here for a till
    // whose last contact has just grown too old); with one, the tills are
    // asked for here.
    if (m_scope.state().selectedBranchId == store::SettingsStore::kAllBranches) {
        if (m_scopeBranchesFresh)
            observeTills(m_scopeBranches);
    } else if (m_tillsAsking == 0)
        observeCompanyTills(m_tillsCompany, m_tillsGeneration);
}

QCoro::Task<void> AlertMonitor::observeCompanyTills(QString companyId, quint64 generation)
{
    QPointer<AlertMonitor> self(this);
    ++m_tillsAsking;
    std::vector<company::Branch> branches;
    bool answered = true;
    try {
        branches = co_await m_companies.branches(companyId);
    } catch (...) {
        answered = false; // a failed list says nothing about the tills
    }
    if (!self)
        co_return;
    --m_tillsAsking;
    if (!answered || !enabled() || generation != m_tillsGeneration || companyId != m_tillsCompany)
        co_return;
    m_tillsFresh = true;
    observeTills(branches);
}

void AlertMonitor::observeTills(const std::vector<company::Branch> &branches)
{
    announce(m_tracker.observeTills(branches, QDateTime::currentDateTime()));
}

void AlertMonitor::onSalesChanged()
{
    if (!enabled())
        return;
    if (m_salesAwaitLoad) {
        if (m_sales.isBusy())
            return;
        m_salesAwaitLoad = false;
    }
    const std::optional<SalesList> &value = m_sales.value();
    if (!value || !*value) {
        // Started again with nothing shown: the next list is the baseline.
        m_tracker.resetRefunds();
        m_salesSeen.reset();
        ++m_salesGeneration;
        return;
    }
    const SalesList &list = *value;
    const bool seen = data::isSameShared(m_salesSeen, list);
    if (seen)
        return; // a tick that found nothing new publishes the same list
    m_salesSeen = list;
    observeSales(list, ++m_salesGeneration);
}

QCoro::Task<void> AlertMonitor::observeSales(SalesList list, quint64 generation)
{
    QPointer<AlertMonitor> self(this);
    // Made outside the co_await expression (see SalesView::publish).
    QFuture<std::vector<RefundSeen>> finding = QtConcurrent::run([list] { return refundsIn(*list); });
    std::vector<RefundSeen> refunds = co_await finding;
    if (!self || generation != m_salesGeneration || !enabled())
        co_return;
    announce(m_tracker.observeRefunds(refunds, m_settings.thresholds().refundAbove, branchNames()));
}

void AlertMonitor::onShiftsChanged()
{
    if (!enabled())
        return;
    if (m_shiftsAwaitLoad) {
        if (m_shifts.isBusy())
            return;
        m_shiftsAwaitLoad = false;
    }
    const std::optional<Shifts> &value = m_shifts.value();
    if (!value) {
        m_tracker.resetShifts();
        return;
    }
    // A shift that opened before the window (overnight, or before the
    // business day starts) is left off the list but may close short all
    // the same.
    std::vector<sessions::ShiftSession> watched = value->shifts;
    watched.insert(watched.end(), value->openedBefore.begin(), value->openedBefore.end());
    announce(m_tracker.observeShifts(watched, m_settings.thresholds().varianceBeyond));
}

void AlertMonitor::announce(const std::vector<Alert> &alerts)
{
    for (const Alert &alert : alerts)
        m_notifier.show(alert);
}

QHash<QString, QString> AlertMonitor::branchNames() const
{
    QHash<QString, QString> names;
    for (const company::Branch &b : m_scope.state().branches)
        names.insert(b.id, b.name);
    return names;
}

} // namespace tarnvale::alerts
