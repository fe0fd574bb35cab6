/*
 * Keeps the rows of the branch table in step with the summary and the scope, and carries out a
 * choice of sorting or branch. Signals from either source lead to rebuild(), which makes every row
 * afresh and announces a change only when the outcome differs from what is held. Sorting sets the
 * column and direction and then takes the same path. Choosing a branch runs as a coroutine on the
 * scope controller and ends with a notice text.
 */
#include "features/dashboard/qml/BranchesView.h"

#include "app/core/AppContext.h"
#include "features/data/Formats.h"
#include "features/data/QmlAction.h"
#include "store/SettingsStore.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

namespace tarnvale::dashboard {

namespace {

const QString kNone = QStringLiteral("--");

QString shareText(const std::optional<double> &share)
{
    return share ? data::shareText(*share) : kNone;
}

// The branch is taken by value so that the coroutine holds its own copy while suspended; its name
// is still needed after the selection. The scope is a bare pointer and must outlive the task.
QCoro::Task<QString> scopedTo(company::ScopeController *scope, company::Branch branch)
{
    co_await scope->selectBranch(branch);
    // Follows the awaited selection, so the data is invalidated under the new scope and not the
    // old one.
    scope->invalidateData();
    co_return QStringLiteral("Showing data for ") + branch.name;
}

QCoro::Task<QString> nothingChosen()
{
    co_return QString();
}

} // namespace

BranchesView::BranchesView(data::ScopedData<ScopeSummary> &summary, company::ScopeController &scope,
                           QObject *parent)
    : QObject(parent), m_summary(summary), m_scope(scope)
{
    connect(&m_summary, &data::ScopedDataBase::changed, this, &BranchesView::rebuild);
    // The branch list is listed again once a tick with every branch in
    // scope: the online marks follow it.
    connect(&m_scope, &company::ScopeController::stateChanged, this, &BranchesView::rebuild);
    // The signals report later changes only; a summary already loaded by now would otherwise not
    // be shown until the next one.
    rebuild();
}

void BranchesView::rebuild()
{
    const bool shown = m_scope.state().selectedBranchId == store::SettingsStore::kAllBranches
        && m_summary.value() && !m_summary.value()->branches.empty();
    QVariantList rows = buildRows();
    if (shown == m_shown && rows == m_rows)
        return;
    // Both members are set before the signal, since a directly connected reader fetches them while
    // it is being emitted.
    m_shown = shown;
    m_rows = std::move(rows);
    Q_EMIT changed();
}

QVariantList BranchesView::buildRows() const
{
    if (!m_summary.value())
        return {};
    std::vector<BranchFigureRow> rows
        = branchFigureRows(*m_summary.value(), m_scope.state().branches, QDateTime::currentDateTimeUtc());
    sortBranchRows(rows, m_column, m_descending);
    QVariantList out;
    for (const BranchFigureRow &r : rows) {
        // Each text is made once and used for both the cell and the accessible name, so the two
        // always agree.
        const QString net = data::moneyText(r.netSales);
        const QString average = r.averageSale ? data::moneyText(*r.averageSale) : kNone;
        const QString refunds = data::moneyText(r.refunds);
        const QString share = shareText(r.share);
        const QString online = r.online ? QStringLiteral("Online") : QStringLiteral("Offline");
        // The fraction is held to 0 to 1 while the text keeps the real share: 1.2 fills the bar at
        // 1.0. Missing and non-finite shares give 0, as clamp would let a NaN through. The
        // accessible name fills its places in one arg() call, so a branch name containing "%2" is
        // not itself filled in.
        out.append(QVariantMap{
            {QStringLiteral("branchId"), r.branchId},
            {QStringLiteral("name"), r.name},
            {QStringLiteral("listed"), r.listed},
            {QStringLiteral("online"), r.online},
            {QStringLiteral("onlineText"), online},
            {QStringLiteral("netSalesText"), net},
            {QStringLiteral("ordersText"), QString::number(r.orders)},
            {QStringLiteral("averageText"), average},
            {QStringLiteral("refundsText"), refunds},
            {QStringLiteral("shareText"), share},
            {QStringLiteral("shareFraction"), r.share && std::isfinite(*r.share) ? std::clamp(*r.share, 0.0, 1.0) : 0.0},
            {QStringLiteral("accessibleName"),
             QStringLiteral("%1, net sales %2, %3 orders, average sale %4, refunds %5, share %6, till %7")
                 .arg(r.name, net, QString::number(r.orders), average, refunds, share, online.toLower())},
        });
    }
    return out;
}

void BranchesView::sortBy(int column)
{
    // Checked before the cast, so a number from QML outside the enum changes nothing and sends no
    // signal.
    if (column < int(BranchColumn::name) || column > int(BranchColumn::online))
        return;
    const auto chosen = BranchColumn(column);
    if (chosen == m_column) {
        m_descending = !m_descending;
    } else {
        m_column = chosen;
        m_descending = sortsDescendingFirst(chosen);
    }
    // Sent separately from changed(): turning the direction of a single row leaves the rows equal,
    // and rebuild() would then stay silent.
    Q_EMIT sortChanged();
    rebuild();
}

QCoro::QmlTask BranchesView::chooseBranch(const QString &branchId)
{
    for (const company::Branch &b : m_scope.state().branches)
        if (b.id == branchId)
            return data::qmlAction(scopedTo(&m_scope, b)); // a copy: the choice changes the state
    return data::qmlAction(nothingChosen());
}

BranchesView *BranchesView::create(QQmlEngine *engine, QJSEngine *)
{
    app::AppContext &context = app::AppContext::of(engine);
    // Created without a parent, because the QML engine owns what a singleton's create() returns.
    // The summary and scope are held by reference and must outlive the view.
    return new BranchesView(context.summary(), context.scope());
}

} // namespace tarnvale::dashboard
