#pragma once

#include <QObject>
#include <QStringList>
#include <QVariantList>

#include <array>

namespace tarnvale::app {

// One of the six main destinations of the navigation shell.
struct NavDestination {
    QString label;
    QString route;
    QString idleIcon; // icon names
    QString selectedIcon;
    QString screen; // the QML file shown at its root; a placeholder when empty
};

// The application's locations: a top-level stack (splash, sign-in,
// sign-up, company selection, or the shell) and, inside the shell, six
// branches with a stack each. Visited branches stay alive, so switching
// back shows a branch as it was left. QML renders what this holds.
class Router : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString location READ location NOTIFY changed)
    Q_PROPERTY(QStringList topStack READ topStack NOTIFY changed)
    // One number per top-level entry, new for each screen made: the same
    // location navigated to again is a fresh screen.
    Q_PROPERTY(QVariantList topKeys READ topKeysForQml NOTIFY changed)
    Q_PROPERTY(int branchIndex READ branchIndex NOTIFY changed)
    Q_PROPERTY(QVariantList branchStacks READ branchStacksForQml NOTIFY changed)
    Q_PROPERTY(QVariantList visitedBranches READ visitedBranchesForQml NOTIFY changed)
    Q_PROPERTY(QVariantList destinations READ destinationsForQml CONSTANT)
public:
    static constexpr int kBranchCount = 6;
    static inline const QString kShell = QStringLiteral("/shell");
    static inline const QString kInitialLocation = QStringLiteral("/splash");

    explicit Router(QObject *parent = nullptr);

    static const std::array<NavDestination, kBranchCount> &destinations();
    // The branch index of a shell location, or -1.
    static int branchOf(const QString &location);
    static bool isTopLevel(const QString &location);
    static bool isKnown(const QString &location);

    // What is shown: the top of the top-level stack, or the shell branch's current location.
    QString location() const;
    QStringList topStack() const { return m_top; }
    QList<int> topKeys() const { return m_topKeys; }
    int branchIndex() const { return m_branch; }
    QStringList branchStack(int index) const { return m_branches.at(index); }
    bool visited(int index) const { return m_visited.at(index); }

    // Replaces what is shown with `location` (for a shell location: shows its branch).
    Q_INVOKABLE void navigate(const QString &location);
    // Shows `location` on top of the current screen; back() closes it again.
    Q_INVOKABLE void push(const QString &location);
    // Closes the top screen (of the shown branch first, inside the shell).
    Q_INVOKABLE void back();
    // Shows branch `index`; asked for the branch already shown, returns it to its root.
    Q_INVOKABLE void switchBranch(int index);

Q_SIGNALS:
    void changed();

private:
    QVariantList topKeysForQml() const;
    QVariantList branchStacksForQml() const;
    QVariantList visitedBranchesForQml() const;
    QVariantList destinationsForQml() const;
    void showBranch(int index);
    void freshBranches();

    QStringList m_top{kInitialLocation};
    QList<int> m_topKeys{0};
    int m_lastKey = 0;
    int m_branch = 0;
    std::array<QStringList, kBranchCount> m_branches;
    std::array<bool, kBranchCount> m_visited{};
};

} // namespace tarnvale::app
