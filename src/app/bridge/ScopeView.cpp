/*
 * Shows the scope controller's companies and branches to QML and passes the user's choices back.
 * It keeps no copy: each getter reads the controller's current state, and the controller's
 * stateChanged is passed on as changed. QML picks by row number, which counts in the list as it
 * stands at the call. The select methods start a choice and return at once, while the choose
 * methods give QML a task that ends with a message to show.
 */
#include "app/bridge/ScopeView.h"

#include "store/SettingsStore.h"

#include <QDateTime>
#include <QPointer>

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
    // The loading check keeps a second call from starting another load while the first is still
    // under way.
    if (!hasCompanies() && !loading())
        m_scope.loadCompanies();
}

bool ScopeView::allBranches() const
{
    // The choice of all branches is a special identifier rather than a Branch, so it is read from
    // selectedBranchId.
    return m_scope.state().selectedBranchId == store::SettingsStore::kAllBranches;
}

bool ScopeView::complete() const
{
    // A company alone is not enough: it also needs a branch or the all-branches choice, which
    // leaves no Branch to test for.
    return hasCompany() && (m_scope.state().selectedBranch.has_value() || allBranches());
}

QVariantList ScopeView::companies() const
{
    const auto &s = m_scope.state();
    QVariantList out;
    // Rows keep the order of the state's list, since selectCompanyAt() and chooseCompanyAt() look
    // a row up there by its number.
    for (const company::Company &c : s.companies) {
        out.append(QVariantMap{
            {QStringLiteral("name"), c.name},
            {QStringLiteral("code"), c.code},
            {QStringLiteral("codeText"), QStringLiteral("Code: ") + c.code},
            {QStringLiteral("subtitle"),
             c.code.isEmpty() ? QStringLiteral("Company workspace") : QStringLiteral("Code ") + c.code},
            {QStringLiteral("initial"), c.name.left(1).toUpper()},
            {QStringLiteral("selected"), s.selectedCompany && s.selectedCompany->id == c.id},
        });
    }
    return out;
}

QVariantList ScopeView::branches() const
{
    const auto &s = m_scope.state();
    // Taken once, so that every row is judged online or not at the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVariantList out;
    for (const company::Branch &b : s.branches) {
        const QString desktop = b.desktopId.value_or(QString());
        // A desktop "D1" gives "Desktop: D1" and "Desktop D1"; without one the line is empty and
        // the subtitle reads "Single branch". The two selected flags differ when an identifier is
        // set but no Branch is held: then only selectedInPanel can be true.
        out.append(QVariantMap{
            {QStringLiteral("name"), b.name},
            {QStringLiteral("desktopLine"),
             desktop.isEmpty() ? QString() : QStringLiteral("Desktop: ") + desktop},
            {QStringLiteral("subtitle"),
             desktop.isEmpty() ? QStringLiteral("Single branch") : QStringLiteral("Desktop ") + desktop},
            {QStringLiteral("online"), company::isBranchOnline(b, now)},
            {QStringLiteral("selected"), s.selectedBranch && s.selectedBranch->id == b.id},
            {QStringLiteral("selectedInPanel"), s.selectedBranchId == b.id},
        });
    }
    return out;
}

// Does one step at most: loads the companies when there are none, else selects the current company
// again when its branches are absent. With companies but none selected it does nothing.
void ScopeView::loadForPanel()
{
    const auto &s = m_scope.state();
    if (s.companies.empty())
        m_scope.loadCompanies();
    else if (s.selectedCompany && s.branches.empty())
        m_scope.selectCompany(*s.selectedCompany);
}

void ScopeView::selectCompanyAt(int index)
{
    const auto &list = m_scope.state().companies;
    // A row outside the list, such as -1 for no current row, is ignored.
    if (index >= 0 && size_t(index) < list.size())
        m_scope.selectCompany(list[size_t(index)]);
}

void ScopeView::selectBranchAt(int index)
{
    const auto &list = m_scope.state().branches;
    if (index >= 0 && size_t(index) < list.size())
        m_scope.selectBranch(list[size_t(index)]);
}

void ScopeView::selectAllBranches()
{
    // Unlike chooseAllBranches(), this neither waits for the outcome nor calls invalidateData()
    // itself.
    m_scope.selectAllBranches();
}

QCoro::QmlTask ScopeView::chooseCompanyAt(int index)
{
    const auto &list = m_scope.state().companies;
    // A bad row still returns a task, already finished with an empty text, so QML's .then() works
    // the same way.
    if (index < 0 || size_t(index) >= list.size())
        return []() -> QCoro::Task<QVariant> { co_return QString(); }();
    // The company is passed by value, so the coroutine owns its copy and the state's list may
    // change while it waits. The lambda captures nothing because it is gone before the coroutine
    // ends.
    return [](QPointer<ScopeView> self, company::Company c) -> QCoro::Task<QVariant> {
        try {
            co_await self->m_scope.selectCompany(c);
            // Runs after the company is selected, so the choice applies to the new company. The
            // data is invalidated only when both steps succeeded.
            co_await self->m_scope.selectAllBranches();
            self->m_scope.invalidateData();
            co_return QStringLiteral("Selected ") + c.name;
        } catch (const std::exception &e) {
            // A failure comes back as the task's text, like a success, so QML gets a message
            // either way.
            co_return QString::fromUtf8(e.what());
        }
    }(this, list[size_t(index)]);
}

QCoro::QmlTask ScopeView::chooseAllBranches()
{
    return [](QPointer<ScopeView> self) -> QCoro::Task<QVariant> {
        try {
            // If this throws, invalidateData() is skipped and the error's text is returned.
            co_await self->m_scope.selectAllBranches();
            self->m_scope.invalidateData();
            co_return QStringLiteral("Showing data for all branches");
        } catch (const std::exception &e) {
            co_return QString::fromUtf8(e.what());
        }
    }(this);
}

QCoro::QmlTask ScopeView::chooseBranchAt(int index)
{
    const auto &list = m_scope.state().branches;
    if (index < 0 || size_t(index) >= list.size())
        return []() -> QCoro::Task<QVariant> { co_return QString(); }();
    return [](QPointer<ScopeView> self, company::Branch b) -> QCoro::Task<QVariant> {
        try {
            // The company stays as it is; only the branch changes before the data is invalidated.
            co_await self->m_scope.selectBranch(b);
            self->m_scope.invalidateData();
            co_return QStringLiteral("Showing data for ") + b.name;
        } catch (const std::exception &e) {
            co_return QString::fromUtf8(e.what());
        }
    }(this, list[size_t(index)]);
}

} // namespace tarnvale::app
