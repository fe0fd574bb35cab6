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
      m_sales(sales),
      m_shifts(shifts),
      m_settings(settings),
      m_notifier(notifier)
{
    connect(&m_settings, &AlertSettings::changed, this, &AlertMonitor::onSettingsChanged);
    connect(&m_scope, &company::ScopeController::stateChanged, this, &AlertMonitor::onScopeChanged);
    connect(&preferences, &settings::Preferences::refreshTick, this, &AlertMonitor::onTick);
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
    // Switched on: what the holders show now is the baseline.
    m_tracker.reset();
    m_tillsCompany.clear();
    m_salesSeen.reset();
    ++m_salesGeneration;
    if (!on)
        return;
    m_sales.watch();
    m_shifts.watch();
    onScopeChanged();
    onSalesChanged();
    onShiftsChanged();
}

void AlertMonitor::onScopeChanged()
{
    const company::ScopeState &state = m_scope.state();
    if (!enabled() || state.isLoading)
        return;
    const QString company = state.selectedCompany ? state.selectedCompany->id : QString();
    if (company != m_tillsCompany) {
        m_tillsCompany = company;
        m_tracker.resetTills();
    }
    if (!company.isEmpty())
        observeTills(state.branches);
}

void AlertMonitor::onTick()
{
    if (!enabled() || m_tillsCompany.isEmpty())
        return;
    // With every branch in scope the scope lists the company's tills on
    // each tick itself; with one, the other tills are asked for here.
    if (m_scope.state().selectedBranchId == store::SettingsStore::kAllBranches)
        observeTills(m_scope.state().branches); // a till whose last contact has just grown too old
    else
        observeCompanyTills(m_tillsCompany);
}

QCoro::Task<void> AlertMonitor::observeCompanyTills(QString companyId)
{
    if (m_tillsAsking)
        co_return;
    QPointer<AlertMonitor> self(this);
    m_tillsAsking = true;
    std::vector<company::Branch> branches;
    bool answered = true;
    try {
        branches = co_await m_companies.branches(companyId);
    } catch (...) {
        answered = false; // a failed list says nothing about the tills
    }
    if (!self)
        co_return;
    m_tillsAsking = false;
    if (answered && enabled() && companyId == m_tillsCompany)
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
    const std::optional<SalesList> &value = m_sales.value();
    if (!value || !*value) {
        // Started again with nothing shown: the next list is the baseline.
        m_tracker.resetRefunds();
        m_salesSeen.reset();
        ++m_salesGeneration;
        return;
    }
    const SalesList &list = *value;
    const bool seen = !m_salesSeen.owner_before(list) && !list.owner_before(m_salesSeen) && !m_salesSeen.expired();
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
    const std::optional<Shifts> &value = m_shifts.value();
    if (!value) {
        m_tracker.resetShifts();
        return;
    }
    announce(m_tracker.observeShifts(*value, m_settings.thresholds().varianceBeyond));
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
