/*
 * Keeps the navigation state and changes it in answer to calls. m_top holds the top-level entries,
 * where the marker kShell stands for the whole shell, and m_topKeys runs parallel to it with one
 * key per entry. While kShell is on top, the visible page is the last of m_branches[m_branch]. A
 * navigation call first brings these into step and then emits changed() once. Neither m_top nor a
 * branch stack is left empty, which the calls to last() rely on.
 */
#include "app/core/Router.h"

namespace tarnvale::app {

namespace {

// A screen of one of the feature modules, by its path under the modules' root.
QString screenFile(const QString &path)
{
    return QStringLiteral("qrc:/qt/qml/Tarnvale/") + path;
}

const QStringList kTopLevel{QStringLiteral("/splash"), QStringLiteral("/login"), QStringLiteral("/signup"),
                            QStringLiteral("/company-selection")};

} // namespace

Router::Router(QObject *parent) : QObject(parent)
{
    freshBranches();
}

const std::array<NavDestination, Router::kBranchCount> &Router::destinations()
{
    // A position here is the branch index used by m_branches, m_visited and switchBranch(), and
    // QML gets the list in the same order.
    static const std::array<NavDestination, kBranchCount> list{{
        {QStringLiteral("Home"), QStringLiteral("/dashboard"), QStringLiteral("dashboard_customize_outlined"),
         QStringLiteral("dashboard_customize_rounded"),
         screenFile(QStringLiteral("Dashboard/DashboardScreen.qml"))},
        {QStringLiteral("Sales"), QStringLiteral("/sales"), QStringLiteral("point_of_sale_outlined"),
         QStringLiteral("point_of_sale_rounded"), screenFile(QStringLiteral("Sales/SalesScreen.qml"))},
        {QStringLiteral("Expenses"), QStringLiteral("/expenses"),
         QStringLiteral("account_balance_wallet_outlined"), QStringLiteral("account_balance_wallet_rounded"),
         screenFile(QStringLiteral("Expenses/ExpensesScreen.qml"))},
        {QStringLiteral("Sessions"), QStringLiteral("/sessions"),
         QStringLiteral("history_toggle_off_outlined"), QStringLiteral("history_toggle_off_rounded"),
         screenFile(QStringLiteral("Sessions/SessionsScreen.qml"))},
        {QStringLiteral("Company"), QStringLiteral("/company"), QStringLiteral("business_outlined"),
         QStringLiteral("business_rounded"), screenFile(QStringLiteral("Company/CompanyScreen.qml"))},
        {QStringLiteral("Settings"), QStringLiteral("/settings"), QStringLiteral("settings_outlined"),
         QStringLiteral("settings_rounded"), screenFile(QStringLiteral("Settings/SettingsScreen.qml"))},
    }};
    return list;
}

int Router::branchOf(const QString &location)
{
    // Only an exact route matches: "/sales" gives 1, while "/sales/7" gives -1 and is handled as a
    // top-level entry.
    for (int i = 0; i < kBranchCount; ++i) {
        if (destinations()[i].route == location)
            return i;
    }
    return -1;
}

bool Router::isTopLevel(const QString &location)
{
    return kTopLevel.contains(location);
}

bool Router::isKnown(const QString &location)
{
    return isTopLevel(location) || branchOf(location) >= 0;
}

QString Router::location() const
{
    if (m_top.last() == kShell)
        return m_branches[m_branch].last();
    return m_top.last();
}

// A new shell starts with every branch at its root and none visited: the
// screens of an earlier sign-in are not made again before they are opened.
void Router::freshBranches()
{
    for (int i = 0; i < kBranchCount; ++i) {
        m_branches[i] = QStringList{destinations()[i].route};
        m_visited[i] = false;
    }
}

void Router::showBranch(int index)
{
    // Emits nothing itself; the callers do so once their stacks are complete.
    m_branch = index;
    m_visited[index] = true;
}

void Router::navigate(const QString &location)
{
    const int branch = branchOf(location);
    if (branch >= 0) {
        // A shell in the stack stays (what lies over it closes) and shows
        // the branch; otherwise a new shell starts.
        const qsizetype shell = m_top.indexOf(kShell);
        // Keeping the shell's key marks it as still the same shell. From the start,
        // navigate("/dashboard") gives m_top ["/shell"] with key 1; push("/login") then adds key
        // 2, and navigate("/sales") leaves ["/shell"] with key 1 and branch 1 shown, its pages as
        // they were.
        if (shell >= 0) {
            m_topKeys = QList<int>{m_topKeys.at(shell)};
            m_top = QStringList{kShell};
        } else {
            m_top = QStringList{kShell};
            m_topKeys = QList<int>{++m_lastKey};
            freshBranches();
        }
        showBranch(branch);
    } else {
        // A location that matches no route shows the error screen.
        m_top = QStringList{location};
        m_topKeys = QList<int>{++m_lastKey};
    }
    Q_EMIT changed();
}

void Router::push(const QString &location)
{
    const int branch = branchOf(location);
    if (branch < 0) {
        m_top.append(location);
        m_topKeys.append(++m_lastKey);
    } else if (m_top.last() == kShell && branch == m_branch) {
        // Pushing "/sales" while that branch is at its root gives the stack ["/sales", "/sales"],
        // and back() returns it to the single root.
        m_branches[branch].append(location); // a page on top of the branch's root
    } else {
        // The branches are the shell's own: a shell kept below shares them.
        if (!m_top.contains(kShell))
            freshBranches();
        m_top.append(kShell);
        m_topKeys.append(++m_lastKey);
        showBranch(branch);
    }
    Q_EMIT changed();
}

void Router::back()
{
    // Pages inside the shown branch close before top-level entries do. With one top-level entry
    // left and no page to close in the branch, nothing changes and no signal is sent.
    if (m_top.last() == kShell && m_branches[m_branch].size() > 1)
        m_branches[m_branch].removeLast();
    else if (m_top.size() > 1) {
        m_top.removeLast();
        m_topKeys.removeLast();
    } else
        return;
    Q_EMIT changed();
}

void Router::switchBranch(int index)
{
    if (index < 0 || index >= kBranchCount)
        return;
    // Compared before showBranch() sets m_branch, since afterwards the two would be equal for
    // every index and each switch would lose the branch's pages.
    if (index == m_branch)
        m_branches[index] = QStringList{destinations()[index].route};
    showBranch(index);
    Q_EMIT changed();
}

QVariantList Router::topKeysForQml() const
{
    QVariantList out;
    for (int key : m_topKeys)
        out.append(key);
    return out;
}

QVariantList Router::branchStacksForQml() const
{
    QVariantList out;
    // Each stack is added as one nested list, so the outer position is the branch index.
    for (const QStringList &stack : m_branches)
        out.append(stack);
    return out;
}

QVariantList Router::visitedBranchesForQml() const
{
    QVariantList out;
    for (bool v : m_visited)
        out.append(v);
    return out;
}

QVariantList Router::destinationsForQml() const
{
    QVariantList out;
    for (const NavDestination &d : destinations())
        out.append(QVariantMap{{QStringLiteral("label"), d.label},
                               {QStringLiteral("route"), d.route},
                               {QStringLiteral("idleIcon"), d.idleIcon},
                               {QStringLiteral("selectedIcon"), d.selectedIcon},
                               {QStringLiteral("screen"), d.screen}});
    return out;
}

} // namespace tarnvale::app
