/*
 * Presents the scope controller's state to QML and turns picked list rows into scope choices. The
 * getters keep no copy here: they read the controller's state on each call, and its stateChanged
 * signal is passed on as changed so that QML reads them again. Rows come back as indexes into the
 * same lists that companies() and branches() are built from. The select methods hand a choice to
 * the controller without waiting for it, while the choose methods return a task that waits,
 * invalidates the scoped data and ends with a notice text.
 */
#include "features/company/qml/ScopeView.h"

#include "app/core/AppContext.h"
#include "features/data/QmlAction.h"
#include "features/data/Text.h"

#include "store/SettingsStore.h"

#include <QDateTime>

namespace tarnvale::company {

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
    // An empty list alone is not enough to ask: while a load runs, the list may simply not have
    // been filled yet.
    if (!hasCompanies() && !loading())
        m_scope.loadCompanies();
}

bool ScopeView::allBranches() const
{
    // The all-branches choice is a marker value in the identifier, not a branch record, so the
    // identifier is compared. An unset identifier is unequal to the marker and gives false.
    return m_scope.state().selectedBranchId == store::SettingsStore::kAllBranches;
}

bool ScopeView::complete() const
{
    // A branch, or the all-branches choice, even with the company list shown
    // again: either is a scope the dashboard can load.
    return m_scope.state().selectedBranch.has_value() || allBranches();
}

QVariantList ScopeView::companies() const
{
    const auto &s = m_scope.state();
    QVariantList out;
    for (const company::Company &c : s.companies) {
        // QML looks these keys up by name, so renaming one breaks its users without a compile
        // error. For an empty code, codeText is still "Code: " with nothing after it, while
        // subtitle falls back to "Company workspace".
        out.append(QVariantMap{
            {QStringLiteral("name"), c.name},
            {QStringLiteral("code"), c.code},
            {QStringLiteral("codeText"), QStringLiteral("Code: ") + c.code},
            {QStringLiteral("subtitle"),
             c.code.isEmpty() ? QStringLiteral("Company workspace") : QStringLiteral("Code ") + c.code},
            {QStringLiteral("initial"), data::firstCharacter(c.name)}, // as written
            {QStringLiteral("selected"), s.selectedCompany && s.selectedCompany->id == c.id},
        });
    }
    return out;
}

QVariantList ScopeView::branches() const
{
    const auto &s = m_scope.state();
    // Taken once, so that every branch in the list is judged online against the same moment.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QVariantList out;
    for (const company::Branch &b : s.branches) {
        const QString desktop = b.desktopId.value_or(QString());
        // The two selection flags can differ: selected needs a loaded branch record, while
        // selectedInPanel compares only the stored identifier and so can mark a row before
        // selectedBranch is set.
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

void ScopeView::loadForPanel()
{
    const auto &s = m_scope.state();
    // One level is loaded per call. Once companies are there, choosing the selected company again
    // is what fetches its branches; with no company selected, nothing happens.
    if (s.companies.empty())
        m_scope.loadCompanies();
    else if (s.selectedCompany && s.branches.empty())
        m_scope.selectCompany(*s.selectedCompany);
}

void ScopeView::selectCompanyAt(int index)
{
    const auto &list = m_scope.state().companies;
    // An index outside the list, such as the -1 QML uses for no current item, is ignored.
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
    m_scope.selectAllBranches();
}

namespace {

// Waits for a choice to be applied, reloads the scoped data and ends with
// the notice to show.
QCoro::Task<QString> applied(QCoro::Task<void> choice, company::ScopeController *scope, QString notice)
{
    // The wait must come first: invalidating earlier would reload data for the scope being left.
    // If the choice throws, neither the reload nor the notice happens.
    co_await choice;
    scope->invalidateData();
    co_return notice;
}

QCoro::Task<QString> nothingChosen()
{
    // Gives QML a task to wait on even when the index matched nothing; its notice is empty.
    co_return QString();
}

QCoro::Task<void> companyWithAllBranches(company::ScopeController *scope, company::Company company)
{
    // The all-branches choice names no company, so the company has to be in place before it is
    // made. The company is held by value and so lives through both waits.
    co_await scope->selectCompany(company);
    co_await scope->selectAllBranches();
}

} // namespace

QCoro::QmlTask ScopeView::chooseCompanyAt(int index)
{
    const auto &list = m_scope.state().companies;
    if (index < 0 || size_t(index) >= list.size())
        return data::qmlAction(nothingChosen());
    const company::Company c = list[size_t(index)]; // a copy: the choice changes the state
    return data::qmlAction(
        applied(companyWithAllBranches(&m_scope, c), &m_scope, QStringLiteral("Selected ") + c.name));
}

QCoro::QmlTask ScopeView::chooseAllBranches()
{
    return data::qmlAction(
        applied(m_scope.selectAllBranches(), &m_scope, QStringLiteral("Showing data for all branches")));
}

QCoro::QmlTask ScopeView::chooseBranchAt(int index)
{
    const auto &list = m_scope.state().branches;
    if (index < 0 || size_t(index) >= list.size())
        return data::qmlAction(nothingChosen());
    const company::Branch b = list[size_t(index)]; // a copy: the choice changes the state
    return data::qmlAction(
        applied(m_scope.selectBranch(b), &m_scope, QStringLiteral("Showing data for ") + b.name));
}

QString ScopeView::railTitle() const
{
    const auto &s = m_scope.state();
    return s.selectedCompany ? s.selectedCompany->name : QStringLiteral("Tarnvale");
}

QString ScopeView::railSubtitle() const
{
    const auto &s = m_scope.state();
    if (s.selectedBranch)
        return s.selectedBranch->name;
    // Unset and empty identifiers both count as no branch. Any other identifier without a branch
    // record reads as all branches; the marker itself is not tested here.
    return s.selectedBranchId.value_or(QString()).isEmpty() ? QStringLiteral("No branch selected")
                                                            : QStringLiteral("All branches");
}

ScopeView *ScopeView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    // Made without a parent because the QML engine takes ownership of the object a singleton's
    // create function returns. The scope controller is only referenced and must outlive it.
    return new ScopeView(context.scope());
}

} // namespace tarnvale::company
