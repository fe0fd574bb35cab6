#include "app/bridge/ScopeView.h"

namespace tarnvale::app {

ScopeView::ScopeView(company::ScopeController &scope, QObject *parent) : QObject(parent), m_scope(scope)
{
    connect(&m_scope, &company::ScopeController::stateChanged, this, &ScopeView::changed);
}

QString ScopeView::companyName() const
{
    const auto &s = m_scope.state();
    return s.selectedCompany ? s.selectedCompany->name : QString();
}

QString ScopeView::branchName() const
{
    const auto &s = m_scope.state();
    return s.selectedBranch ? s.selectedBranch->name : QString();
}

void ScopeView::loadIfEmpty()
{
    if (!hasCompanies() && !loading())
        m_scope.loadCompanies();
}

} // namespace tarnvale::app
